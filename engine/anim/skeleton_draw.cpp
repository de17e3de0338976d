#include "engine/anim/skeleton_draw.h"

#include "engine/anim/skeleton.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

const Sprite* SkeletonData::SpriteOf(int slot, int attachment) const {
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
    const SlotData& data = slots[slot];
    if (attachment < 0 || attachment >= static_cast<int>(data.attachments.size())) return nullptr;
    if (sprites_.size() != slots.size()) sprites_.resize(slots.size());
    auto& loaded = sprites_[slot];
    if (loaded.size() != data.attachments.size()) loaded.resize(data.attachments.size());
    // Sprite::Load never fails: a missing picture shows as a placeholder and is logged once.
    if (!loaded[attachment]) loaded[attachment] = Sprite::Load(data.attachments[attachment].sprite);
    return loaded[attachment].get();
}

void AttachmentBounds(const AttachmentData& attachment, const Sprite& sprite, float& left, float& bottom,
                      float& right, float& top) {
    sprite.LocalBounds(left, bottom, right, top);
    Vec2 size = sprite.size();
    float sx = 1.0f, sy = 1.0f;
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

int DrawSkeleton(Renderer& renderer, const Skeleton& skeleton, const Affine2D& toDrawSpace) {
    const SkeletonData& data = skeleton.data();
    int drawn = 0;
    for (size_t i = 0; i < skeleton.slots().size(); ++i) {
        const Slot& slot = skeleton.slots()[i];
        const AttachmentData* attachment = skeleton.AttachmentOf(slot);
        if (!attachment) continue;
        Color color = skeleton.DrawColor(slot);
        if (color.a <= 0.0f) continue;
        const Sprite* sprite = data.SpriteOf(static_cast<int>(i), slot.attachment);
        if (!sprite || !sprite->texture()) continue;
        const Bone& bone = skeleton.bones()[slot.data->bone];
        QuadDraw quad;
        quad.texture = sprite->texture().get();
        quad.transform = toDrawSpace * bone.world *
                         Affine2D::FromTRS({attachment->x, attachment->y, 0.0f}, attachment->rotation,
                                           {attachment->scaleX, attachment->scaleY});
        AttachmentBounds(*attachment, *sprite, quad.left, quad.bottom, quad.right, quad.top);
        quad.uv = sprite->uv();
        quad.color = color;
        renderer.DrawQuad(quad);
        ++drawn;
    }
    return drawn;
}

}  // namespace engine
