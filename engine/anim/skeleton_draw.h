// Drawing a posed skeleton: one textured quad per slot that shows an
// attachment, in slot order (back to front), tinted by the skeleton colour
// times the slot colour. Slots whose colour is fully transparent are skipped.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Renderer;
class Skeleton;
struct AttachmentData;
class Sprite;

/// The rectangle (left, bottom, right, top) in attachment space that
/// `attachment` covers with `sprite`: the sprite's own bounds around its
/// pivot, stretched to the attachment's width and height when it gives them.
void AttachmentBounds(const AttachmentData& attachment, const Sprite& sprite, float& left, float& bottom,
                      float& right, float& top);

/// Draws `skeleton` (after UpdateWorldTransform) with `toDrawSpace` mapping
/// skeleton space to the renderer's draw coordinates. Only between the
/// renderer's BeginFrame and EndFrame. Returns the number of quads drawn.
int DrawSkeleton(Renderer& renderer, const Skeleton& skeleton, const Affine2D& toDrawSpace);

}  // namespace engine
