/*
 * Moves the runner and scrolls the ground under it. Each frame Player turns gravity and taps into
 * a velocity, hands the resulting step to the character controller, then picks the picture from
 * where that step ended. The live DinoGameController decides whether a tap starts the run or
 * jumps, and is told when an obstacle is touched; Ground reads its speed from the same controller.
 */
#include "game/endless/player.h"

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller_2d.h"
#include "engine/physics/collider_2d.h"
#include "engine/platform/input.h"
#include "engine/render/scrolling_sprite_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/type_registry.h"
#include "game/common/input_util.h"
#include "game/endless/animated_sprite.h"
#include "game/endless/dino_game_controller.h"
#include "game/events/game_events.h"
#include "game/ui/screen_links.h"

void Player::Reflect(engine::ComponentType<Player>& type) {
    type.Field("jumpForce", &Player::jumpForce)
        .Field("gravity", &Player::gravity)
        .Field("runAnimation", &Player::runAnimation)
        .Field("jumpSprite", &Player::jumpSprite)
        .Field("jumpClip", &Player::jumpClip);
}

void Player::Awake() {
    character = engine::Ref<engine::CharacterController2D>(
        gameObject()->GetComponent<engine::CharacterController2D>());
}

void Player::OnEnable() { direction = {}; }

void Player::Update() {
    const float dt = time().deltaTime;
    // Speed changes before the move, by 0.39 at a dt of 0.02 s with the default gravity. A default
    // jump of 8 thus peaks near 1.6 units and lasts about 0.8 s on level ground.
    direction.y -= gravity * dt;
    if (character && character->isGrounded()) {
        direction = {0.0f, -1.0f, 0.0f};
        const engine::Input& input = engine::Input::Of(engine());
        // Taps are read only while grounded, so one made in the air is dropped, not saved for the
        // landing. Taps on the UI are left to the buttons.
        if (input.pointerDown() && !InputUtil::CheckTouchUI()) {
            DinoGameController* game = DinoGameController::Instance.get();
            if (game && game->isStarted) {
                direction = {0.0f, jumpForce, 0.0f};
                if (SoundController* sound = scene_links::Sound()) sound->PlayAudioClip(jumpClip);
                game_events::runnerJumped.Emit(game_events::RunnerJumped{game->score});
            } else if (game) {
                game->StartRun();  // the first tap starts the run and does not jump
            }
        }
    }
    const engine::Vec2 motion{direction.x * dt, direction.y * dt};
    if (character) {
        character->Move(motion);
    } else {
        engine::Vec3 p = transform().position();
        transform().SetPosition({p.x + motion.x, p.y + motion.y, p.z});
    }
    // Asked again after the move, so the picture follows this frame's result and not the state the
    // tap was judged by.
    ShowAirborne(character && !character->isGrounded());
}

void Player::ShowAirborne(bool airborne) {
    // Only a change of state passes, which leaves the run animation undisturbed on the frames
    // between takeoff and landing.
    if (airborne == airborne_) return;
    airborne_ = airborne;
    if (!runAnimation || !jumpSprite) return;
    runAnimation->showFrames = !airborne;
    if (airborne && runAnimation->spriteRenderer) {
        runAnimation->spriteRenderer->SetSprite(jumpSprite);
    } else {
        runAnimation->ShowFrame();
    }
}

void Player::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject()->CompareTag(kObstacleTag)) return;
    if (DinoGameController* game = DinoGameController::Instance.get()) game->GameOver();
}

// --- Ground ---

void Ground::Reflect(engine::ComponentType<Ground>&) {}

void Ground::Awake() {
    meshRenderer = engine::Ref<engine::ScrollingSpriteRenderer>(
        gameObject()->GetComponent<engine::ScrollingSpriteRenderer>());
}

void Ground::Update() {
    if (!meshRenderer || !DinoGameController::Running()) return;
    const float width = transform().localScale().x;
    // The width is the divisor below.
    if (width == 0.0f) return;
    // World speed becomes picture widths per second: at speed 5 on a strip 20 wide the offset
    // grows by 0.25 a second, one full picture every 4 seconds.
    const float offset = meshRenderer->textureOffset() +
                         DinoGameController::CurrentSpeed() / width * time().deltaTime;
    // Only the fraction shows; keeping it small keeps it precise on long runs.
    meshRenderer->SetTextureOffset(offset - std::floor(offset));
}
