// Pen: the drawn path. It sits beside the GameController, and every frame
// while drawing is switched on it reads the pointer, builds `pointsList`
// within the ink budget and around blocking geometry, and hands a long
// enough path to the level on stage as a value (Level::RunCharacter).
//
// The screens switch drawing on and off (SetDrawingEnabled); it starts off,
// so a scene without screens never draws. What the pen does is announced:
// strokeStarted, strokeExtended and strokeEnded for each gesture, and
// pathReleased when a path is handed over (game/events/game_events.h). The
// line skin in use arrives through skinInUse.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
template <typename T>
class ComponentType;
class GameObject;
class LineRenderer;
class ParticleSystem;
}  // namespace engine

class Level;
struct LineData;

class Pen : public engine::Component {
public:
    /// Squared distance the finger must move from the last point to add one (about 0.095 units).
    static constexpr float kMinPointSpacingSquared = 0.009f;
    /// Shortest released path that runs the character.
    static constexpr float kMinRunLength = 0.5f;

    // --- Scene fields ---
    /// Travel speed of the character along a released path, world units per second.
    float speedMovement = 3.0f;
    /// Shows the drawn path; its positions mirror pointsList.
    engine::Ref<engine::LineRenderer> line;
    /// Two-point preview of a blocked segment; shown only while blocked.
    engine::Ref<engine::LineRenderer> lineCollision;
    /// Layers whose colliders block drawing (bit mask; templates write a list
    /// of layer names or a number).
    uint32_t blockDrawLayer = 0;
    /// The ink budget: the longest path, in world units (a level may set its own).
    float lengthLineLimit = 10.0f;

    // --- State ---
    /// A drawing gesture is in progress.
    bool isMousePressed = false;
    /// Accepted path points, world; [0] is the character's root at the press.
    std::vector<engine::Vec3> pointsList;
    /// Length of the path as last computed by GetLengthLine().
    float lengthLine = 0.0f;
    /// The pen-tip effect of the line skin in use, or null.
    engine::Ref<engine::ParticleSystem> fxLine;
    /// The object made for the pen-tip effect: the effect may sit on one of its children.
    engine::Ref<engine::GameObject> fxLineRoot;

    /// Template fields: speedMovement, line, lineCollision, blockDrawLayer, lengthLineLimit.
    static void Reflect(engine::ComponentType<Pen>& type);
    std::string_view typeName() const override { return "Pen"; }

    /// The pen of the scene's GameController object, or null.
    static Pen* OfScene();

    /// Switches drawing on or off; switching it off leaves a gesture in progress
    /// unfinished until drawing is on again, as a screen over the gameplay does.
    void SetDrawingEnabled(bool enabled) { drawingEnabled_ = enabled; }
    bool drawingEnabled() const { return drawingEnabled_; }

    /// The ink budget of the level on stage: its own when it sets one, else lengthLineLimit.
    float InkBudget() const;
    /// Path length over pointsList (x and y); also written to lengthLine.
    float GetLengthLine();
    /// True if the segment from `origin` to `target` crosses a blockDrawLayer collider.
    bool IsCollision(engine::Vec2 origin, engine::Vec2 target);
    /// Shows the blocked-segment preview from `start` to `end`.
    void DrawLineCollision(engine::Vec2 start, engine::Vec2 end);
    /// Empties the drawn line (0 positions).
    void ClearLine();
    /// Ends a gesture without handing anything over and empties the line.
    void Reset();
    /// Applies a line skin: the colour of `line` and the pen-tip effect.
    void UpdateLineData(const LineData& lineData);

    /// Follows skinInUse for the line skin.
    void Awake() override;
    /// The drawing step.
    void Update() override;

private:
    /// Sets line's position count to pointsList and writes its last point.
    void SyncLine();
    void HideLineCollision();
    void PlayFx();
    void StopFx();

    bool drawingEnabled_ = false;
    /// The pointer in world coordinates (z 0).
    engine::Vec3 mousePos_{};
};
