// VideoAdScreen: what the ad networks need from the screen a rewarded video
// plays on (the overlay of game/ui, template "UI/RewardedVideo"): put a show
// up, and say whether one is up. AdsManager finds it on the template's root.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/services/local_ad_networks.h"

class VideoAdScreen : public engine::Component {
public:
    /// Starts `show`; false with `error` while a video is up or when its
    /// file cannot be opened.
    virtual bool Present(VideoShow show, std::string& error) = 0;
    /// True from Present until the screen closes.
    virtual bool isShowing() const = 0;
};
