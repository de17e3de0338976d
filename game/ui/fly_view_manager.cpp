/*
 * Plays the effect of collecting an amount: icons appear one by one at a point, spread out, fly to
 * targetTrans and make the store number pulse. Each Collect runs one IECollectMore task, which
 * starts an IECollectOne task per icon and then waits for listFlyObj to empty before it runs the
 * caller's callback. That list is shared by all collects, so overlapping ones wait for each
 * other's icons. OnDisable ends the effect early and passes the waiting callbacks on.
 */
#include "game/ui/fly_view_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/resources/template_field.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/common/task_util.h"
#include "game/ui/obj_fly.h"

void FlyViewManager::Reflect(engine::ComponentType<FlyViewManager>& type) {
    type.Field("coinFlyObj", &FlyViewManager::coinFlyObj)
        .Field("storeSth", &FlyViewManager::storeSth)
        .Field("targetTrans", &FlyViewManager::targetTrans)
        .Field("flyObjParent", &FlyViewManager::flyObjParent)
        .Field("storeObjParent", &FlyViewManager::storeObjParent);
}

// --- Points of the view ---

engine::Camera* FlyViewManager::TargetCamera() { return engine::Camera::main(); }

engine::Vec3 FlyViewManager::MouseUIPos() {
    const engine::Camera* camera = TargetCamera();
    const engine::Input* input = engine::Input::Get();
    // Without a camera or input the effect starts from the origin instead of failing.
    if (!camera || !input) return {};
    const engine::Vec2 pointer = input->pointerPosition();
    return camera->ScreenToWorldPoint({pointer, 0.0f});
}

engine::Vec3 FlyViewManager::CenterUIPos() {
    const engine::Camera* camera = TargetCamera();
    return camera ? camera->ViewportToWorldPoint({0.5f, 0.5f, 0.0f}) : engine::Vec3{};
}

// --- Effects ---

void FlyViewManager::Collect(double n, engine::Vec3 position, Callback callBack) {
    StartTask(IECollectMore(n, position, std::move(callBack)));
}

void FlyViewManager::CollectInCenter(double n, Callback callBack) {
    // Zero ends here and callBack is not run, whereas Collect called directly with 0 launches no
    // icon but still runs it.
    if (n == 0.0) return;
    Collect(n, CenterUIPos(), std::move(callBack));
}

void FlyViewManager::CollectFromMousePosition(double n, Callback callBack) {
    if (n == 0.0) return;
    Collect(n, MouseUIPos(), std::move(callBack));
}

engine::Task FlyViewManager::IECollectMore(double n, engine::Vec3 position, Callback callBack) {
    // Shared between this task and pending_, so the pointer identifies this collect; std::function
    // objects cannot be compared with each other.
    auto pending = std::make_shared<Callback>(std::move(callBack));
    pending_.push_back(pending);
    if (n <= kMaxIcons) {
        // The int is compared with a double, so a fraction adds an icon: 2.5 launches three, with
        // indexes 0, 1 and 2.
        for (int i = 0; i < n; ++i) {
            StartTask(IECollectOne(1.0, position, i));
            engine::WaitSeconds gap(
                kLaunchGap);  // named: g++ 12 destroys co_await temporaries twice
            co_await gap;
        }
    } else {
        // If the limit were 10, n = 47 would give share 4 and rest 7: nine icons of 4 and a last
        // one of 11, 47 in all. Indexes start at 1 in this branch.
        const double share = std::floor(n / kMaxIcons);
        const double rest = n - kMaxIcons * share;
        for (int i = 1; i < kMaxIcons; ++i) {
            StartTask(IECollectOne(share, position, i));
            engine::WaitSeconds gap(kLaunchGap);
            co_await gap;
        }
        StartTask(IECollectOne(share + rest, position, kMaxIcons));
    }
    engine::Ref<FlyViewManager> self(this);
    engine::WaitUntil landed([self] {
        if (!self) return true;
        // Drops icons destroyed before they arrived, which would otherwise keep the list from
        // emptying and hold the callback back for good.
        self->PruneFlyObj();
        return self->listFlyObj.empty();
    });
    co_await landed;
    // Run only if OnDisable has not handed the callback on already.
    const auto it = std::find(pending_.begin(), pending_.end(), pending);
    if (it == pending_.end()) co_return;
    // Erased before the call, so if the callback deactivates this object, OnDisable does not find
    // it and run it a second time.
    pending_.erase(it);
    if (*pending) (*pending)();
}

engine::Task FlyViewManager::IECollectOne(double value, engine::Vec3 position, int index) {
    (void)value;  // every icon looks the same; the value only splits the total
    engine::Ref<ObjFly> icon(GenerateFlyObj(position));
    if (!icon) co_return;
    icon->FlySlowDownTo(position + RandomPos(position), kSpreadSeconds);
    engine::WaitSeconds spread(kSpreadSeconds);
    co_await spread;
    // The icon may have been destroyed during the spread, for example by OnDisable.
    if (!icon) co_return;
    engine::Ref<FlyViewManager> self(this);
    icon->FlyTo(
        targetTrans, kFlySeconds,
        [self, icon] {
            if (self) self->OnArrived(icon);
        },
        index);
}

void FlyViewManager::OnArrived(engine::Ref<ObjFly> icon) {
    ZoomIcon();
    // Taken off the list before the destruction, so the last arrival empties it at once. With a
    // null icon this still clears dead entries.
    RemoveFlyObjToList(icon.get());
    if (icon) scene().Destroy(icon->gameObject());
}

// --- Icons ---

ObjFly* FlyViewManager::GenerateFlyObj(engine::Vec3 position) {
    // A null result only skips this icon; the collect goes on and its callback still runs.
    if (!coinFlyObj) {
        engine::log::Error("progress",
                           "FlyViewManager on \"{}\": coinFlyObj is not set; no icon flies",
                           gameObject()->name());
        return nullptr;
    }
    std::string error;
    engine::GameObject* object =
        engine::Resources::Instantiate(*coinFlyObj, scene(), &transform(), error);
    if (!object) {
        engine::log::Error("progress", "FlyViewManager on \"{}\": cannot create an icon: {}",
                           gameObject()->name(), error);
        return nullptr;
    }
    ObjFly* icon = object->GetComponent<ObjFly>();
    // A template without an ObjFly gets one here, so any object can serve as the icon.
    if (!icon) icon = object->AddComponent<ObjFly>();
    engine::Transform& t = object->transform();
    auto* rect = object->GetComponent<engine::RectTransform>();
    if (rect)
        rect->EnsureLaidOut();  // the template's layout first, so that it cannot replace the
                                // placing below
    if (flyObjParent) t.SetParent(&flyObjParent->transform(), true);
    // Laid out again under the new parent, still ahead of the placing.
    if (rect) rect->EnsureLaidOut();
    t.SetPosition(position);
    // The position was set in world space; this flattens the icon to z 0 in its parent's space and
    // keeps x and y.
    const engine::Vec3 local = t.localPosition();
    t.SetLocalPosition({local.x, local.y, 0.0f});
    t.SetLocalScale({1.0f, 1.0f, 1.0f});
    AddFlyObjToList(icon);
    return icon;
}

void FlyViewManager::AddFlyObjToList(ObjFly* obj) {
    if (obj) listFlyObj.emplace_back(obj);
}

void FlyViewManager::RemoveFlyObjToList(ObjFly* obj) {
    // Dead references go too, whichever icon is being removed.
    std::erase_if(listFlyObj, [obj](const engine::Ref<ObjFly>& r) { return !r || r.get() == obj; });
}

void FlyViewManager::PruneFlyObj() {
    std::erase_if(listFlyObj, [](const engine::Ref<ObjFly>& r) { return !r || r->isDestroying(); });
}

engine::Vec3 FlyViewManager::RandomPos(engine::Vec3 startPos) {
    if (!targetTrans) return {};
    // The spread grows with the distance to the target: at distance 4, draws of -0.1 and 0.2 give
    // an offset of (-0.4, 0.8). The y draw is not negative, so icons do not spread towards lower
    // y. Without a target the offset is zero.
    const float d = engine::Vec3::Distance(startPos, targetTrans->transform().position());
    std::uniform_real_distribution<float> u(-kSpreadX, kSpreadX);
    std::uniform_real_distribution<float> v(0.0f, kSpreadY);
    const float x = u(random_);
    const float y = v(random_);
    return {d * x, d * y, 0.0f};
}

void FlyViewManager::ZoomIcon() {
    if (!storeSth) return;
    engine::TweenLocalScale(*storeSth->gameObject(), kZoomScale, kZoomSeconds)
        .OnComplete([number = engine::Ref<engine::GameObject>(storeSth->gameObject())] {
            // Returns to a fixed 1.0 rather than to the scale found at the start, so icons landing
            // in quick succession cannot make the number creep larger.
            if (number) engine::TweenLocalScale(*number, 1.0f, kZoomSeconds);
        });
}

// --- Lifecycle ---

void FlyViewManager::OnDisable() {
    // Only deactivation and destruction stop the effects' tasks; a component
    // merely disabled keeps flying.
    if (gameObject()->activeInHierarchy() && !gameObject()->isDestroying() && !isDestroying())
        return;
    for (const engine::Ref<ObjFly>& icon : listFlyObj)
        if (icon) scene().Destroy(icon->gameObject());
    listFlyObj.clear();
    // Callers still get their callbacks although the icons will not land. They are passed to a
    // delayed call because one run directly in this loop could start a new Collect and change
    // pending_ while it is being walked.
    for (const std::shared_ptr<Callback>& pending : pending_)
        if (*pending) TaskUtil::Delay(0.0f, *pending);
    pending_.clear();
}
