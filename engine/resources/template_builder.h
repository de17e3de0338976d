// Builds one instance of a template into a scene. Used by Resources, which
// documents the build order; call Resources::Instantiate instead.
#pragma once

#include <string>

namespace engine {

class GameObject;
class Scene;
class Template;
class Transform;

/// Builds `t` under `parent` (may be null) of `scene`. On failure nothing
/// woke, the scene holds no new object, `error` says why and null returns.
GameObject* BuildTemplate(const Template& t, Scene& scene, Transform* parent, std::string& error);

}  // namespace engine
