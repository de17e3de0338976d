// Position, rotation and scale of a GameObject, and its place in the
// hierarchy. Every GameObject has exactly one Transform, owned by value.
// Rotation is kept as Euler degrees; 2D code uses z only, and world
// matrices are 2D affine (x and y rotation are stored but not applied).
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    // --- Local values (relative to the parent) ---
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    /// Euler angles in degrees.
    Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e) {
        localEuler_ = e;
        Touch();
    }
    /// 2D rotation in degrees (the z Euler angle).
    float localRotation() const { return localEuler_.z; }
    void SetLocalRotation(float deg) {
        localEuler_.z = deg;
        Touch();
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }

    // --- World values ---
    Vec3 position() const;
    void SetPosition(Vec3 worldPosition);
    /// World 2D rotation in degrees (sum of z angles, mirrored by negative scale).
    float rotation() const;
    void SetRotation(float worldDeg);
    /// World scale as the product of local scales along the chain (x, y signs kept).
    Vec3 lossyScale() const;
    /// Local-to-world matrix (a copy: the kept one changes with the transform).
    Affine2D localToWorld() const { return world(); }
    /// The matrix of the local values alone (relative to the parent).
    const Affine2D& localMatrix() const;
    Affine2D worldToLocal() const { return localToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const { return localToWorld().TransformPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return worldToLocal().TransformPoint(world); }
    /// The local +x axis in world space, normalised.
    Vec2 right() const { return localToWorld().TransformVector({1, 0}).Normalized(); }
    Vec2 up() const { return localToWorld().TransformVector({0, 1}).Normalized(); }

    // --- Hierarchy ---
    Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world position, rotation and
    /// scale are kept (as far as a 2D affine allows), otherwise the local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Finds a descendant by a path of names separated by '/', e.g. "Body/Head".
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* root();

    /// The sum of the change counts of this transform and its ancestors: it
    /// moves whenever one of them changes, so systems (physics, rendering)
    /// notice moves without callbacks, and the difference between a
    /// descendant's version and an ancestor's counts the changes in between.
    unsigned version() const {
        if (!(cached_ & kWorldCached)) RefreshWorld();
        return worldVersion_;
    }

private:
    friend class GameObject;
    friend class Scene;
    void Touch() {
        ++localVersion_;
        ForgetWorld();
    }
    // Drops the world values cached here and below. A node without a cache
    // has none below it either (a cache is only made after its parent's), so
    // the walk stops there and repeated changes cost little.
    void ForgetWorld() {
        if (cached_ == 0) return;
        cached_ = 0;
        for (Transform* child : children_) child->ForgetWorld();
    }
    void RefreshWorld() const;
    const Affine2D& world() const {
        if (!(cached_ & kWorldCached)) RefreshWorld();
        return world_;
    }
    void DetachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    unsigned localVersion_ = 0;
    // localMatrix() as of localVersion_ == localMatrixVersion_: the sine and
    // cosine are worked out once per change, not on every world query.
    mutable Affine2D localMatrix_{};
    mutable unsigned localMatrixVersion_ = ~0u;
    // World values as of the last read since a change here or above.
    // kWorldCached covers world_ and worldVersion_; the rotation and scale
    // are only kept alongside a cached matrix.
    enum : unsigned char { kWorldCached = 1, kRotationCached = 2, kScaleCached = 4 };
    mutable unsigned char cached_ = 0;
    mutable unsigned worldVersion_ = 0;
    mutable float worldRotation_ = 0.0f;
    mutable Affine2D world_{};
    mutable Vec3 worldScale_{1, 1, 1};
};

}  // namespace engine
