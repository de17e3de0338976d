/*
 * Links level props to physics and rendering. Collision filtering is set up at start and extended
 * on the character's first touch, while the balancing body and the drawn link are recomputed every
 * frame from current rotations and positions. Missing bodies, renderers or physics turn the work
 * into a no-op.
 */
#include "game/hazards/physics_props.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/resources/type_registry.h"
#include "game/hazards/hazard_util.h"
#include "game/level_play/character_collision.h"
#include "game/level_play/play_links.h"

// --- IgnoreCollision ---

void IgnoreCollision::Start() {
    // Own colliders first, then the active children's, in hierarchy order.
    std::vector<engine::Collider2D*> colliders =
        gameObject()->GetComponentsInChildren<engine::Collider2D>(false);
    engine::Physics2D* physics = engine::SystemOf<engine::Physics2D>(engine(), "Physics2D");
    if (!physics) return;
    // Visits each unordered pair once: three colliders give (0,1), (0,2) and (1,2).
    for (size_t i = 0; i < colliders.size(); ++i)
        for (size_t j = i + 1; j < colliders.size(); ++j)
            physics->IgnoreCollision(*colliders[i], *colliders[j]);
}

void IgnoreCollision::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.collider || !collision.thisCollider) return;
    if (!collision.collider->gameObject()->CompareTag(level_tags::kPlayer)) return;
    // A touch on a child's collider changes nothing; that child stays solid to the character.
    if (collision.thisCollider->gameObject() != gameObject()) return;
    // This contact has begun and is delivered to both sides; the pair is
    // filtered from the next step on.
    if (auto* physics = engine::SystemOf<engine::Physics2D>(engine(), "Physics2D"))
        physics->IgnoreCollision(*collision.thisCollider, *collision.collider);
}

// --- Balance ---

void Balance::Reflect(engine::ComponentType<Balance>& type) {
    type.Field("targetRotation", &Balance::targetRotation).Field("force", &Balance::force);
}

void Balance::Start() {
    rb = engine::Ref<engine::Rigidbody2D>(gameObject()->GetComponent<engine::Rigidbody2D>());
}

float Balance::ShortestTurn(float from, float to) {
    // The remainder keeps the sign of to - from, so negatives are lifted into [0, 360) first. From
    // 350 to 10: -340 becomes 20. From 10 to 350: 340 exceeds 180 and becomes -20.
    float x = std::fmod(to - from, 360.0f);
    if (x < 0.0f) x += 360.0f;
    return x > 180.0f ? x - 360.0f : x;
}

void Balance::Update() {
    if (!rb) return;
    const float r = rb->rotation();
    // With force 2 and a 0.1 s frame the share is 0.2, so a gap of 20 degrees shrinks by 4. The
    // upper bound keeps a long frame from overshooting the target.
    const float share = std::clamp(force * time().deltaTime, 0.0f, 1.0f);
    // The sum is not wrapped and may pass 360; ShortestTurn still copes, as it works modulo 360.
    rb->MoveRotation(r + share * ShortestTurn(r, targetRotation));
}

// --- CouplingDynamic ---

void CouplingDynamic::Reflect(engine::ComponentType<CouplingDynamic>& type) {
    type.Field("lineRenderer", &CouplingDynamic::lineRenderer)
        .Field("targetCoupling", &CouplingDynamic::targetCoupling);
}

void CouplingDynamic::Awake() {
    if (!lineRenderer)
        lineRenderer =
            engine::Ref<engine::LineRenderer>(gameObject()->GetComponent<engine::LineRenderer>());
}

void CouplingDynamic::LateUpdate() {
    // AttemptDecided is also false without a level, so this check comes first and leaves the line
    // untouched then.
    if (!lineRenderer || !scene_links::CurrentLevel()) return;
    if (hazards::AttemptDecided() || !targetCoupling) {
        // Zero points leave nothing to draw; the count is restored to two below if the link is
        // needed again.
        if (lineRenderer->positionCount() != 0) lineRenderer->SetPositionCount(0);
        return;
    }
    if (lineRenderer->positionCount() != 2) lineRenderer->SetPositionCount(2);
    lineRenderer->SetPosition(0, transform().position());
    lineRenderer->SetPosition(1, targetCoupling->transform().position());
}
