/*
 * Turns a posed skeleton into textured quads. DrawSkeleton walks the slots in order and asks
 * SlotQuad for each quad; SlotQuad picks the attachment and colour, gets the picture through
 * SpriteOf and sizes it with AttachmentBounds. Loaded sprites are kept in the shared SkeletonData,
 * so instances of one skeleton reuse them.
 */
#include "engine/anim/skeleton_draw.h"

#include "engine/anim/skeleton.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

const Sprite* SkeletonData::SpriteOf(int slot, int attachment) const {
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
    const SlotData& data = slots[slot];
    if (attachment < 0 || attachment >= static_cast<int>(data.attachments.size())) return nullptr;
    // The cache mirrors slots and attachments by index; new entries start null, which marks them
    // as not loaded yet.
    if (sprites_.size() != slots.size()) sprites_.resize(slots.size());
    auto& loaded = sprites_[slot];
    if (loaded.size() != data.attachments.size()) loaded.resize(data.attachments.size());
    // Sprite::Load never fails: a missing picture shows as a placeholder and is logged once.
    if (!loaded[attachment]) loaded[attachment] = Sprite::Load(data.attachments[attachment].sprite);
    return loaded[attachment].get();
}

void AttachmentBounds(const AttachmentData& attachment, const Sprite& sprite, float& left,
                      float& bottom, float& right, float& top) {
    sprite.LocalBounds(left, bottom, right, top);
    Vec2 size = sprite.size();
    float sx = 1.0f, sy = 1.0f;
    // A 2 by 1 sprite with bounds -1..1 and -0.5..0.5, given width 0.5 and height 0.1, gets
    // factors 0.25 and 0.1 and so covers -0.25..0.25 and -0.05..0.05. Testing width alone is
    // enough for parsed data, as the reader takes both sizes or neither.
    if (attachment.width > 0.0f && size.x > 0.0f && size.y > 0.0f) {
        sx = attachment.width / size.x;
        sy = attachment.height / size.y;
    } else if (attachment.pixelsPerUnit > 0.0f) {
        sx = sy = sprite.pixelsPerUnit() / attachment.pixelsPerUnit;
    }
    left *= sx;
    right *= sx;
    bottom *= sy;
    top *= sy;
}

bool SlotQuad(const Skeleton& skeleton, size_t slot, const Affine2D& toDrawSpace, Color tint,
              QuadDraw& out) {
    if (slot >= skeleton.slots().size()) return false;
    const Slot& s = skeleton.slots()[slot];
    const AttachmentData* attachment = skeleton.AttachmentOf(s);
    if (!attachment) return false;
    Color color = skeleton.DrawColor(s);
    color = {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    // Tested before SpriteOf, so a fully faded slot does not load its picture.
    if (color.a <= 0.0f) return false;
    const Sprite* sprite = skeleton.data().SpriteOf(static_cast<int>(slot), s.attachment);
    if (!sprite || !sprite->texture()) return false;
    const Bone& bone = skeleton.bones()[s.data->bone];
    out = QuadDraw{};
    out.texture = sprite->texture().get();
    // Applied right to left: attachment to bone, bone to skeleton, skeleton to draw space.
    out.transform = toDrawSpace * bone.world *
                    Affine2D::FromTRS({attachment->x, attachment->y, 0.0f}, attachment->rotation,
                                      {attachment->scaleX, attachment->scaleY});
    AttachmentBounds(*attachment, *sprite, out.left, out.bottom, out.right, out.top);
    out.uv = sprite->uv();
    out.color = color;
    return true;
}

int DrawSkeleton(Renderer& renderer, const Skeleton& skeleton, const Affine2D& toDrawSpace,
                 Color tint) {
    int drawn = 0;
    QuadDraw quad;
    for (size_t i = 0; i < skeleton.slots().size(); ++i) {
        if (!SlotQuad(skeleton, i, toDrawSpace, tint, quad)) continue;
        renderer.DrawQuad(quad);
        ++drawn;
    }
    return drawn;
}

}  // namespace engine
