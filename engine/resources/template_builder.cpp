/*
 * Turns a parsed template into live objects in three passes: create the whole tree with its
 * components, set every field, then run the steps that field setters deferred. Create queues
 * components in pending_, SetFields walks that queue, and setters reach deferred_ through their
 * Context. The root joins its parent and takes its own active state only after all three passes; a
 * failed pass destroys the tree. The queues are not cleared, so each Builder serves one Build.
 */
#include "engine/resources/template_builder.h"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/resources/json_text.h"
#include "engine/resources/template.h"
#include "engine/resources/type_registry.h"

namespace engine {
namespace {

class Builder {
public:
    explicit Builder(Scene& scene) : scene_(scene) {}

    GameObject* Build(const Template& t, Transform* parent, std::string& error) {
        // The root is made detached and inactive, so nothing in the tree can
        // wake before every field of the whole tree is set.
        Context& rootContext = contexts_.emplace_back(*this, t);
        GameObject* root = Create(t.root(), nullptr, rootContext);
        rootContext.root = Ref<GameObject>(root);
        Ref<GameObject> rootRef(root);
        if (!SetFields(error) || !ResolveDeferred(error)) {
            scene_.DestroyImmediate(rootRef.get());
            return nullptr;
        }
        if (parent) root->transform().SetParent(parent, /*worldPositionStays=*/false);
        root->SetActive(t.root().active);
        // A hook may have destroyed the new tree already.
        return rootRef.get();
    }

private:
    // References resolve relative to the root of the template that wrote
    // them, so a nested template keeps its own context.
    class Context final : public LoadContext {
    public:
        Context(Builder& builder, const Template& from) : source(from), builder_(builder) {}

        // Paths start at the template's root object, not at the object holding the component. A
        // "Blade" written in a nested template is looked up below that instance, whatever the
        // outer template contains.
        GameObject* ObjectAt(const std::string& path) override {
            GameObject* r = root.get();
            if (!r || path.empty() || path == ".") return r;
            Transform* t = r->transform().Find(path);
            return t ? t->gameObject() : nullptr;
        }
        void Defer(std::function<bool(std::string&)> fn) override {
            // The pointer is stored now because SetPath will have moved on to other fields by the
            // time the step runs.
            builder_.deferred_.push_back(Deferred{std::move(fn), this, path()});
        }
        using LoadContext::SetPath;

        Ref<GameObject> root;
        const Template& source;

    private:
        Builder& builder_;
    };

    struct PendingComponent {
        Ref<Component> component;
        const TemplateComponent* declared;
        Context* context;
    };
    struct Deferred {
        std::function<bool(std::string&)> fn;
        Context* context;
        std::string pointer;
    };

    GameObject* Create(const TemplateNode& node, Transform* parent, Context& context) {
        // A null parent marks the root, which starts inactive whatever node.active says; Build
        // applies that value at the end.
        GameObject* object = scene_.CreateObject(node.name, parent, parent ? node.active : false);
        object->SetTag(node.tag);
        object->SetLayer(node.layer);
        Transform& transform = object->transform();
        transform.SetLocalPosition(node.position);
        transform.SetLocalEulerAngles(node.rotation);
        transform.SetLocalScale(node.scale);

        Context* ctx = &context;
        // An instance keeps the name, tag, layer and transform of `node`, but its components and
        // children come from the nested template. They get a context rooted at this object, so
        // their references and error messages belong to the file that wrote them. If the outer
        // root is itself an instance, both contexts share one root object.
        if (const Template* nested = node.contentTemplate()) {
            ctx = &contexts_.emplace_back(*this, *nested);
            ctx->root = Ref<GameObject>(object);
        }
        const TemplateNode& content = node.content();
        for (const TemplateComponent& declared : content.components) {
            std::unique_ptr<Component> component = declared.type->Create();
            // Disabled before it is attached, so the object never holds it in the enabled state.
            if (!declared.enabled) component->SetEnabled(false);
            Component* attached = object->AddComponent(std::move(component));
            // The Ref lets SetFields notice a component destroyed in the meantime. `declared`
            // points into the template, which must outlive the build.
            pending_.push_back(PendingComponent{Ref<Component>(attached), &declared, ctx});
        }
        for (const TemplateNode& child : content.children) Create(child, &transform, *ctx);
        return object;
    }

    // Runs once the tree is complete, so a reference can name an object created after its owner: a
    // component on the root can find "Rig" although that child was made later.
    bool SetFields(std::string& error) {
        for (PendingComponent& p : pending_) {
            const std::string& source = p.context->source.source();
            Component* component = p.component.get();
            if (!component) {
                error = LocatedError(source, p.declared->pointer,
                                     "the component was destroyed while the template was built");
                return false;
            }
            for (const TemplateField& field : p.declared->fields) {
                const FieldInfo& info = p.declared->type->fields()[field.fieldIndex];
                // Must precede the setter, since a Defer made inside it records this path.
                p.context->SetPath(field.pointer);
                std::string fieldError;
                if (!info.set(*component, field.value, *p.context, fieldError)) {
                    error = LocatedError(source, field.pointer, fieldError);
                    return false;
                }
            }
        }
        return true;
    }

    bool ResolveDeferred(std::string& error) {
        // By index: a deferred step may defer another.
        for (size_t i = 0; i < deferred_.size(); ++i) {
            // Moved out before the call, because a step that defers another can reallocate
            // deferred_ and would relocate the function while it runs. The entry is indexed afresh
            // afterwards for the same reason.
            std::function<bool(std::string&)> fn = std::move(deferred_[i].fn);
            std::string deferredError;
            if (!fn(deferredError)) {
                error = LocatedError(deferred_[i].context->source.source(), deferred_[i].pointer,
                                     deferredError);
                return false;
            }
        }
        return true;
    }

    Scene& scene_;
    std::deque<Context> contexts_;  // stable addresses: deferred steps keep them
    std::vector<PendingComponent> pending_;
    std::vector<Deferred> deferred_;
};

}  // namespace

GameObject* BuildTemplate(const Template& t, Scene& scene, Transform* parent, std::string& error) {
    return Builder(scene).Build(t, parent, error);
}

}  // namespace engine
