// Canvas: the root of a UI tree, living in a camera's world plane.
//
// A canvas is a "camera canvas": its object sits at the camera's position
// (z 0) and is scaled so that its rectangle, in canvas units, fills the
// camera's view exactly. UI elements therefore have ordinary world
// positions, in the same space as level objects: a coin can fly from a
// level object to the coin counter with plain position tweens, and the
// world corners of a RectTransform are world points.
//
// The size in canvas units is the display size in pixels divided by the
// scale factor of the CanvasScaler on the same object (1 without one).
// The canvas follows its camera (the main camera unless one is set) and the
// display: a change of either is picked up at the start of the next frame
// and before it is drawn, and lays the tree out again. Nothing is recomputed
// while nothing changes.
//
// Canvases draw after the world, ordered by sortingOrder (then by the order
// they were enabled); within a canvas, elements draw in hierarchy order,
// depth first, parents under their children. A Canvas below another
// canvas's root is part of that canvas and has no effect of its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace engine {

class CanvasScaler;
class RectTransform;
class Transform;
template <typename T>
class ComponentType;

class Canvas final : public Component {
public:
    Canvas() = default;

    /// Template fields: sortingOrder, camera ({"ref": path} to a Camera, or null for the main
    /// camera).
    static void Reflect(ComponentType<Canvas>& type);

    /// Draw order among canvases; higher draws later (on top) and is hit first.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    /// The camera set for this canvas; empty means the main camera.
    const Ref<Camera>& camera() const { return camera_; }
    void SetCamera(Camera* camera);
    /// The camera the canvas follows now (camera(), else Camera::main()); may be null.
    Camera* viewCamera() const;

    /// Display pixels per canvas unit (the scaler's factor; 1 without a scaler).
    float scaleFactor() const { return view_.scaleFactor; }
    /// Size of the canvas rectangle in canvas units.
    Vec2 size() const;
    /// World units per canvas unit along x and y (equal unless the camera's aspect is overridden).
    Vec2 worldUnitsPerCanvasUnit() const { return view_.worldPerUnit; }

    /// A display point (pixels, origin top-left) as a world point of the
    /// canvas plane (z 0), through the canvas's camera.
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    /// A world point as a display point in pixels.
    Vec2 WorldToScreenPoint(Vec3 world) const;

    /// Fits the canvas to its camera and the display now if either changed
    /// (or MarkDirty was called); returns true when it had to.
    bool Refresh();
    /// Makes the next Refresh fit again (the scaler calls it when its settings change).
    void MarkDirty() { dirty_ = true; }
    /// True when no ancestor has a Canvas: this canvas draws and takes hits.
    bool isRootCanvas() const;
    /// Order in which canvases were enabled, the tie-break of sortingOrder.
    uint64_t enableIndex() const { return enableIndex_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // What the fit depends on; a fit runs when it differs from the last one.
    struct View {
        int pixelWidth = 0;
        int pixelHeight = 0;
        bool hasCamera = false;
        Vec2 cameraPosition{};
        float cameraRotation = 0.0f;
        float viewHeight = 0.0f;  // world units
        float viewWidth = 0.0f;
        float scaleFactor = 1.0f;
        Vec2 worldPerUnit{1.0f, 1.0f};
        bool operator==(const View&) const = default;
    };
    // What the view is made from, cheap to read: while it is unchanged (and
    // nothing marked the canvas dirty) Refresh returns without working the
    // view out. The parent is in it, so a re-parent or a move or scale of an
    // ancestor refits too.
    struct Inputs {
        const Camera* camera = nullptr;
        unsigned cameraTransformVersion = 0;
        float orthographicSize = 0.0f;
        float aspectOverride = 0.0f;
        ScreenPixels screen;
        const Transform* parent = nullptr;
        unsigned parentVersion = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs CurrentInputs(const Camera* camera) const;
    View CurrentView(const Camera* camera) const;
    void Apply(const View& view);

    int sortingOrder_ = 0;
    Ref<Camera> camera_;
    View view_;
    Inputs inputs_;
    // The camera of the last fit, held weakly: a new camera built where a
    // destroyed one was is not mistaken for it.
    Ref<Camera> fittedCamera_;
    bool fitted_ = false;
    bool dirty_ = true;
    bool warnedNoCamera_ = false;
    uint64_t enableIndex_ = 0;
};

/// Scales a canvas with the display: the scale factor blends the width and
/// height ratios of the display to the reference resolution on a log scale,
/// weighted by matchWidthOrHeight (0: match width, 1: match height).
class CanvasScaler final : public Component {
public:
    /// Default reference resolution (portrait 9:16).
    static constexpr Vec2 kDefaultReference{1080.0f, 1920.0f};

    CanvasScaler() = default;

    /// Template fields: referenceResolution (both sides above 0), matchWidthOrHeight (0..1).
    static void Reflect(ComponentType<CanvasScaler>& type);

    /// The display size, in canvas units, the layout is authored for.
    Vec2 referenceResolution() const { return referenceResolution_; }
    /// Sides not above 0 are refused with a warning.
    void SetReferenceResolution(Vec2 resolution);
    /// 0 matches the width, 1 the height; clamped to 0..1. Re-lays out the canvas.
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float weight);

    /// Display pixels per canvas unit for a display of `width` x `height` pixels.
    float ScaleFactorFor(int width, int height) const;
    /// 2 ^ lerp(log2(w / refW), log2(h / refH), match).
    static float ScaleFactor(Vec2 display, Vec2 reference, float match);

    /// Enabling or disabling the scaler changes the scale factor: the canvas refits.
    void OnEnable() override { NotifyCanvas(); }
    void OnDisable() override { NotifyCanvas(); }

private:
    void NotifyCanvas();

    Vec2 referenceResolution_ = kDefaultReference;
    float match_ = 0.0f;
};

/// Alpha and input switches for a whole subtree: its alpha multiplies the
/// alpha of every graphic below it (with other groups above it, unless
/// ignoreParentGroups), `interactable` false makes the buttons below it
/// ignore clicks, and `blocksRaycasts` false lets the pointer pass through
/// every element below it. A disabled group has no effect.
class CanvasGroup final : public Component {
public:
    CanvasGroup() = default;

    /// Template fields: alpha, interactable, blocksRaycasts, ignoreParentGroups.
    static void Reflect(ComponentType<CanvasGroup>& type);

    float alpha() const { return alpha_; }
    /// Clamped to 0..1.
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    /// Groups above this one do not apply to its subtree.
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool ignore);
    /// Increases whenever any group's effect on interaction may have changed
    /// (interactable, ignoreParentGroups, enabled); buttons re-check their
    /// tint only then.
    static unsigned interactionVersion();

    /// True unless an enabled group on `object` or above it (up to the first
    /// that ignores its parents) is not interactable.
    static bool AllowsInteraction(const GameObject& object);
    /// The enabled group on `object`, if any (found through its RectTransform when it has one).
    static CanvasGroup* On(const GameObject& object);

    void OnEnable() override;
    void OnDisable() override;

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
