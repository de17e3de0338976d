#include "game/services/bridge.h"

#include <mutex>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"
#include "engine/platform/url_opener.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "game/services/rewarded_video_overlay.h"
#include "game/services/service_settings.h"

engine::Ref<Bridge> Bridge::instance;

namespace {

// Drains the Bridge's queue at the very start of each frame, before input
// and UI events, so an action posted during a frame runs in the next one.
// It lives exactly as long as its engine, which also tells a quit (the
// Bridge destroyed while its engine still runs) from a later engine.
class BridgeFrameStep final : public engine::System {
public:
    static constexpr int kSystemOrder = -110;  // before Input (-100)

    void BeginFrame() override {
        if (Bridge::instance) Bridge::instance->RunMainThreadQueue();
    }

    std::shared_ptr<int> life = std::make_shared<int>(0);
};

// Set when the registered Bridge is destroyed: the life of that engine's step.
std::weak_ptr<int>& QuitMark() {
    static std::weak_ptr<int> mark;
    return mark;
}

std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

void Bridge::Reflect(engine::ComponentType<Bridge>&) {}

Bridge* Bridge::Instance() {
    if (!QuitMark().expired()) {
        engine::log::Error("services",
                           "[Singleton] Instance 'Bridge' already destroyed on application quit. "
                           "Won't create again - "
                           "returning null.");
        return nullptr;
    }
    if (Bridge* live = instance.get()) return live;
    std::lock_guard<std::mutex> lock(InstanceLock());
    if (Bridge* live = instance.get()) return live;
    engine::Engine* current = engine::Engine::Current();
    if (!current) return nullptr;
    engine::Scene& scene = current->scene();
    if (Bridge* found = scene.FindObjectOfType<Bridge>()) {
        instance = engine::Ref<Bridge>(found);
        return found;
    }
    // Awake registers it.
    return scene.CreateObject("Bridge")->AddComponent<Bridge>();
}

void Bridge::Awake() {
    if (instance && instance.get() != this) {
        scene().Destroy(gameObject());
        return;
    }
    instance = engine::Ref<Bridge>(this);
    if (!engine().GetSystem<BridgeFrameStep>())
        engine().AddSystem<BridgeFrameStep>(BridgeFrameStep::kSystemOrder);
}

void Bridge::OnDestroy() {
    // Only the registered Bridge marks the quit; a duplicate removing itself does not.
    if (instance.get() != this) return;
    instance.Reset();
    if (auto* step = engine().GetSystem<BridgeFrameStep>()) QuitMark() = step->life;
}

void Bridge::RunMainThreadQueue() { ExecuteOnMainThread.Drain(); }

// --- Rewarded video ---

RewardedVideoOverlay* Bridge::Overlay() {
    if (overlay_) return overlay_.get();
    std::string error;
    auto overlayTemplate = engine::Resources::Load(kOverlayPath, error);
    engine::GameObject* object =
        overlayTemplate
            ? engine::Resources::Instantiate(*overlayTemplate, scene(), &transform(), error)
            : nullptr;
    RewardedVideoOverlay* overlay = object ? object->GetComponent<RewardedVideoOverlay>() : nullptr;
    if (!overlay) {
        if (object) {
            error = "its root has no RewardedVideoOverlay";
            scene().DestroyImmediate(object);
        }
        engine::log::Error("services", "Cannot show a rewarded video: template \"{}\": {}",
                           kOverlayPath, error);
        return nullptr;
    }
    overlay_ = engine::Ref<RewardedVideoOverlay>(overlay);
    return overlay;
}

void Bridge::ShowRewardedAd(Callback onComplete) {
    engine::log::Info("services", "Show Rewarded Ad");
    RewardedVideoOverlay* overlay = Overlay();
    if (!overlay) return;
    engine::Ref<Bridge> self(this);
    overlay->Show([self, onComplete = std::move(onComplete)] {
        if (self && onComplete) self->ExecuteOnMainThread.Post(onComplete);
    });
}

bool Bridge::IsShowingRewardedAd() const { return overlay_ && overlay_->isShowing(); }

// --- Web pages ---

const ServiceSettings* Bridge::Settings() {
    if (!settings_)
        settings_ = engine::Resources::LoadAsset<ServiceSettings>(ServiceSettings::kPath);
    return settings_.get();
}

void Bridge::Open(std::string_view what, std::string_view url) {
    if (url.empty()) {
        engine::log::Warning("services", "No {} address in \"{}\"; nothing opened", what,
                             ServiceSettings::kPath);
        return;
    }
    engine::OpenUrl(url);
}

void Bridge::OpenRate() {
    if (const ServiceSettings* settings = Settings()) Open("store page", settings->storePageUrl);
}

void Bridge::PrivacyPolicy() {
    if (const ServiceSettings* settings = Settings())
        Open("privacy policy", settings->privacyPolicyUrl);
}
