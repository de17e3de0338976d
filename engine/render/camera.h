// Camera: the orthographic view of the 2D stage, and Screen, the display
// size the game sees.
//
// The camera looks at its object's position (x, y); its z rotation turns
// the view. It shows orthographicSize world units above and below its
// centre and aspect() times that to each side.
//
// Coordinate spaces:
//   world     world units, y up
//   screen    pixels of the display, origin top-left, y down (as pointer input)
//   viewport  0..1, origin bottom-left, (1, 1) top-right
// The z of a converted point: ScreenToWorldPoint and ViewportToWorldPoint
// return the camera's z plus the given z (a depth in front of the camera);
// the reverse conversions return the point's z minus the camera's.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <typename T>
class ComponentType;
class Transform;

/// A display size in pixels.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenPixels&) const = default;
};

/// The display, in pixels. The platform layer sets it when the window opens
/// or resizes; headless runs keep the default 540 x 960 (9:16 portrait).
class Screen {
public:
    /// The size headless runs and tests see.
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    /// Display size in pixels.
    static int width();
    static int height();
    /// width / height.
    static float aspect();
    /// Width and height at once (one look-up of the display state).
    static ScreenPixels pixels();
    /// Sets the display size; sizes below 1 pixel are refused with a warning.
    static void SetSize(int width, int height);
    static void ResetToDefault() { SetSize(kDefaultWidth, kDefaultHeight); }
};

class Camera final : public Component {
public:
    /// A camera of orthographic size 5 on a sky-blue background.
    Camera() = default;

    std::string_view typeName() const override { return "Camera"; }
    /// Template fields: orthographicSize, backgroundColor.
    static void Reflect(ComponentType<Camera>& type);

    /// The first enabled camera tagged "MainCamera" in the current engine,
    /// else the first enabled camera, else null. Valid for the current call only.
    /// Without an engine: null, and a contract failure is logged.
    static Camera* main();

    /// Half the view height in world units (default 5). Values not above
    /// zero are refused with a warning.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float halfHeight);
    /// View width / height: the Screen's aspect unless set here.
    float aspect() const;
    void SetAspect(float aspect);
    /// The aspect set with SetAspect; 0 while the camera follows the Screen.
    float aspectOverride() const { return aspectOverride_; }
    /// Follows the Screen's aspect again.
    void ResetAspect() { aspectOverride_ = 0.0f; }
    /// Fills the display before the world is drawn.
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color color) { backgroundColor_ = color; }
    /// Display size in pixels (the Screen's).
    int pixelWidth() const;
    int pixelHeight() const;

    /// Screen pixels (origin top-left, y down) to world units.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Viewport (0..1, origin bottom-left) to world units.
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;

    /// Matrix from world units to the pixels of an output of the given size
    /// (what renderers take as their view).
    Affine2D WorldToPixels(float outputWidth, float outputHeight) const;
    /// Matrix from world units to viewport coordinates.
    Affine2D WorldToViewport() const;

    /// Joins and leaves the render system's cameras (Camera::main looks there).
    void OnEnable() override;
    void OnDisable() override;

private:
    // The world-to-viewport matrix and its inverse, with what they were made
    // from; made again when any of it changes (the game converts points
    // every frame, mostly with the camera standing still).
    struct ViewMatrices {
        bool valid = false;
        const Transform* parent = nullptr;
        unsigned transformVersion = 0;
        float orthographicSize = 0.0f;
        float aspect = 0.0f;
        float z = 0.0f;
        Affine2D toViewport{};
        Affine2D fromViewport{};
    };
    const ViewMatrices& View() const;
    Affine2D MakeWorldToViewport() const;

    mutable ViewMatrices view_;
    float orthographicSize_ = 5.0f;
    float aspectOverride_ = 0.0f;  // 0: follow the Screen
    Color backgroundColor_{0.53f, 0.81f, 0.92f, 1.0f};
};

}  // namespace engine
