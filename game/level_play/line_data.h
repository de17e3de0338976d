// LineData: the look of one line skin, a data asset referenced by the store.
#pragma once

#include <memory>

#include "engine/render/gradient.h"
#include "engine/resources/record_type.h"
#include "engine/resources/template.h"
#include "engine/resources/template_field.h"

/// The look of one line skin: the path colour and an optional pen-tip effect.
/// A data asset ("Lines/Line_3" reads resources/Lines/Line_3.json).
struct LineData {
    /// Colour along the drawn line.
    engine::Gradient colorGradient = engine::Gradient::Solid(engine::Color::White());
    /// Template of the pen-tip particle effect; null for none.
    std::shared_ptr<const engine::Template> particle;

    /// Record fields: colorGradient, particle (template path).
    static void Reflect(engine::RecordType<LineData>& t);
};

/// LineData files load as data assets ("Lines/Line_3" reads resources/Lines/Line_3.json).
template <>
struct engine::AssetLoader<LineData> : engine::JsonRecordLoader<LineData> {};
