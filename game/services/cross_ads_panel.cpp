/*
 * Passes messages both ways for the promotion panel: a tap on its button runs whatever callback
 * sits in OnClickCross, and a screen's show or hide request goes to the Bridge singleton, which
 * carries it out. The Reflect methods tie template field names to the members.
 */
#include "game/services/cross_ads_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease_field.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/services/bridge.h"

void CrossAdsPanel::Reflect(engine::ComponentType<CrossAdsPanel>& type) {
    type.Field("textGameName", &CrossAdsPanel::textGameName)
        .Field("viewFrame", &CrossAdsPanel::viewFrame)
        .Field("objCrossAds", &CrossAdsPanel::objCrossAds)
        .Field("videoView", &CrossAdsPanel::videoView)
        .Field("curveIn", &CrossAdsPanel::curveIn);
}

// The string is the action name the template's button refers to, so the two have to change
// together.
void CrossAdsPanel::Awake() {
    engine::BindButtonActions(
        *gameObject(),
        {{"ClickCrossAds", engine::WhileAlive(this, &CrossAdsPanel::ClickCrossAds)}});
}

void CrossAdsPanel::ClickCrossAds() {
    if (OnClickCross) OnClickCross();
}

void CrossAds::Reflect(engine::ComponentType<CrossAds>& type) {
    type.Field("container", &CrossAds::container)
        .Field("scale", &CrossAds::scale)
        .Field("delayShow", &CrossAds::delayShow);
}

// Without a Bridge instance the request is only logged; it is not kept for later.
void CrossAds::ShowCrossAds() {
    engine::log::Info("services", "Show Cross Ads");
    if (Bridge* bridge = Bridge::Instance())
        bridge->ShowCrossAds(container.get(), scale, delayShow);
}

void CrossAds::HideCrossAds() {
    engine::log::Info("services", "Hide Cross Ads");
    if (Bridge* bridge = Bridge::Instance()) bridge->HideCrossAds(container.get());
}
