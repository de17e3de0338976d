// ButtonRewarded: on a button that starts a rewarded video, shows
// `availableObject` while the ad SDK has a video ready and
// `unavailableObject` while it has none (Bridge::IsRewardedAdReady; the
// fallback network does not count). It never starts the video: the
// screen's own click handler does. The button stays clickable in both looks.
//
// A check task sets the look; while no video is ready it tests once a frame
// and switches within a frame of the load. Start and every click begin a
// new check; earlier ones are not stopped, each ends once a video is ready.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tasks/task.h"

namespace engine {
class Button;
class GameObject;
template <typename T>
class ComponentType;
}  // namespace engine

class ButtonRewarded final : public engine::Component {
public:
    engine::Ref<engine::GameObject> availableObject;
    engine::Ref<engine::GameObject> unavailableObject;
    /// The button on this object, found at start.
    engine::Ref<engine::Button> button;

    /// Template fields: availableObject, unavailableObject.
    static void Reflect(engine::ComponentType<ButtonRewarded>& type);
    std::string_view typeName() const override { return "ButtonRewarded"; }

    /// Starts a check task.
    void CheckRewardedAvailable();
    /// The button's click: a new check.
    void OnClick() { CheckRewardedAvailable(); }
    /// Check tasks still waiting for a video.
    int waitingChecks() const { return waitingChecks_; }

    void Start() override;

private:
    engine::Task CheckTask();
    void ShowLook(bool available);

    int waitingChecks_ = 0;
};
