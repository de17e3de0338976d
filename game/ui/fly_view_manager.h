// FlyViewManager: the fly-to-counter effect. Icons copied from coinFlyObj
// burst out from where something was earned, drift apart, then fly on
// curved paths to targetTrans; each arrival pulses storeSth. The effect is
// only a picture: whoever calls Collect has already credited the amount.
//
// An effect of total value n launches at most eight icons, 0.03 s apart
// (n <= 8: n icons of 1, indices 0.. ; n > 8: seven of floor(n / 8) and an
// eighth with the remainder added, indices 1..8). Each icon spreads for
// 0.5 s, then flies to the target in 0.5 s and is destroyed on arrival. An
// effect's callback runs once no icon of any effect is in flight.
//
// The effects are timed tasks of this component. If it is deactivated or
// destroyed halfway, its icons are removed and every pending callback runs
// in a later frame, so a caller waiting for the end is never left waiting.
#pragma once

#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random_seed.h"
#include "engine/resources/template.h"
#include "engine/tasks/task.h"
#include "game/common/callback.h"

namespace engine {
class Camera;
class GameObject;
class Text;
template <typename T>
class ComponentType;
}  // namespace engine

class ObjFly;

class FlyViewManager : public engine::Component {
public:
    /// Most icons one effect launches.
    static constexpr int kMaxIcons = 8;
    /// Seconds between two launches.
    static constexpr float kLaunchGap = 0.03f;
    /// Seconds of the spread, and of the flight to the target.
    static constexpr float kSpreadSeconds = 0.5f;
    static constexpr float kFlySeconds = 0.5f;
    /// Spread offset, as a fraction of the distance to the target: x in
    /// [-kSpreadX, kSpreadX], y in [0, kSpreadY].
    static constexpr float kSpreadX = 0.1f;
    static constexpr float kSpreadY = 0.1f;
    /// Peak scale and seconds of each half of the counter pulse.
    static constexpr float kZoomScale = 1.2f;
    static constexpr float kZoomSeconds = 0.25f;

    /// Template copied for every flying icon (an ObjFly is added when its root has none).
    std::shared_ptr<const engine::Template> coinFlyObj;
    /// The counter that pulses on each arrival.
    engine::Ref<engine::Text> storeSth;
    /// Where the icons fly to.
    engine::Ref<engine::GameObject> targetTrans;
    /// Parent of the icons while they fly.
    engine::Ref<engine::GameObject> flyObjParent;
    /// The group that holds the counter.
    engine::Ref<engine::GameObject> storeObjParent;
    /// The icons created and not yet arrived.
    std::vector<engine::Ref<ObjFly>> listFlyObj;

    /// Template fields: coinFlyObj, storeSth, targetTrans, flyObjParent, storeObjParent.
    static void Reflect(engine::ComponentType<FlyViewManager>& type);
    std::string_view typeName() const override { return "FlyViewManager"; }

    /// The counter text.
    engine::Text* StoreSth() const { return storeSth.get(); }
    void SetStoreSth(engine::Ref<engine::Text> text) { storeSth = std::move(text); }
    /// The icons' parent while they fly.
    engine::GameObject* FlyObjParent() const { return flyObjParent.get(); }
    void SetFlyObjParent(engine::Ref<engine::GameObject> parent) {
        flyObjParent = std::move(parent);
    }
    /// The counter's group.
    engine::GameObject* StoreObjParent() const { return storeObjParent.get(); }
    void SetStoreObjParent(engine::Ref<engine::GameObject> parent) {
        storeObjParent = std::move(parent);
    }
    /// Sets where the icons fly to.
    void SetTargetTran(engine::Ref<engine::GameObject> target) { targetTrans = std::move(target); }

    /// The main camera, or null.
    static engine::Camera* TargetCamera();
    /// The pointer's screen position as a world point (the origin without a camera).
    static engine::Vec3 MouseUIPos();
    /// The world point at the centre of the view (the origin without a camera).
    static engine::Vec3 CenterUIPos();

    /// Starts one effect of total value `n` from the world point `position`;
    /// `callBack` (may be empty) runs once no icon is in flight.
    virtual void Collect(double n, engine::Vec3 position, Callback callBack);
    /// Collect from the centre of the view; nothing when `n` is 0.
    void CollectInCenter(double n, Callback callBack);
    /// Collect from the pointer; nothing when `n` is 0.
    void CollectFromMousePosition(double n, Callback callBack);

    /// A new icon at `position` under flyObjParent (local z 0, scale 1), added
    /// to listFlyObj; null after logging when the template is missing or broken.
    ObjFly* GenerateFlyObj(engine::Vec3 position);
    /// Adds `obj` to the icons in flight.
    void AddFlyObjToList(ObjFly* obj);
    /// Removes `obj` from the icons in flight.
    void RemoveFlyObjToList(ObjFly* obj);
    /// The spread offset from `startPos`: (d * u, d * v, 0), d the distance to
    /// the target, u in [-0.1, 0.1], v in [0, 0.1]; zero without a target.
    engine::Vec3 RandomPos(engine::Vec3 startPos);
    /// The counter pulse: to 1.2 over 0.25 s and back to 1 over 0.25 s.
    void ZoomIcon();
    /// Seeds the spread's random numbers (for repeatable runs).
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

    /// Removes the icons and schedules the pending callbacks when the effects stop with the object.
    void OnDisable() override;

protected:
    /// One effect: launches the icons, then waits until none is in flight.
    engine::Task IECollectMore(double n, engine::Vec3 position, Callback callBack);
    /// One icon of value `value`: create, spread, fly to the target with curve index `index`.
    virtual engine::Task IECollectOne(double value, engine::Vec3 position, int index);

private:
    /// Drops handles of icons destroyed by something else.
    void PruneFlyObj();
    /// Arrival of `icon`: pulse, forget, destroy.
    void OnArrived(engine::Ref<ObjFly> icon);

    std::mt19937 random_{engine::RandomSeed()};
    /// Callbacks of the effects still running; run once from OnDisable when the effects are cut
    /// short.
    std::vector<std::shared_ptr<Callback>> pending_;
};
