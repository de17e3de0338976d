// Helpers for the render tests: a fixture that restores the global render
// state (screen size, sorting layers, resource roots, asset cache), a
// scratch resource folder for PNGs made on the fly, and geometry checks for
// triangle meshes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sorting_layers.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "tests/support/test_support.h"

namespace rendertest {

using engine::Color;
using engine::Color32;
using engine::Vec2;
using engine::Vec3;

/// Fresh engine (in the test's fresh context) and a scratch resource
/// root (first in the search order) that is removed afterwards.
class RenderTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        scratch_ = engine::testing::ScratchPath("render");
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_ / "Sprites");
        engine::ResourcePaths::PrependRoot(scratch_);
        engine::RenderSystem::Of(engine);
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(scratch_);
    }

    /// Writes Sprites/<name>.png of one colour into the scratch root.
    void WriteSolidPng(const std::string& name, int w, int h, Color32 color) {
        std::string error;
        ASSERT_TRUE(engine::SavePng(engine::Image::Filled(w, h, color),
                                    scratch_ / "Sprites" / (name + ".png"), error))
            << error;
    }
    /// Writes a text file under the scratch root (relative path with extension).
    void WriteFile(const std::string& relative, const std::string& text);

    std::filesystem::path scratch_;
};

/// Per-channel distance of two colours.
inline int ColorDistance(Color32 a, Color32 b) {
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

MATCHER_P2(NearColor, expected, tolerance, "") {
    const int d = ColorDistance(arg, expected);
    *result_listener << "rgba(" << int(arg.r) << ", " << int(arg.g) << ", " << int(arg.b) << ", "
                     << int(arg.a) << "), " << d << " from the expected";
    return d <= tolerance;
}

/// True if `p` lies inside (or on) some triangle of the mesh.
bool Covers(std::span<const engine::Vertex> vertices, std::span<const uint32_t> indices, Vec2 p);

/// Distance from `p` to the polyline through `points`.
float DistanceToPolyline(std::span<const Vec2> points, Vec2 p);

}  // namespace rendertest
