// Lets template fields of type Ease be written by name ("OutBack").
// Header-only: include it where component types are reflected (it needs
// engine/resources, which engine_tween itself does not link).
#pragma once

#include "engine/resources/field_traits.h"
#include "engine/tween/ease.h"

namespace engine {

template <>
struct EnumNames<Ease> {
    static const std::vector<std::pair<const char*, Ease>>& Table() { return EaseNames(); }
};

}  // namespace engine
