/*
 * Turns a pointer drag into the path the character will run. Update drives one gesture: a press
 * starts pointsList at the character, a drag adds points while ink remains and no obstacle blocks
 * the way, and the release hands the points to the level or wipes the line. pointsList is the real
 * path, and the line renderer mirrors it through SyncLine, so the two must change together. A skin
 * change arrives as an event and replaces the line's colours and its pen-tip effect.
 */
#include "game/level_play/pen.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "game/common/input_util.h"
#include "game/events/game_events.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/line_data.h"
#include "game/level_play/play_links.h"
#include "game/level_play/tutorial.h"

using scene_links::CurrentLevel;
using scene_links::Sound;

namespace {

float DistanceSquared(engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

// Expects the Pen on the same object as the GameController; null when there is no controller or it
// carries no Pen.
Pen* Pen::OfScene() {
    GameController* gc = GameController::instance.get();
    return gc ? gc->gameObject()->GetComponent<Pen>() : nullptr;
}

void Pen::Awake() {
    game_events::skinInUse.Connect(*this, [this](const game_events::SkinInUse& e) {
        // An event without a line leaves the current look as it is.
        if (e.line) UpdateLineData(*e.line);
    });
}

void Pen::Update() {
    // While drawing is disabled no part of a gesture is handled, its release included.
    if (!drawingEnabled_) return;
    const engine::Input* input = engine::SystemOf<engine::Input>(engine(), "Input");
    if (!input) return;
    // Only a press or a drag reads the pointer's world position.
    if (input->pointerDown() || input->pointerHeld()) {
        if (engine::Camera* camera = engine::Camera::main()) {
            const engine::Vec2 screen = input->pointerPosition();
            const engine::Vec3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
            mousePos_ = {world.x, world.y, 0.0f};
        }
    }
    Level* level = CurrentLevel();

    if (input->pointerDown() && !isMousePressed) {
        // A press that fails any of these tests leaves isMousePressed false, so the drag and the
        // release that follow it are ignored as well.
        if (level && !level->doneDraw && level->rootObject && !InputUtil::CheckTouchUI()) {
            isMousePressed = true;
            lengthLine = 0.0f;
            ClearLine();
            pointsList.clear();
            if (level->tutorial) level->tutorial->DisableHand();
            // The path starts at the character wherever the finger lands.
            pointsList.push_back(level->rootObject->transform().position());
            SyncLine();
            if (fxLine) {
                fxLine->Play(true);
                fxLine->transform().SetPosition(mousePos_);
            }
            game_events::strokeStarted.Emit(game_events::StrokeChanged{mousePos_.xy()});
        }
    } else if (input->pointerHeld() && isMousePressed && !pointsList.empty() &&
               GetLengthLine() < InkBudget()) {
        // The ink test above uses the length before this point is added, so the last segment can
        // pass the budget: with 10 units and 9.5 drawn, a 2 unit segment still goes in and gives
        // 11.5.
        const engine::Vec3 last = pointsList.back();
        // The test runs from the last accepted point, not from the previous pointer position. A
        // blocked drag adds nothing, and the path continues only once the pointer has a clear
        // straight line from that point, so no segment is added across an obstacle.
        if (IsCollision(last.xy(), mousePos_.xy())) {
            StopFx();
            DrawLineCollision(last.xy(), mousePos_.xy());
        } else {
            HideLineCollision();
            // Spacing is measured from the drawn end of the line, or from the last stored point
            // when there is no renderer or it is empty.
            const engine::Vec3 lineEnd = line && line->positionCount() > 0
                                             ? line->GetPosition(line->positionCount() - 1)
                                             : last;
            // Both sides are squared, which spares a square root: a spacing of 0.1 would be
            // compared as 0.01.
            if (DistanceSquared(mousePos_, lineEnd) > kMinPointSpacingSquared) {
                pointsList.push_back(mousePos_);
                SyncLine();
                if (SoundController* sound = Sound()) sound->PlaySoundDraw();
                game_events::strokeExtended.Emit(game_events::StrokeChanged{mousePos_.xy()});
            }
            if (fxLine) {
                PlayFx();
                fxLine->transform().SetPosition(mousePos_);
            }
        }
    }

    // Checked apart from the press so that a tap pressed and lifted within
    // one frame ends its gesture too.
    if (input->pointerUp() && isMousePressed) {
        isMousePressed = false;
        HideLineCollision();
        // The pointer is not read on a plain release frame, so this carries the last position seen
        // while pressing or dragging.
        game_events::strokeEnded.Emit(game_events::StrokeChanged{mousePos_.xy()});
        // GetLengthLine must run first because it refreshes the lengthLine passed on below. A tap
        // has only its starting point and so a length of 0.
        if (GetLengthLine() >= kMinRunLength && level) {
            level->RunCharacter(pointsList, lengthLine, speedMovement);
            const GameController* gc = GameController::instance.get();
            game_events::pathReleased.Emit(game_events::PathReleased{
                gc ? gc->currentLevelID : 0, pointsList.size(), lengthLine, InkBudget()});
        } else {
            ClearLine();  // pointsList keeps its points until the next press
        }
        StopFx();
    }
}

// Without a level, or with a level limit of 0 or less, the Pen's own limit applies.
float Pen::InkBudget() const {
    const Level* level = CurrentLevel();
    return level && level->lengthLineLimit > 0.0f ? level->lengthLineLimit : lengthLineLimit;
}

// Recomputes the sum on each call and stores it in lengthLine. Points (0, 0), (3, 4) and (3, 6)
// give 5 + 2 = 7; fewer than two points give 0.
float Pen::GetLengthLine() {
    lengthLine = 0.0f;
    for (size_t i = 1; i < pointsList.size(); ++i)
        lengthLine += engine::Vec2::Distance(pointsList[i - 1].xy(), pointsList[i].xy());
    return lengthLine;
}

// Only layers in blockDrawLayer count, and without a physics system nothing blocks the drawing.
bool Pen::IsCollision(engine::Vec2 origin, engine::Vec2 target) {
    engine::QueryFilter2D filter;
    filter.layerMask = blockDrawLayer;
    engine::Physics2D* physics = engine::SystemOf<engine::Physics2D>(engine(), "Physics2D");
    return physics && static_cast<bool>(physics->Linecast(origin, target, filter));
}

void Pen::DrawLineCollision(engine::Vec2 start, engine::Vec2 end) {
    if (!lineCollision) return;
    lineCollision->gameObject()->SetActive(true);
    if (lineCollision->positionCount() < 2) lineCollision->SetPositionCount(2);
    lineCollision->SetPosition(0, {start, 0.0f});
    lineCollision->SetPosition(1, {end, 0.0f});
}

// Writes only the newest point, so it must be called after every single push to pointsList; two
// pushes before one call would leave a position unset.
void Pen::SyncLine() {
    if (!line || pointsList.empty()) return;
    line->SetPositionCount(static_cast<int>(pointsList.size()));
    line->SetPosition(line->positionCount() - 1, pointsList.back());
}

void Pen::ClearLine() {
    if (line) line->SetPositionCount(0);
}

// Drops a stroke in progress without strokeEnded or a run. A pointer still held draws nothing more
// until it is pressed again.
void Pen::Reset() {
    ClearLine();
    isMousePressed = false;
}

void Pen::HideLineCollision() {
    if (lineCollision) lineCollision->gameObject()->SetActive(false);
}

void Pen::PlayFx() {
    if (fxLine && !fxLine->isPlaying()) fxLine->Play(true);
}

void Pen::StopFx() {
    if (fxLine && fxLine->isPlaying()) fxLine->Stop(true);
}

// Removes the old effect before trying the new one, so a skin without a particle, or one that
// fails to load, leaves fxLine null; the code that uses it checks for that.
void Pen::UpdateLineData(const LineData& lineData) {
    if (line) line->SetColorGradient(lineData.colorGradient);
    // The whole object made for the previous effect goes, not only the
    // child that holds its particle system.
    if (fxLineRoot) fxLineRoot->scene().DestroyImmediate(fxLineRoot.get());
    fxLineRoot.Reset();
    fxLine.Reset();
    if (!lineData.particle) return;
    engine::Transform* parent = line ? &line->transform() : nullptr;
    std::string error;
    engine::GameObject* fx =
        engine::Resources::Instantiate(*lineData.particle, scene(), parent, error);
    if (!fx) {
        engine::log::Error("level", "Cannot create the line effect \"{}\": {}",
                           lineData.particle->name(), error);
        return;
    }
    // Stored before the particle system is looked up, so that an effect lacking one is still
    // removed at the next skin change.
    fxLineRoot = engine::Ref<engine::GameObject>(fx);
    engine::ParticleSystem* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true);
    if (!particles) {
        engine::log::Error("level", "Line effect \"{}\" has no ParticleSystem",
                           lineData.particle->name());
        return;
    }
    fxLine = engine::Ref<engine::ParticleSystem>(particles);
    // The new effect stays quiet until a stroke plays it.
    particles->Stop(true);
}
