/*
 * Switches a button between two looks through check tasks started by Start and by each click. A
 * task that finds no video shows the unavailable look, waits for one, then shows the available
 * look and ends. After that nothing watches any more, so the unavailable look can return only
 * through a new check.
 */
#include "game/ui/button_rewarded.h"

#include "engine/core/game_object.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/button.h"
#include "game/services/bridge.h"

namespace {

bool RewardedAdReady() {
    // A null bridge counts as no video, so a waiting check goes on waiting.
    const Bridge* bridge = Bridge::Instance();
    return bridge && bridge->IsRewardedAdReady();
}

}  // namespace

void ButtonRewarded::Reflect(engine::ComponentType<ButtonRewarded>& type) {
    type.Field("availableObject", &ButtonRewarded::availableObject)
        .Field("unavailableObject", &ButtonRewarded::unavailableObject);
}

void ButtonRewarded::Start() {
    if (auto* found = gameObject()->GetComponent<engine::Button>()) {
        button = engine::Ref<engine::Button>(found);
        engine::Ref<ButtonRewarded> self(this);
        found->AddListener([self] {
            if (self) self->OnClick();
        });
    }
    CheckRewardedAvailable();
}

void ButtonRewarded::CheckRewardedAvailable() { StartTask(CheckTask()); }

void ButtonRewarded::ShowLook(bool available) {
    if (unavailableObject) unavailableObject->SetActive(!available);
    if (availableObject) availableObject->SetActive(available);
}

engine::Task ButtonRewarded::CheckTask() {
    if (!RewardedAdReady()) {
        ShowLook(false);
        // Start and two clicks with no video ready bring this to 3.
        ++waitingChecks_;
        // Decremented only when the wait ends; a task stopped with its object
        // leaves the count with the object.
        engine::WaitUntil ready([] { return RewardedAdReady(); });
        co_await ready;
        --waitingChecks_;
    }
    ShowLook(true);
}
