/*
 * Draws a prize piece by weight and turns the wheel so that this piece stops at the pointer. The
 * result is settled before the wheel moves: Spin picks the index, SpinRotationFor turns it into an
 * angle, and the tween only shows it. Both spin events serve one spin and are cleared when it
 * ends, so they are set anew for each.
 */
#include "game/ui/picker_wheel.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "game/ui/reward_spin.h"

void PickerWheel::Reflect(engine::ComponentType<PickerWheel>& type) {
    type.Field("wheelCircle", &PickerWheel::wheelCircle)
        .Field("spinDuration", &PickerWheel::spinDuration)
        .Field("wheelPieces", &PickerWheel::wheelPieces);
}

void PickerWheel::Awake() {
    // Spin calls this too, so that a wheel spun before its own Awake has its angles; the flag
    // makes the second call do nothing.
    if (setUp_) return;
    setUp_ = true;
    const int count = static_cast<int>(wheelPieces.size());
    if (count < piecesMin || count > piecesMax)
        engine::log::Warning("ui", "{}: a wheel takes {} to {} pieces, this one has {}",
                             gameObject()->name(), piecesMin, piecesMax, count);
    pieceAngle = count > 0 ? static_cast<float>(360 / count) : 0.0f;
    halfPieceAngle = pieceAngle * 0.5f;
    // Keeps landings off the piece borders. With 8 pieces the angle is 45, its half 22.5 and the
    // padded half 16.875.
    halfPieceAngleWithPaddings = halfPieceAngle - halfPieceAngle * 0.25f;
    CalculateWeightsAndIndices();
    if (nonZeroChancesIndices.empty())
        engine::log::Error("ui", "You can't set all pieces chance to zero");
}

// Weights are running sums: chances 50, 0 and 30 give weights 50, 50 and 80, and the nonzero
// indices 0 and 2.
void PickerWheel::CalculateWeightsAndIndices() {
    accumulatedWeight = 0.0;
    nonZeroChancesIndices.clear();
    for (size_t i = 0; i < wheelPieces.size(); ++i) {
        WheelPiece& piece = wheelPieces[i];
        accumulatedWeight += piece.chance;
        piece.weight = accumulatedWeight;
        piece.index = static_cast<int>(i);
        if (piece.chance > 0.0f) nonZeroChancesIndices.push_back(static_cast<int>(i));
    }
}

// With weights 50, 50 and 80, a draw of 60 falls to index 2. A draw of 50 stops at index 0, so the
// zero-chance piece 1 is passed over.
int PickerWheel::GetRandomPieceIndex() {
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(rand_) * accumulatedWeight;
    for (size_t i = 0; i < wheelPieces.size(); ++i)
        if (wheelPieces[i].weight >= r) return static_cast<int>(i);
    return 0;
}

// For index 2 of 8 the centre is -90, and a landing of 0.5 picks it. With a duration of 4 the
// result is 90 + 2880 plus kPointerOffset: two whole turns per second, then the piece.
float PickerWheel::SpinRotationFor(int index, float landing) const {
    const float a = -(pieceAngle * static_cast<float>(index));
    // fmod keeps the sign of the dividend, as the landing bounds need.
    const float right = std::fmod(a - halfPieceAngleWithPaddings, 360.0f) - kPointerOffset;
    const float left = std::fmod(a + halfPieceAngleWithPaddings, 360.0f) - kPointerOffset;
    const float randomAngle = left + (right - left) * landing;
    return -(randomAngle + 720.0f * static_cast<float>(spinDuration));
}

// The pointer leads into wheelPieces and holds only until that list is resized.
WheelPiece* PickerWheel::PieceOf(const RewardSpin* reward) {
    for (WheelPiece& piece : wheelPieces)
        if (piece.rewardSpin.get() == reward) return &piece;
    return nullptr;
}

void PickerWheel::Spin() {
    if (isSpinning_ || wheelPieces.empty()) return;
    Awake();
    isSpinning_ = true;
    if (onSpinStartEvent) onSpinStartEvent();
    // Weighed anew: a piece whose chance went to 0 since (a skin piece with
    // no skin left) is never drawn, and the others keep their proportions.
    CalculateWeightsAndIndices();
    int index = GetRandomPieceIndex();
    // A draw of exactly 0 can hit a leading piece of chance 0; one of the pieces that have a
    // chance is then picked evenly.
    if (wheelPieces[index].chance == 0.0f && !nonZeroChancesIndices.empty()) {
        std::uniform_int_distribution<size_t> pick(0, nonZeroChancesIndices.size() - 1);
        index = nonZeroChancesIndices[pick(rand_)];
    }
    const float landing = std::uniform_real_distribution<float>(0.0f, 1.0f)(rand_);
    const float add = SpinRotationFor(index, landing);
    engine::Ref<PickerWheel> self(this);
    auto end = [self, index] {
        if (!self) return;
        self->isSpinning_ = false;
        // Moved out and cleared first, so the handler can set new events and call Spin again
        // without losing them.
        auto onEnd = std::move(self->onSpinEndEvent);
        self->onSpinEndEvent = nullptr;
        self->onSpinStartEvent = nullptr;
        if (onEnd) onEnd(self->wheelPieces[index]);
    };
    if (!wheelCircle) {
        end();
        return;
    }
    const float from = wheelCircle->transform().localRotation();
    engine::TweenLocalRotation(*wheelCircle, from + add, static_cast<float>(spinDuration),
                               engine::RotateMode::WholeAngle)
        .SetEase(engine::Ease::InOutQuad)
        .OnComplete(end);
}

void PickerWheel::Reset() {
    // SpinRotationFor counts its angles from 0, so the wheel has to stand there before a spin for
    // the drawn piece to meet the pointer.
    if (wheelCircle) wheelCircle->transform().SetLocalRotation(0.0f);
}
