/*
 * Turns a JSON value into a Template: a tree of nodes holding header values, components and
 * unparsed field values, checked for shape, known keys and size limits before anything is built
 * from it. Template::Parse hands an empty template to a TemplateParser, which walks the input
 * twice: ParseNode fills the tree and the running totals, then CheckValues tests the field values
 * against the finished tree. A node that names another template gets it from the loadNested
 * callback, copies its root's header values and shares the rest through instanceOf. TemplateNode's
 * lookups follow that link, so a path can lead into nested content. The first problem stops the
 * walk and becomes the error.
 */
#include "engine/resources/template.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/core/layers.h"
#include "engine/resources/json_text.h"
#include "engine/resources/type_registry.h"

namespace engine {

using nlohmann::json;

// Follows instanceOf from root to root and returns the last template in the chain, or null for a
// plain node. If a node instances A, and A's root itself instances B, the result is B, because A's
// root is an instance and so has no components or children of its own.
const Template* TemplateNode::contentTemplate() const {
    const Template* t = nullptr;
    for (const TemplateNode* n = this; n->instanceOf; n = &n->instanceOf->root())
        t = n->instanceOf.get();
    return t;
}

// The node whose components and children apply here: the node itself when plain, else the root at
// the end of the instance chain. Header values such as name and position must still be read from
// the original node, since it may override them.
const TemplateNode& TemplateNode::content() const {
    const Template* t = contentTemplate();
    return t ? t->root() : *this;
}

// Walks down one name at a time, starting below this node. An empty path or "." gives the node
// itself, and empty parts are skipped, so "Arm//Hand" equals "Arm/Hand". Names match exactly, and
// among siblings with the same name the first wins. An object whose own name is empty or contains
// '/' cannot be reached, as no part ever equals it.
const TemplateNode* TemplateNode::Find(std::string_view path) const {
    const TemplateNode* node = this;
    if (path == ".") return node;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        // Going through content() lets a path continue inside an instance, whose own children list
        // is empty.
        const auto& children = node->content().children;
        auto it = std::find_if(children.begin(), children.end(),
                               [&](const TemplateNode& c) { return c.name == part; });
        if (it == children.end()) return nullptr;
        node = &*it;
    }
    return node;
}

namespace {

// Checks field values at Load: references are checked against the template's
// own objects; nothing is deferred because nothing is built.
class CheckContext final : public LoadContext {
public:
    explicit CheckContext(const TemplateNode& root) : root_(root) {}
    GameObject* ObjectAt(const std::string&) override { return nullptr; }
    void Defer(std::function<bool(std::string&)>) override {}
    // Looks the path up from the template's root. The answer is reliable only after the whole tree
    // is parsed; earlier, a reference to an object further down would be refused.
    bool CheckObjectPath(const std::string& path, std::string& error) override {
        if (root_.Find(path)) return true;
        error = detail::NoObjectError(path);
        return false;
    }
    using LoadContext::SetPath;

private:
    // Refers to the root inside the template being filled, so it sees nodes added after this
    // context was made.
    const TemplateNode& root_;
};

constexpr std::array kObjectKeys = {"name",      "tag",        "layer",    "active",
                                    "transform", "components", "children", "template"};
// The object keys without "components" and "children": an instance takes both from its template
// and can override just its header and transform.
constexpr std::array kInstanceKeys = {"name", "tag", "layer", "active", "transform", "template"};
constexpr std::array kTransformKeys = {"position", "rotation", "scale"};

template <size_t N>
bool IsOneOf(std::string_view key, const std::array<const char*, N>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

// Quotes and joins the keys for messages: the transform keys give "position", "rotation", "scale",
// each in its quotes.
template <size_t N>
std::string KeyList(const std::array<const char*, N>& keys) {
    std::string list;
    for (const char* k : keys) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", k);
    return list;
}

// "Levels/Level_3" gives "Level_3"; a path without a slash is returned whole.
std::string LastSegment(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Fills one Template from one JSON value and is used for a single run, as its totals and error are
// not reset. It keeps references to the template and the loader, so both must outlive it.
class TemplateParser {
public:
    TemplateParser(Template& out, const TemplateLoader& loadNested)
        : t_(out), loadNested_(loadNested), check_(out.root_) {}

    bool Run(const json& root, std::string& error) {
        bool ok = false;
        // Comes first because the parsing below recurses, and the value may not have come through
        // the text parser that limits depth.
        if (JsonDeeperThan(root, kMaxJsonDepth)) {
            Fail("", fmt::format("JSON nests deeper than {} levels", kMaxJsonDepth));
        } else if (!root.is_object()) {
            Fail("", ExpectedButGot("the template to be a JSON object", root));
        } else {
            // A default that ParseNode may replace: an instance root takes the nested root's name,
            // and a "name" key overrides either.
            t_.root_.name = LastSegment(t_.name_);
            // Values are checked once the whole tree is known, so references
            // may name objects further down the file.
            ok = ParseNode(root, "", 0, t_.root_) && CheckValues(t_.root_);
        }
        t_.objectCount_ = objects_;
        t_.componentCount_ = components_;
        t_.simulatedCount_ = simulated_;
        if (!ok) error = error_;
        return ok;
    }

private:
    // Returns false so that callers can fail in one statement. A pointer prefix inside the message
    // is merged into the location: "/2: expected a number" at "/transform/position" is reported at
    // "/transform/position/2".
    bool Fail(std::string_view pointer, std::string_view message) {
        error_ = LocatedError(t_.source_, pointer, message);
        return false;
    }

    // Components, and those of them the physics engine simulates, nested
    // templates included.
    bool CountComponents(const std::string& pointer, size_t count, size_t simulated) {
        components_ += count;
        simulated_ += simulated;
        if (components_ > kMaxTemplateComponents)
            return Fail(pointer, fmt::format("the template holds more than {} components",
                                             kMaxTemplateComponents));
        if (simulated_ > kMaxTemplateSimulated)
            return Fail(pointer, fmt::format("the template holds more than {} physics bodies, "
                                             "colliders and joints",
                                             kMaxTemplateSimulated));
        return true;
    }

    // Adds first and compares after, so exactly kMaxTemplateObjects objects still pass.
    bool CountObjects(const std::string& pointer, size_t count) {
        objects_ += count;
        if (objects_ <= kMaxTemplateObjects) return true;
        return Fail(pointer,
                    fmt::format("the template makes more than {} objects", kMaxTemplateObjects));
    }

    // Parses one object and, recursively, its children. `j` must already be known to be an object,
    // which Run checks for the root and the children loop for the rest. `node` arrives with its
    // default name set. The root has depth 0, and a depth equal to the limit is still accepted.
    bool ParseNode(const json& j, const std::string& pointer, int depth, TemplateNode& node) {
        node.pointer = pointer;
        if (depth > kMaxTemplateDepth)
            return Fail(pointer,
                        fmt::format("objects nest deeper than {} levels", kMaxTemplateDepth));
        auto instance = j.find("template");
        bool isInstance = instance != j.end();
        // Keys are checked before a nested template is loaded, so a misspelled key costs no load.
        // A key that is valid on plain objects but not on instances gets its own message.
        for (const auto& [key, value] : j.items()) {
            if (isInstance ? IsOneOf(key, kInstanceKeys) : IsOneOf(key, kObjectKeys)) continue;
            if (isInstance && IsOneOf(key, kObjectKeys))
                return Fail(
                    pointer + PointerSegment(key),
                    fmt::format("a template instance takes only {}", KeyList(kInstanceKeys)));
            return Fail(pointer + PointerSegment(key),
                        fmt::format("unknown key \"{}\" (allowed: {})", key, KeyList(kObjectKeys)));
        }
        // An instance is counted by its template's total, which already includes the root this
        // node stands for. A plain root with two plain children and one instance of a five-object
        // template makes 1 + 2 + 5 = 8 objects.
        if (isInstance) {
            if (!ParseInstance(*instance, pointer + "/template", node)) return false;
        } else if (!CountObjects(pointer, 1)) {
            return false;
        }
        // Must follow ParseInstance, which overwrites the header values; in the other order this
        // node's overrides would be lost.
        if (!ParseHeader(j, pointer, node)) return false;
        if (auto components = j.find("components"); components != j.end()) {
            std::string at = pointer + "/components";
            if (!components->is_array())
                return Fail(at, ExpectedButGot("an array of components", *components));
            if (components->size() > kMaxObjectComponents)
                return Fail(at, fmt::format("{} components on one object; the limit is {}",
                                            components->size(), kMaxObjectComponents));
            node.components.resize(components->size());
            for (size_t i = 0; i < components->size(); ++i) {
                const std::string componentAt = at + PointerSegment(i);
                // ParseComponent has to succeed first, because it sets the type that the count
                // then reads.
                if (!ParseComponent((*components)[i], componentAt, node.components[i]) ||
                    !CountComponents(componentAt, 1, node.components[i].type->simulated() ? 1 : 0))
                    return false;
            }
        }
        if (auto children = j.find("children"); children != j.end()) {
            std::string at = pointer + "/children";
            if (!children->is_array())
                return Fail(at, ExpectedButGot("an array of objects", *children));
            // Refused before anything is allocated for them.
            if (children->size() > kMaxTemplateObjects - objects_)
                return CountObjects(at, children->size());
            node.children.resize(children->size());
            for (size_t i = 0; i < children->size(); ++i) {
                const json& child = (*children)[i];
                std::string childAt = at + PointerSegment(i);
                if (!child.is_object()) return Fail(childAt, ExpectedButGot("an object", child));
                node.children[i].name = "GameObject";
                if (!ParseNode(child, childAt, depth + 1, node.children[i])) return false;
            }
        }
        return true;
    }

    // Loads the template named by `path` and makes `node` an instance of it. The loader is an
    // optional callback: without one, a file with a "template" key is refused.
    bool ParseInstance(const json& path, const std::string& pointer, TemplateNode& node) {
        if (!path.is_string()) return Fail(pointer, ExpectedButGot("a template path", path));
        if (!loadNested_) return Fail(pointer, "nested templates cannot be loaded here");
        std::string error;
        std::shared_ptr<const Template> nested = loadNested_(path.get<std::string>(), error);
        if (!nested)
            return Fail(pointer, fmt::format("cannot load template \"{}\": {}",
                                             path.get<std::string>(), error));
        // The nested totals already cover whatever that template instances in turn, so adding them
        // once counts the full expansion.
        if (!CountObjects(pointer, nested->objectCount()) ||
            !CountComponents(pointer, nested->componentCount(), nested->simulatedCount()))
            return false;
        // Start from the nested root's values; the keys of this node override them.
        const TemplateNode& root = nested->root();
        node.name = root.name;
        node.tag = root.tag;
        node.layer = root.layer;
        node.active = root.active;
        node.position = root.position;
        node.rotation = root.rotation;
        node.scale = root.scale;
        // Shares ownership, which keeps the nested tree alive for as long as this node refers to
        // it. Moved last because the copies above read from it.
        node.instanceOf = std::move(nested);
        return true;
    }

    // Applies the optional header keys. A missing key leaves the value the node already has,
    // either its default or the one copied from a nested root.
    bool ParseHeader(const json& j, const std::string& pointer, TemplateNode& node) {
        if (auto name = j.find("name"); name != j.end()) {
            if (!name->is_string())
                return Fail(pointer + "/name", ExpectedButGot("a string", *name));
            node.name = name->get<std::string>();
        }
        if (auto tag = j.find("tag"); tag != j.end()) {
            if (!tag->is_string()) return Fail(pointer + "/tag", ExpectedButGot("a string", *tag));
            node.tag = tag->get<std::string>();
        }
        if (auto layer = j.find("layer");
            layer != j.end() && !ParseLayer(*layer, pointer + "/layer", node.layer))
            return false;
        if (auto active = j.find("active"); active != j.end()) {
            if (!active->is_boolean())
                return Fail(pointer + "/active", ExpectedButGot("true or false", *active));
            node.active = active->get<bool>();
        }
        if (auto transform = j.find("transform"); transform != j.end())
            return ParseTransform(*transform, pointer + "/transform", node);
        return true;
    }

    // Accepts a layer name or a number from 0 to Layers::kCount - 1, and writes `out` only on
    // success.
    bool ParseLayer(const json& v, const std::string& pointer, int& out) {
        if (v.is_string()) {
            int layer = Layers::NameToLayer(v.get_ref<const std::string&>());
            if (layer < 0) return Fail(pointer, fmt::format("unknown layer name {}", v.dump()));
            out = layer;
            return true;
        }
        int layer = 0;
        std::string error;
        // The parser's own message is dropped, since it could not mention that a name is accepted
        // too.
        if (!FieldTraits<int>::Parse(v, layer, check_, error))
            return Fail(pointer, ExpectedButGot("a layer number 0..31 or a layer name", v));
        if (layer < 0 || layer >= Layers::kCount)
            return Fail(pointer,
                        fmt::format("layer {} is outside 0..{}", layer, Layers::kCount - 1));
        out = layer;
        return true;
    }

    // Sets the parts of the transform that are given. On an instance, the parts left out keep the
    // nested root's values.
    bool ParseTransform(const json& j, const std::string& pointer, TemplateNode& node) {
        if (!j.is_object()) return Fail(pointer, ExpectedButGot("an object", j));
        std::string error;
        for (const auto& [key, value] : j.items()) {
            std::string at = pointer + PointerSegment(key);
            bool ok = true;
            if (key == "position") {
                ok = FieldTraits<Vec3>::Parse(value, node.position, check_, error);
                // GeometryProblem answers with an empty string for a usable vector, so its result
                // serves both as the test and as the message reported below.
                if (ok) error = GeometryProblem(node.position);
                ok = ok && error.empty();
            } else if (key == "rotation") {
                // A bare number sets z and leaves x and y as they are: over an inherited rotation
                // of (10, 0, 0), 45 gives (10, 0, 45).
                if (value.is_number())
                    ok = FieldTraits<float>::Parse(value, node.rotation.z, check_, error);
                else if (value.is_array())
                    ok = FieldTraits<Vec3>::Parse(value, node.rotation, check_, error);
                else
                    return Fail(at, ExpectedButGot("z degrees or [x, y, z] degrees", value));
            } else if (key == "scale") {
                ok = FieldTraits<Vec3>::Parse(value, node.scale, check_, error);
                if (ok) error = GeometryProblem(node.scale);
                ok = ok && error.empty();
            } else {
                return Fail(at, fmt::format("unknown key \"{}\" (allowed: {})", key,
                                            KeyList(kTransformKeys)));
            }
            if (!ok) return Fail(at, error);
        }
        return true;
    }

    // Resolves the type first, since the remaining keys can only be understood through its fields.
    // Values are stored unparsed and checked later by CheckValues.
    bool ParseComponent(const json& j, const std::string& pointer, TemplateComponent& out) {
        out.pointer = pointer;
        if (!j.is_object()) return Fail(pointer, ExpectedButGot("a component object", j));
        auto type = j.find("type");
        if (type == j.end()) return Fail(pointer, "a component needs a \"type\"");
        if (!type->is_string())
            return Fail(pointer + "/type", ExpectedButGot("a component type name", *type));
        out.type = TypeRegistry::Instance().Find(type->get_ref<const std::string&>());
        if (!out.type)
            return Fail(pointer + "/type",
                        fmt::format("unknown component type {} (is it registered?)", type->dump()));
        for (const auto& [key, value] : j.items()) {
            std::string at = pointer + PointerSegment(key);
            // "type" and "enabled" belong to the template format and are handled before the field
            // lookup, so a component field with either name could not be set from here.
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean()) return Fail(at, ExpectedButGot("true or false", value));
                out.enabled = value.get<bool>();
                continue;
            }
            const FieldInfo* field = out.type->FindField(key);
            if (!field)
                return Fail(at, fmt::format("{} has no field \"{}\" (fields: {})", out.type->name(),
                                            key, out.type->FieldList()));
            // FindField points into the type's fields() array, so the distance from its start is
            // the field's index.
            auto index = static_cast<size_t>(field - out.type->fields().data());
            out.fields.push_back(TemplateField{index, value, std::move(at)});
        }
        // JSON object keys arrive in alphabetical order; sorting restores the order of the type's
        // field list. With fields speed (0) and angle (1), the keys arrive as 1, 0 and end up as
        // 0, 1.
        std::sort(out.fields.begin(), out.fields.end(),
                  [](const TemplateField& a, const TemplateField& b) {
                      return a.fieldIndex < b.fieldIndex;
                  });
        return true;
    }

    // Field values of this file's own objects; a nested template checked its own.
    bool CheckValues(const TemplateNode& node) {
        // An instance node has no components or children of its own, so this walk stops at it
        // without entering the nested template.
        for (const TemplateComponent& component : node.components) {
            for (const TemplateField& field : component.fields) {
                const FieldInfo& info = component.type->fields()[field.fieldIndex];
                if (!info.check) continue;
                // Tells the context which value is being checked, and must be set anew before each
                // check.
                check_.SetPath(field.pointer);
                std::string error;
                if (!info.check(field.value, check_, error)) return Fail(field.pointer, error);
            }
        }
        for (const TemplateNode& child : node.children)
            if (!CheckValues(child)) return false;
        return true;
    }

    Template& t_;
    const TemplateLoader& loadNested_;
    CheckContext check_;
    // Written at most once per run, because every failure ends the parse at once.
    std::string error_;
    // Running totals with nested templates included. Run copies them to the template, where a
    // template that instances this one reads them.
    size_t objects_ = 0;
    size_t components_ = 0;
    size_t simulated_ = 0;
};

// Returns the finished template, or null with `error` set. A template that fails partway is
// destroyed here and never reaches the caller.
std::shared_ptr<const Template> Template::Parse(const json& json, std::string name,
                                                std::string source,
                                                const TemplateLoader& loadNested,
                                                std::string& error) {
    std::shared_ptr<Template> t(new Template());
    // Name and source must be in place before Run, which derives the root's default name from one
    // and starts error messages with the other.
    t->name_ = std::move(name);
    t->source_ = std::move(source);
    TemplateParser parser(*t, loadNested);
    if (!parser.Run(json, error)) return nullptr;
    return t;
}

}  // namespace engine
