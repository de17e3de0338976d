// Drawing a posed skeleton: one textured quad per slot that shows an
// attachment, in slot order (back to front), tinted by the skeleton colour
// times the slot colour. Slots whose colour is fully transparent are skipped.
#pragma once

#include <cstddef>

#include "engine/core/math.h"

namespace engine {

class Renderer;
class Skeleton;
class Sprite;
struct AttachmentData;
struct QuadDraw;

/// The rectangle (left, bottom, right, top) in attachment space that
/// `attachment` covers with `sprite`: the sprite's own bounds around its
/// pivot, stretched to the attachment's width and height when it gives them.
void AttachmentBounds(const AttachmentData& attachment, const Sprite& sprite, float& left,
                      float& bottom, float& right, float& top);

/// The quad that draws slot `slot` of `skeleton` (after UpdateWorldTransform),
/// with `toDrawSpace` mapping skeleton space to draw coordinates and `tint`
/// multiplying its colour. False when the slot shows nothing (no attachment,
/// or transparent). Loads the attachment's sprite on first use. For drawers
/// that treat quads on their way, such as a clipping UI canvas.
bool SlotQuad(const Skeleton& skeleton, size_t slot, const Affine2D& toDrawSpace, Color tint,
              QuadDraw& out);

/// Draws every slot of `skeleton` through `renderer` (see SlotQuad). Only
/// between the renderer's BeginFrame and EndFrame. Returns the quads drawn.
int DrawSkeleton(Renderer& renderer, const Skeleton& skeleton, const Affine2D& toDrawSpace,
                 Color tint = Color::White());

}  // namespace engine
