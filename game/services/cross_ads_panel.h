// The cross-promotion panel and the place a screen shows it in.
//
// CrossAdsPanel sits on the panel template "CrossAds/CrossAds": a frame that
// grows and fades in when an entry is revealed, the video view inside it,
// the promoted game's name, and a button (action "ClickCrossAds") that runs
// OnClickCross. There is one panel for the whole game, made and moved by
// CrossAdsManager.
//
// CrossAds marks where a screen shows the panel: ShowCrossAds moves the
// panel into `container` (scaled by `scale`) and reveals a cached entry
// `delayShow` seconds of game time later; HideCrossAds hides it.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "game/common/callback.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
class UiImage;
template <typename T>
class ComponentType;
}  // namespace engine

class CrossAdsPanel final : public engine::Component {
public:
    /// The promoted game's name.
    engine::Ref<engine::Text> textGameName;
    /// The frame, scaled and faded in at the reveal (carries a CanvasGroup).
    engine::Ref<engine::GameObject> viewFrame;
    /// What is switched on at the reveal.
    engine::Ref<engine::GameObject> objCrossAds;
    /// The image the video is drawn into.
    engine::Ref<engine::UiImage> videoView;
    /// Easing of the frame's growth at the reveal.
    engine::Ease curveIn = engine::Ease::OutBack;
    /// Run by a tap on the panel, when set.
    Callback OnClickCross;

    /// Template fields: textGameName, viewFrame, objCrossAds, videoView, curveIn.
    static void Reflect(engine::ComponentType<CrossAdsPanel>& type);
    std::string_view typeName() const override { return "CrossAdsPanel"; }

    /// Runs OnClickCross when it is set.
    void ClickCrossAds();

    /// Binds the panel's button.
    void Awake() override;
};

class CrossAds final : public engine::Component {
public:
    /// Receives the panel.
    engine::Ref<engine::RectTransform> container;
    /// Local scale given to `container` on every show.
    float scale = 1.0f;
    /// Seconds of game time from a show to the reveal.
    float delayShow = 0.5f;

    /// Template fields: container, scale, delayShow.
    static void Reflect(engine::ComponentType<CrossAds>& type);
    std::string_view typeName() const override { return "CrossAds"; }

    /// Logs "Show Cross Ads" and shows the panel in `container`.
    void ShowCrossAds();
    /// Logs "Hide Cross Ads" and hides the panel.
    void HideCrossAds();
};
