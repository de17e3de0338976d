/*
 * Turns local position, rotation and scale into world values on demand, and keeps the results
 * until something changes. Matrix, rotation and scale reads walk up the parents and fill caches
 * here, and the matrix read fills the ancestors' caches too. The world setters convert the wanted
 * value into the parent's space and pass it to a local setter, which counts the change and drops
 * the caches here and below. Re-parenting reads the world values first, relinks the child lists,
 * then works out local values that fit the new parent.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <iterator>

#include "engine/core/game_object.h"

namespace engine {

const Affine2D& Transform::localMatrix() const {
    // The two counts start out different, so the first call builds the matrix. A change in a
    // parent does not force a rebuild.
    if (localMatrixVersion_ != localVersion_) {
        localMatrix_ =
            Affine2D::FromTRS(localPosition_, localEuler_.z, {localScale_.x, localScale_.y});
        localMatrixVersion_ = localVersion_;
    }
    return localMatrix_;
}

void Transform::RefreshWorld() const {
    if (parent_) {
        // The parent's world() must run first: it refreshes the parent's worldVersion_, read
        // directly below, and keeps the rule that a cached node has cached ancestors, which
        // ForgetWorld relies on.
        world_ = parent_->world() * localMatrix();
        worldVersion_ = parent_->worldVersion_ + localVersion_;
    } else {
        world_ = localMatrix();
        worldVersion_ = localVersion_;
    }
    cached_ = kWorldCached;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->world().TransformPoint(localPosition_);
}

void Transform::SetPosition(Vec3 worldPosition) {
    if (!parent_) {
        SetLocalPosition(worldPosition);
        return;
    }
    SetLocalPosition(parent_->worldToLocal().TransformPoint(worldPosition));
}

float Transform::rotation() const {
    if (cached_ & kRotationCached) return worldRotation_;
    float r = localEuler_.z;
    // A mirrored parent (odd number of negative scales) turns child rotation around.
    for (Transform* p = parent_; p; p = p->parent_) {
        float sign = (p->localScale_.x * p->localScale_.y < 0) ? -1.0f : 1.0f;
        // Works upwards because each mirror turns everything gathered below it. A child at 10
        // degrees under a parent at 30 with scale (-1, 1) gives 30 - 10 = 20.
        r = p->localEuler_.z + sign * r;
    }
    // Kept only beside the matrix, so that a change above reaches it.
    world();
    // Stored after world(), since RefreshWorld overwrites cached_ and would clear the rotation
    // bit.
    worldRotation_ = r;
    cached_ |= kRotationCached;
    return r;
}

void Transform::SetRotation(float worldDeg) {
    float parentRot = parent_ ? parent_->rotation() : 0.0f;
    float sign = 1.0f;
    for (Transform* p = parent_; p; p = p->parent_)
        if (p->localScale_.x * p->localScale_.y < 0) sign = -sign;
    // Undoes rotation(): for a world angle of 20 under that mirrored parent at 30, -1 * (20 - 30)
    // gives back 10.
    SetLocalRotation(sign * (worldDeg - parentRot));
}

Vec3 Transform::lossyScale() const {
    if (cached_ & kScaleCached) return worldScale_;
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) {
        s.x *= p->localScale_.x;
        s.y *= p->localScale_.y;
        s.z *= p->localScale_.z;
    }
    world();
    worldScale_ = s;
    cached_ |= kScaleCached;
    return s;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    // Searched from the end: a destroyed tree releases its children last
    // first, so each one is found at once instead of after all the others
    // (tens of thousands of children took seconds).
    auto& siblings = parent_->children_;
    auto found = std::find(siblings.rbegin(), siblings.rend(), this);
    // The base() of a reverse iterator lies one past its element, so the step by next makes erase
    // hit this transform itself.
    if (found != siblings.rend()) siblings.erase(std::next(found).base());
    parent_ = nullptr;
    ForgetWorld();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Refuse cycles: a transform cannot become a child of its own descendant.
    assert(!(newParent && newParent->IsChildOf(this)) && "Transform::SetParent would make a cycle");
    // IsChildOf starts at the parent and so is false for the transform itself, hence the separate
    // test.
    if (newParent && (newParent == this || newParent->IsChildOf(this))) return;

    // Read while the old parent is still linked, because all three are computed through it.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = owner_->activeInHierarchy();

    DetachFromParent();
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    ForgetWorld();

    if (worldPositionStays) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // A zero parent scale cannot be divided out, so the world value is then taken as the local
        // one. Otherwise 6 under a parent of 2 becomes 3.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
    // Needed when the local values stay as they were: the world values still moved, and version()
    // has to show it.
    Touch();
    owner_->OnHierarchyActiveMaybeChanged(wasActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/Body//Head" finds the same as "Body/Head", and an empty
        // path returns this transform.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index counts the other siblings: moving A to 2 in A, B, C
    // gives B, C, A, and a larger index also puts it last.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

}  // namespace engine
