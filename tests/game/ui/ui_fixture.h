// A bare main scene for the screen controller: an in-memory preference
// store, a main camera at a chosen display size, a canvas with its scaler,
// and a UIController wired to a fade image and a coin counter.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_types.h"
#include "game/progress/local_storage.h"
#include "game/ui/base_popup.h"
#include "game/ui/base_ui.h"
#include "game/ui/ui_controller.h"
#include "tests/support/test_support.h"

namespace uitest {

/// Frames of the virtual clock (1/60 s) in `seconds`, rounded up.
inline int Frames(float seconds) { return static_cast<int>(std::ceil(seconds * 60.0f - 1e-3f)); }

/// A popup that counts the caller-facing opens and closes.
class CountingPopup : public BasePopup {
public:
    using BasePopup::OnClose;
    using BasePopup::OnOpen;
    int opens = 0;
    int closes = 0;
    void OnOpen() override {
        ++opens;
        BasePopup::OnOpen();
    }
    void OnClose() override {
        ++closes;
        BasePopup::OnClose();
    }
};

class UiTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine::prefs::Install(store.get());
        // What the screens run: tweens, sound, the pointer and its events
        // (with the UI and render systems).
        engine::TweenManager::Of(engine);
        engine::Audio::Of(engine);
        engine::Input::Of(engine);
        engine::EventSystem::Of(engine);
        LocalStorage::SetFirstOpen(false);
        UseDisplay(1080, 1920);
        engine::GameObject* cameraObject = Make("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(9.6f);
        engine::GameObject* canvasObject = Make("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        scaler = canvasObject->AddComponent<engine::CanvasScaler>();
    }
    void UseDisplay(int width, int height) { engine::Screen::SetSize(width, height); }

    /// A UI element under `parent` (the canvas when null).
    engine::GameObject* Element(const std::string& name, engine::GameObject* parent = nullptr) {
        return engine::CreateUiObject(
            scene(), name, parent ? &parent->transform() : &canvas->gameObject()->transform());
    }

    /// The controller with an inactive black fade image and a coin counter.
    UIController* MakeController() {
        engine::GameObject* root = Element("UIController");
        engine::GameObject* fadeObject = Element("Fade", root);
        auto* fade = fadeObject->AddComponent<engine::UiImage>();
        fade->SetColor(engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
        fadeObject->SetActive(false);
        engine::GameObject* group = Element("CoinGroup", root);
        engine::GameObject* icon = Element("CoinIcon", group);
        engine::GameObject* number = Element("CoinText", group);
        auto* c = root->AddComponent<UIController>();
        c->canvasScaler = scaler;
        c->fadeScreenImage = fade;
        c->coinGroup = group;
        c->coinImage = icon;
        c->coinText = number->AddComponent<engine::Text>();
        return c;
    }

    /// A popup with a background and a panel, both inactive.
    template <typename Popup = CountingPopup>
    Popup* MakePopup(const std::string& name) {
        engine::GameObject* root = Element(name);
        engine::GameObject* dim = Element(name + "Background", root);
        engine::GameObject* panel = Element(name + "Panel", root);
        auto* p = root->AddComponent<Popup>();
        p->background = dim->AddComponent<engine::UiImage>();
        p->container = panel;
        dim->SetActive(false);
        panel->SetActive(false);
        return p;
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
};

}  // namespace uitest
