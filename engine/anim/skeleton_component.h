// The skeleton components: SkeletonAnimation draws in the world like a
// sprite renderer (sorting layer and order); SkeletonGraphic is the same
// skeleton for the UI canvas, which draws it where it decides. Both share
// SkeletonComponent, so they have one API:
//
//   auto* head = object->GetComponent<SkeletonAnimation>();
//   head->state().SetAnimation(0, "lose_dizzy", true);
//   head->SetColor({1, 1, 1, 0.5f});                   // alpha fades every slot
//   if (auto p = head->BoneWorldPosition("hat")) hat->transform().SetPosition(*p);
//
// Template fields: skeletonData (resource path, "Skeletons/character_head"),
// animation (started on track 0 when the component wakes; "" for none),
// loop, timeScale, unscaledTime, color, flipX, flipY; SkeletonAnimation
// adds sortingLayerName and sortingOrder.
//
// Timing: the animation advances by the frame's game delta (scaled by the
// engine's time scale; with unscaledTime, the real delta, so a menu keeps
// moving while the game is paused) and is posed in LateUpdate, after game code, tasks
// and tweens have set animations for the frame; notification handlers run
// there too. Bone positions read in Update are those of the previous
// frame's pose. The pose itself is worked out when it is first needed after
// LateUpdate (drawing, a bone or slot query, a change through state()), so
// a skeleton nobody looks at (headless runs) costs only its animation clock
// and notifications; what a reader sees is the same as if it had been posed
// in LateUpdate (except a notification handler reading its own skeleton
// during the update, which sees the new times). A component without
// skeleton data still answers every call
// (an empty skeleton; SetAnimation logs an error); HasSkeletonData() tells.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderable.h"

namespace engine {

class Renderer;
template <typename T>
class ComponentType;

/// The shared part of SkeletonAnimation (Base = Renderable) and
/// SkeletonGraphic (Base = Component).
template <typename Base>
class SkeletonComponent : public Base {
public:
    SkeletonComponent();
    ~SkeletonComponent() override;

    /// Template fields: skeletonData, animation, loop, timeScale, unscaledTime, color, flipX,
    /// flipY, restartOnEnable (start `animation` again from its first frame each time the
    /// object is shown, for props that are hidden and shown again).
    static void Reflect(ComponentType<SkeletonComponent>& type);

    /// True when real skeleton data is set (not the empty stand-in).
    bool HasSkeletonData() const { return static_cast<bool>(dataField_); }
    /// The data, or the empty stand-in.
    const SkeletonData& skeletonData() const { return skeleton_->data(); }
    /// Replaces the data: a new skeleton and animation state (listeners and
    /// entries of the old state are dropped), then the `animation` field is
    /// started. Null leaves the empty stand-in. Safe from inside a handler.
    void SetSkeletonData(std::shared_ptr<SkeletonData> data);

    /// Tracks, queues and notifications. Valid until SetSkeletonData. The
    /// pose of the last LateUpdate is settled first, as changes may follow.
    AnimationState& state() {
        PoseIfDue();
        return *state_;
    }
    const AnimationState& state() const { return *state_; }
    /// Bones and slots as last posed (skeleton space). Valid until SetSkeletonData.
    Skeleton& skeleton() {
        PoseIfDue();
        return *skeleton_;
    }
    const Skeleton& skeleton() const {
        PoseIfDue();
        return *skeleton_;
    }

    /// The skeleton's colour; its alpha multiplies every slot (fades change it).
    Color color() const { return skeleton_->color; }
    void SetColor(Color color);
    bool flipX() const { return skeleton_->flipX; }
    void SetFlipX(bool flip);
    bool flipY() const { return skeleton_->flipY; }
    void SetFlipY(bool flip);
    /// Speed of every track (1 normal, 0 frozen).
    float timeScale() const { return state_->timeScale(); }
    void SetTimeScale(float scale);
    /// Advance on real time, ignoring the engine's time scale (pauses).
    bool unscaledTime() const { return unscaledTime_; }
    void SetUnscaledTime(bool unscaled) { unscaledTime_ = unscaled; }

    /// The bone of that name (skeleton space), or null.
    const Bone* FindBone(std::string_view name) const { return skeleton().FindBone(name); }
    /// World position of a bone's origin as last posed (z of the object);
    /// empty when there is no such bone.
    std::optional<Vec3> BoneWorldPosition(std::string_view name) const;
    /// World rotation in degrees of a bone's +x axis; empty without the bone.
    std::optional<float> BoneWorldRotation(std::string_view name) const;

    /// Advances by `delta` seconds and poses; LateUpdate does this every frame.
    void UpdatePose(float delta);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

protected:
    /// With restartOnEnable: `animation` again from its first frame, without a cross-fade.
    void RestartIfAsked();
    /// Skeleton space to world (the object's transform).
    Affine2D SkeletonToWorld() const { return this->transform().localToWorld(); }

private:
    void Build(std::shared_ptr<const SkeletonData> data);
    void Pose();
    /// Poses now if LateUpdate left the pose to be worked out.
    void PoseIfDue() const {
        if (poseDue_) const_cast<SkeletonComponent*>(this)->Pose();
    }

    // Template values; the runtime ones live in skeleton_ and state_.
    std::shared_ptr<SkeletonData> dataField_;
    std::string animation_;
    bool loop_ = true;
    float timeScaleField_ = 1.0f;
    bool unscaledTime_ = false;
    Color colorField_ = Color::White();
    bool flipXField_ = false;
    bool flipYField_ = false;
    bool restartOnEnable_ = false;

    bool built_ = false;
    bool poseDue_ = false;  // the state advanced since the skeleton was last posed
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    // States replaced from inside their own handlers, freed at the next pose.
    std::vector<std::unique_ptr<AnimationState>> retired_;
};

/// A skeleton drawn in the world by the render system.
class SkeletonAnimation final : public SkeletonComponent<Renderable> {
public:
    std::string_view typeName() const override { return "SkeletonAnimation"; }
    /// Template fields: those of SkeletonComponent plus sortingLayerName, sortingOrder.
    static void Reflect(ComponentType<SkeletonAnimation>& type);

    void Draw(const DrawContext& ctx) override;
    bool IsAnimating() const override { return state().IsAnimating(); }
    bool IsAmbient() const override { return state().IsAmbient(); }

protected:
    void OnRenderableEnable() override { RestartIfAsked(); }
};

/// A skeleton on the UI canvas: the canvas draws it where it decides, with
/// Draw, or quad by quad (to clip them) with SlotQuad of skeleton_draw.h.
class SkeletonGraphic final : public SkeletonComponent<Component> {
public:
    std::string_view typeName() const override { return "SkeletonGraphic"; }
    /// Template fields: those of SkeletonComponent.
    static void Reflect(ComponentType<SkeletonGraphic>& type);
    void OnEnable() override { RestartIfAsked(); }

    /// Draws the posed skeleton with `skeletonToDrawSpace` mapping skeleton
    /// units to the renderer's current draw coordinates (for a canvas in
    /// pixels, include the pixels per unit) and `tint` multiplying every
    /// slot (a canvas group's alpha). Between BeginFrame and EndFrame;
    /// nothing when disabled or inactive. Returns the quads drawn.
    int Draw(Renderer& renderer, const Affine2D& skeletonToDrawSpace,
             Color tint = Color::White()) const;
};

extern template class SkeletonComponent<Renderable>;
extern template class SkeletonComponent<Component>;

/// Registers SkeletonAnimation and SkeletonGraphic with the TypeRegistry.
/// Call once at start-up (the app and tests do); repeats do nothing more.
void RegisterAnimTypes();

}  // namespace engine
