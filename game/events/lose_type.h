// LoseType: the family of the character's lose animation; hazards carry one.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/resources/field_traits.h"

/// Which lose animations the character plays (templates write the name or the number).
enum class LoseType : int32_t { Normal = 0, Boom = 1, Electrocution = 2 };

template <>
struct engine::EnumNames<LoseType> {
    /// "Normal", "Boom", "Electrocution".
    static const std::vector<std::pair<const char*, LoseType>>& Table() {
        static const std::vector<std::pair<const char*, LoseType>> table{
            {"Normal", LoseType::Normal},
            {"Boom", LoseType::Boom},
            {"Electrocution", LoseType::Electrocution}};
        return table;
    }
};
