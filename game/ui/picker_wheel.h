// PickerWheel: the prize wheel. Each spin picks one piece by weighted
// chance, then turns the disc 2 x spinDuration whole turns the negative way
// plus a landing angle inside that piece (never closer than a quarter of
// half a piece to its edges), over spinDuration seconds, ease in-out-quad.
//
// Piece k lies at -(pieceAngle x k) degrees from the pointer, which sits 45
// degrees the negative way from the disc's top: the disc art puts piece 0
// 45 degrees clockwise from the top and the rest on clockwise. pieceAngle
// is 360 / pieces in integer division (7 pieces: 51, not 51.43).
//
// Weights, indices and the list of pieces with a chance are computed when
// the wheel starts and again at every spin, so a chance set to 0 meanwhile
// (a skin piece with no skin left to give) keeps that piece from being
// drawn and leaves the others in their proportions.
#pragma once

#include <functional>
#include <random>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/random_seed.h"
#include "engine/resources/record_type.h"

namespace engine {
class GameObject;
template <typename T>
class ComponentType;
}  // namespace engine

class RewardSpin;

/// One piece of the wheel.
struct WheelPiece {
    /// Position in the wheel's list (written at start).
    int index = 0;
    /// Running sum of the chances up to this piece (written at start).
    double weight = 0.0;
    /// Relative chance; 0 excludes the piece.
    float chance = 100.0f;
    /// The prize behind the piece.
    engine::Ref<RewardSpin> rewardSpin;

    static void Reflect(engine::RecordType<WheelPiece>& t) {
        t.Field("chance", &WheelPiece::chance).Field("rewardSpin", &WheelPiece::rewardSpin);
    }
};

class PickerWheel : public engine::Component {
public:
    static constexpr int piecesMin = 2;
    static constexpr int piecesMax = 12;
    /// Degrees between the disc's top and the pointer.
    static constexpr float kPointerOffset = 45.0f;

    /// The rotating disc.
    engine::Ref<engine::GameObject> wheelCircle;
    /// Seconds per spin, and the number of double turns added to each.
    int spinDuration = 8;
    std::vector<WheelPiece> wheelPieces;

    float pieceAngle = 0.0f;
    float halfPieceAngle = 0.0f;
    float halfPieceAngleWithPaddings = 0.0f;
    double accumulatedWeight = 0.0;
    std::vector<int> nonZeroChancesIndices;

    /// Template fields: wheelCircle, spinDuration, wheelPieces.
    static void Reflect(engine::ComponentType<PickerWheel>& type);
    std::string_view typeName() const override { return "PickerWheel"; }

    bool IsSpinning() const { return isSpinning_; }
    /// Picks a piece and turns the disc onto it; nothing while spinning.
    void Spin();
    /// The disc back to 0 at once.
    void Reset();
    /// The step run when the next spin starts, and the one run with the chosen piece when it ends.
    void OnSpinStart(std::function<void()> action) { onSpinStartEvent = std::move(action); }
    void OnSpinEnd(std::function<void(WheelPiece&)> action) { onSpinEndEvent = std::move(action); }
    /// The first piece whose weight reaches a uniform draw in [0, accumulatedWeight); 0 if none.
    int GetRandomPieceIndex();
    /// Adds up the current chances into weights and lists the pieces with a chance.
    void CalculateWeightsAndIndices();
    /// The z rotation a spin onto piece `index` adds for a landing draw
    /// `landing` in [0, 1] (0 the left bound, 1 the right); for tests and tools.
    float SpinRotationFor(int index, float landing) const;
    /// The piece whose rewardSpin is `reward`, or null.
    WheelPiece* PieceOf(const RewardSpin* reward);

    /// Seeds the draws (tests).
    void SeedRandom(unsigned seed) { rand_.seed(seed); }

    std::function<void()> onSpinStartEvent;
    std::function<void(WheelPiece&)> onSpinEndEvent;

    /// Angles and weights (once).
    void Awake() override;

private:
    bool isSpinning_ = false;
    bool setUp_ = false;
    std::mt19937 rand_{engine::RandomSeed()};
};
