// Lets template fields of type Ease be written by name ("OutBack").
// Include it where component types with an Ease field are reflected.
#pragma once

#include "engine/resources/field_traits.h"
#include "engine/tween/ease.h"

namespace engine {

template <>
struct EnumNames<Ease> {
    static const std::vector<std::pair<const char*, Ease>>& Table() { return EaseNames(); }
};

}  // namespace engine
