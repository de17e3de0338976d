/*
 * Runs a Skeleton and an AnimationState together as one component. Build creates the pair from the
 * template fields, either in Awake or earlier through SetSkeletonData. Each LateUpdate advances
 * only the state and marks the pose as due; the next access through skeleton() or the non-const
 * state() then works it out. Runtime setters write both the template field and the live object, so
 * a later Build keeps the setting.
 */
#include "engine/anim/skeleton_component.h"

#include "engine/anim/skeleton_draw.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/resources/type_registry.h"

namespace engine {

namespace {

/// What a component without data holds: no bones, no animations.
const std::shared_ptr<const SkeletonData>& NoSkeletonData() {
    // Built once on first use and shared by every component without data.
    static const std::shared_ptr<const SkeletonData> none = [] {
        auto data = std::make_shared<SkeletonData>();
        data->name = "<no skeleton data>";
        return std::shared_ptr<const SkeletonData>(std::move(data));
    }();
    return none;
}

}  // namespace

template <typename Base>
SkeletonComponent<Base>::SkeletonComponent() {
    // The empty pair lets the accessors dereference their pointers before Awake. built_ stays
    // false, so Awake still builds from the template fields.
    skeleton_ = std::make_unique<Skeleton>(NoSkeletonData());
    state_ = std::make_unique<AnimationState>(NoSkeletonData());
}

template <typename Base>
SkeletonComponent<Base>::~SkeletonComponent() = default;

template <typename Base>
void SkeletonComponent<Base>::Reflect(ComponentType<SkeletonComponent>& type) {
    type.Field("skeletonData", &SkeletonComponent::dataField_)
        .Field("animation", &SkeletonComponent::animation_)
        .Field("loop", &SkeletonComponent::loop_)
        .Field("timeScale", &SkeletonComponent::timeScaleField_)
        .Field("unscaledTime", &SkeletonComponent::unscaledTime_)
        .Field("color", &SkeletonComponent::colorField_)
        .Field("flipX", &SkeletonComponent::flipXField_)
        .Field("flipY", &SkeletonComponent::flipYField_)
        .Field("restartOnEnable", &SkeletonComponent::restartOnEnable_);
}

template <typename Base>
void SkeletonComponent<Base>::Build(std::shared_ptr<const SkeletonData> data) {
    // Makes Awake skip its own Build when SetSkeletonData came first, which would otherwise throw
    // away tracks set in between.
    built_ = true;
    if (!data) data = NoSkeletonData();
    if (state_) {
        // The old state may be dispatching right now (a handler swapped the data).
        state_->Shutdown();
        // Kept rather than freed, because its functions may still be on the call stack below this
        // one.
        retired_.push_back(std::move(state_));
    }
    skeleton_ = std::make_unique<Skeleton>(data);
    skeleton_->color = colorField_;
    skeleton_->flipX = flipXField_;
    skeleton_->flipY = flipYField_;
    state_ = std::make_unique<AnimationState>(data);
    state_->SetTimeScale(timeScaleField_);
    if (HasSkeletonData() && !animation_.empty()) state_->SetAnimation(0, animation_, loop_);
    // Poses the new skeleton at once and clears a due mark left from the old state.
    Pose();
}

template <typename Base>
void SkeletonComponent<Base>::SetSkeletonData(std::shared_ptr<SkeletonData> data) {
    // The field must be set before Build, which asks HasSkeletonData() whether to start the
    // animation, and that looks at this field.
    dataField_ = std::move(data);
    Build(dataField_);
}

template <typename Base>
void SkeletonComponent<Base>::SetColor(Color color) {
    colorField_ = color;
    // Colour plays no part in the bone matrices, so a due pose can stay due.
    skeleton_->color = color;
}

template <typename Base>
void SkeletonComponent<Base>::SetFlipX(bool flip) {
    // Settles a due pose first, so the matrices below are rebuilt from current local poses.
    PoseIfDue();
    flipXField_ = flip;
    skeleton_->flipX = flip;
    skeleton_->UpdateWorldTransform();
}

template <typename Base>
void SkeletonComponent<Base>::SetFlipY(bool flip) {
    PoseIfDue();
    flipYField_ = flip;
    skeleton_->flipY = flip;
    skeleton_->UpdateWorldTransform();
}

template <typename Base>
void SkeletonComponent<Base>::SetTimeScale(float scale) {
    PoseIfDue();
    timeScaleField_ = scale;
    state_->SetTimeScale(scale);
}

template <typename Base>
std::optional<Vec3> SkeletonComponent<Base>::BoneWorldPosition(std::string_view name) const {
    const Bone* bone = skeleton().FindBone(name);
    if (!bone) return std::nullopt;
    Vec2 p = bone->worldPosition();
    return SkeletonToWorld().TransformPoint({p.x, p.y, 0.0f});
}

template <typename Base>
std::optional<float> SkeletonComponent<Base>::BoneWorldRotation(std::string_view name) const {
    const Bone* bone = skeleton().FindBone(name);
    if (!bone) return std::nullopt;
    // The angle is taken from the combined matrix rather than by adding two angles, which would go
    // wrong under a mirrored object. With no mirroring or scale, an object at 30 degrees and a
    // bone at 45 give 75.
    Affine2D world = SkeletonToWorld() * bone->world;
    return std::atan2(world.b, world.a) * kRadToDeg;
}

template <typename Base>
void SkeletonComponent<Base>::Pose() {
    poseDue_ = false;
    // Starting from the setup pose stops values from an earlier frame lingering where the current
    // animations set nothing.
    skeleton_->SetToSetupPose();
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
}

template <typename Base>
void SkeletonComponent<Base>::UpdatePose(float delta) {
    // Cleared before Update, not after: a state replaced by a handler during the Update below must
    // outlive that call, and is freed on the next one.
    retired_.clear();
    state_->Update(delta);
    // A handler may have destroyed this component; its memory lasts the frame.
    if (!this->IsAlive()) return;
    poseDue_ = true;
}

template <typename Base>
void SkeletonComponent<Base>::Awake() {
    if (!built_) Build(dataField_);
}

template <typename Base>
void SkeletonComponent<Base>::RestartIfAsked() {
    // Before the first Build there is nothing to restart, as Build starts the animation itself.
    if (!built_ || !restartOnEnable_ || !HasSkeletonData() || animation_.empty()) return;
    // A zero mix duration cuts straight to the first frame instead of blending from the previous
    // animation.
    if (TrackEntryPtr entry = state_->SetAnimation(0, animation_, loop_)) entry->SetMixDuration(0);
    Pose();
}

template <typename Base>
void SkeletonComponent<Base>::LateUpdate() {
    UpdatePose(unscaledTime_ ? this->time().unscaledDeltaTime : this->time().deltaTime);
}

template <typename Base>
void SkeletonComponent<Base>::OnDestroy() {
    // No handler runs for a destroyed component, even if it is mid-dispatch.
    state_->Shutdown();
}

// The template's bodies live in this source file and the header declares these instances extern,
// so a further Base needs its own line here to link.
template class SkeletonComponent<Renderable>;
template class SkeletonComponent<Component>;

void SkeletonAnimation::Reflect(ComponentType<SkeletonAnimation>& type) {
    // SkeletonComponent's Reflect lists only its own fields, so those of Renderable are inherited
    // separately.
    type.Inherit<Renderable>().Inherit<SkeletonComponent<Renderable>>();
}

void SkeletonAnimation::Draw(const DrawContext& ctx) {
    if (!HasSkeletonData()) return;
    DrawSkeleton(ctx.renderer, skeleton(), SkeletonToWorld());
}

void SkeletonGraphic::Reflect(ComponentType<SkeletonGraphic>& type) {
    type.Inherit<SkeletonComponent<Component>>();
}

int SkeletonGraphic::Draw(Renderer& renderer, const Affine2D& skeletonToDrawSpace,
                          Color tint) const {
    // The canvas calls this directly, so the enabled check is made here; 0 means no quads were
    // drawn.
    if (!HasSkeletonData() || !isActiveAndEnabled()) return 0;
    return DrawSkeleton(renderer, skeleton(), skeletonToDrawSpace, tint);
}

void RegisterAnimTypes() {
    TypeRegistry& registry = TypeRegistry::Instance();
    registry.Register<SkeletonAnimation>("SkeletonAnimation");
    registry.Register<SkeletonGraphic>("SkeletonGraphic");
}

}  // namespace engine
