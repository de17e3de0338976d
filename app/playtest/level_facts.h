// What a level is made of, read from the level on stage: where the
// character starts and the goal sits, its hint route, the mechanics its
// components bring, and whether anything in it runs on a clock. Also the
// watches that run while a level is left alone: the parts that move by
// themselves, and the visible parts that leave the display.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/playtest/finger.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class Level;
namespace engine {
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace playtest {

/// The stage in classes: thirds of the 9:16 view across (left, centre,
/// right: x below -1.8, up to 1.8, above) and up (bottom, middle, top: y
/// below -3.2, up to 3.2, above).
std::string PlacementClass(engine::Vec2 p);

struct LevelFacts {
    int level = 0;
    bool exists = false;
    /// Where the character hangs (the root: where every path starts).
    engine::Vec2 start;
    /// Centre of the first win zone; `hasGoal` false without one.
    bool hasGoal = false;
    engine::Vec2 goal;
    /// PlacementClass of the start and of the goal.
    std::string startClass, goalClass;
    /// The goal's centre is no lower than the character's feet.
    bool goalLevelOrAbove = false;
    /// The hint's route from the character; empty without a hint.
    std::vector<engine::Vec2> route;
    float inkBudget = 0.0f;
    bool mirrored = false;
    /// What the level is made of ("walls", "items", "TrapElectric", ...), sorted.
    std::vector<std::string> mechanics;
    /// Components that run on a clock whatever the player does.
    std::vector<std::string> clockParts;

    std::string Placement() const { return startClass + " > " + goalClass; }
};

/// Reads the facts of the level on stage (after its first frame); `stage`
/// is the 9:16 view (lose boxes entirely outside it, the lose floor, are no mechanic).
LevelFacts ReadLevelFacts(int number, Level& level, const std::vector<engine::Vec2>& hintRoute,
                          float inkBudget, const ViewRect& stage);

/// The object's name with its parents up to the level ("Arc/Anim").
std::string ObjectPath(const engine::GameObject& object, const engine::GameObject& level);

/// Bodies of the level, outside the character, that move while nobody touches anything.
class MotionWatch {
public:
    explicit MotionWatch(Level& level);
    /// Compares every body with where it started.
    void Sample();
    /// Names of the bodies that moved, sorted.
    std::vector<std::string> moved() const;

private:
    struct Body {
        engine::Ref<engine::Rigidbody2D> body;
        std::string name;
        engine::Vec2 position;
        float rotation = 0.0f;
        bool moved = false;
    };
    std::vector<Body> bodies_;
};

/// Visible parts of the level (sprites and skeleton slots) that reach out
/// of `view`; with `only` set, just the parts under those objects.
class DisplayWatch {
public:
    DisplayWatch(Level& level, ViewRect view, std::vector<const engine::GameObject*> only = {})
        : level_(level), view_(view), only_(std::move(only)) {}
    /// Looks at every visible part as it is drawn now.
    void Sample();
    /// Object name -> how far its picture reached out of the view (world units), sorted.
    const std::map<std::string, float>& offenders() const { return offenders_; }

private:
    Level& level_;
    ViewRect view_;
    std::vector<const engine::GameObject*> only_;
    std::map<std::string, float> offenders_;
};

}  // namespace playtest
