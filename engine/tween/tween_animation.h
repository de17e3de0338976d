// TweenAnimation: a tween of its object's transform set up in a template,
// for props whose movement is authored rather than coded.
//
//   {"type": "TweenAnimation", "animationType": "LocalMove", "endValue": [3, 0],
//    "isRelative": true, "duration": 2, "ease": "InOutSine",
//    "loops": -1, "loopType": "Yoyo", "autoPlay": false}
//
// The tween is created when the component starts (paused unless autoPlay)
// and targets the object, so it ends with it. Play, Pause and TogglePause
// drive it from code.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/resources/field_traits.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {

template <typename T>
class ComponentType;

enum class TweenAnimationType { LocalMove, Move, LocalScale, LocalRotate };

template <>
const std::vector<std::pair<const char*, TweenAnimationType>>&
EnumNames<TweenAnimationType>::Table();
template <>
const std::vector<std::pair<const char*, LoopType>>& EnumNames<LoopType>::Table();

class TweenAnimation final : public Component {
public:
    /// Template fields: animationType, endValue (x, y, z; LocalRotate uses z
    /// as degrees, or x when z is 0), isRelative, duration (> 0), ease, loops
    /// (-1 endless), loopType, autoPlay.
    static void Reflect(ComponentType<TweenAnimation>& type);
    std::string_view typeName() const override { return "TweenAnimation"; }

    void Start() override;

    /// Plays (resumes) the tween; creates it first if the component has not started.
    void Play();
    void Pause();
    void TogglePause();
    /// True while the tween runs and is not paused.
    bool IsPlaying() const { return tween_.IsPlaying(); }

private:
    void Create();

    TweenAnimationType animationType_ = TweenAnimationType::LocalMove;
    Vec3 endValue_;
    bool isRelative_ = false;
    float duration_ = 1.0f;
    Ease ease_ = Ease::OutQuad;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool autoPlay_ = true;

    Tween tween_;
    bool created_ = false;
};

/// Registers TweenAnimation. Safe to call more than once. Main thread only.
void RegisterTweenTypes();

}  // namespace engine
