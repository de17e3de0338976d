// Dear ImGui controls for the values of reflected fields: a checkbox, a
// list of enum names, number, vector and colour fields, text for strings,
// asset paths and references, JSON text for lists, records and custom
// fields. What is being typed is kept until the control lets go, so one
// edit is one document change (one undo step).
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/editor/field_list.h"

class FieldControls {
public:
    /// Draws the control of `field` under the unique `key`; true with `out`
    /// when a new value was committed. A field the level does not set shows
    /// a dimmed starting value. `problem` gets what could not be read (JSON
    /// text that does not parse).
    bool Edit(const std::string& key, const InspectorField& field, nlohmann::json& out,
              std::string& problem);

private:
    std::map<std::string, nlohmann::json> drafts_;
    std::string activeKey_;
};
