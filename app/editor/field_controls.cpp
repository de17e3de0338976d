/*
 * Draws one ImGui control per call, chosen by the field's type, and reports a value only when an
 * edit is finished. Each control shows a draft, which is refreshed from the field's value on every
 * call unless its key is the active one, so half-typed input survives while the other controls
 * follow the level. Checkboxes and enum lists commit on the click, the others when ImGui reports
 * the end of an edit.
 */
#include "app/editor/field_controls.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

namespace {

// Clamping comes before scaling so that each channel fits two hex digits; 0.5 gives 127.5, which
// rounds to 128 and is written as 80.
std::string ColourText(const float c[4]) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
}

void ReadColour(const nlohmann::json& v, float out[4]) {
    // Opaque white stays for whatever v does not give. "#FF8000" has seven characters, so the loop
    // reads three pairs, stops before the fourth (which needs nine) and leaves alpha at 1.
    out[0] = out[1] = out[2] = out[3] = 1.0f;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s.size() >= 7 && s[0] == '#')
            for (size_t i = 0; i < 4 && 1 + i * 2 + 2 <= s.size(); ++i)
                out[i] = static_cast<float>(std::stoi(s.substr(1 + i * 2, 2), nullptr, 16)) / 255;
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size() && i < 4; ++i)
            if (v[i].is_number()) out[i] = v[i].get<float>();
    }
}

}  // namespace

bool FieldControls::Edit(const std::string& key, const InspectorField& field, nlohmann::json& out,
                         std::string& problem) {
    using engine::FieldKind;
    const nlohmann::json current = field.value ? *field.value : StartingValue(field.type);
    nlohmann::json& draft = drafts_[key];
    // The draft of the active key must not be refreshed: the level still has the old value until
    // the commit, so what is being typed would be lost.
    if (activeKey_ != key) draft = current;
    // ImGui shows only the text before ## but makes the control's id from the whole label, so
    // fields of the same name under different keys stay separate controls.
    const std::string label = fmt::format("{}##{}", field.name, key);
    bool committed = false;
    // A field the level does not set shows a starting value, dimmed: the
    // component's own default applies until it is set.
    const bool dim = !field.value && activeKey_ != key;
    if (dim) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // Popping in a destructor keeps ImGui's style stack balanced on the early returns of the
    // default case too.
    struct Undim {
        bool on;
        ~Undim() {
            if (on) ImGui::PopStyleColor();
        }
    } undim{dim};
    switch (field.type.kind) {
        case FieldKind::Bool: {
            bool v = draft.is_boolean() && draft.get<bool>();
            if (ImGui::Checkbox(label.c_str(), &v)) {
                out = v;
                committed = true;
            }
            break;
        }
        case FieldKind::Enum: {
            const std::string now = draft.is_string() ? draft.get<std::string>() : "";
            if (ImGui::BeginCombo(label.c_str(), now.c_str())) {
                for (const std::string& name : field.type.enumNames)
                    if (ImGui::Selectable(name.c_str(), name == now)) {
                        out = name;
                        committed = true;
                    }
                ImGui::EndCombo();
            }
            break;
        }
        case FieldKind::Int: {
            // A draft that is not a number reads as 0. Typing changes only the draft; the commit
            // is at the end of the function.
            int v = draft.is_number() ? draft.get<int>() : 0;
            if (ImGui::InputInt(label.c_str(), &v)) draft = v;
            break;
        }
        case FieldKind::Float: {
            float v = draft.is_number() ? draft.get<float>() : 0.0f;
            if (ImGui::InputFloat(label.c_str(), &v, 0, 0, "%.3f")) draft = v;
            break;
        }
        case FieldKind::Vector2:
        case FieldKind::Vector3: {
            float v[3] = {0, 0, 0};
            for (size_t i = 0; i < 3 && draft.is_array() && i < draft.size(); ++i)
                if (draft[i].is_number()) v[i] = draft[i].get<float>();
            const bool three = field.type.kind == FieldKind::Vector3;
            if (three ? ImGui::InputFloat3(label.c_str(), v, "%.3f")
                      : ImGui::InputFloat2(label.c_str(), v, "%.3f"))
                draft = three ? nlohmann::json{v[0], v[1], v[2]} : nlohmann::json{v[0], v[1]};
            break;
        }
        case FieldKind::Color: {
            float c[4];
            ReadColour(draft, c);
            if (ImGui::ColorEdit4(label.c_str(), c)) draft = ColourText(c);
            break;
        }
        case FieldKind::String:
        case FieldKind::AssetReference: {
            std::string text = draft.is_string() ? draft.get<std::string>() : "";
            if (ImGui::InputText(label.c_str(), &text)) draft = text;
            break;
        }
        case FieldKind::ObjectReference:
        case FieldKind::ComponentReference: {
            // Only the path is edited: "Door" becomes {"ref": "Door"}, and an emptied text becomes
            // null instead of a reference without a path.
            std::string text = draft.is_object() ? draft.value("ref", std::string()) : "";
            if (ImGui::InputTextWithHint(label.c_str(), "Path/To/Object", &text))
                draft = text.empty() ? nlohmann::json() : nlohmann::json{{"ref", text}};
            break;
        }
        // Once typing starts, the draft is a JSON string holding the raw text, which may not parse
        // yet. The active key tells that text apart from a value that is itself a string, which is
        // shown dumped, with its quotes.
        default: {
            std::string text =
                draft.is_string() && activeKey_ == key ? draft.get<std::string>() : draft.dump();
            if (ImGui::InputTextMultiline(label.c_str(), &text, ImVec2(-1, 54))) draft = text;
            if (ImGui::IsItemDeactivatedAfterEdit()) {
                out = nlohmann::json::parse(
                    draft.is_string() ? draft.get<std::string>() : draft.dump(), nullptr, false);
                // Text that does not parse comes back as a discarded value, not an exception. The
                // caller then gets false and a message, and must not use out.
                if (out.is_discarded()) {
                    problem = field.name + ": not JSON";
                    return false;
                }
                return true;
            }
            if (ImGui::IsItemActive()) activeKey_ = key;
            return false;
        }
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s%s", engine::DescribeFieldType(field.type).c_str(),
                          field.value ? "" : " (not set: the default applies)");
    if (ImGui::IsItemActive()) {
        activeKey_ = key;
    } else if (activeKey_ == key) {
        activeKey_.clear();
    }
    // True only after a real edit, so clicking into an unset field and leaving it does not write
    // the starting value.
    if (!committed && ImGui::IsItemDeactivatedAfterEdit()) {
        out = draft;
        committed = true;
    }
    return committed;
}
