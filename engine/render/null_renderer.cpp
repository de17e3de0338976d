/*
 * Settles the reported output size once, at construction: each side that is not positive takes the
 * Screen's.
 */
#include "engine/render/null_renderer.h"

#include "engine/render/camera.h"

namespace engine {

NullRenderer::NullRenderer(int width, int height)
    : width_(width > 0 ? width : Screen::width()),
      height_(height > 0 ? height : Screen::height()) {}

}  // namespace engine
