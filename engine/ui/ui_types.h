// Registration of the UI components with the component registry, and the
// helper that makes a UI object in code.
#pragma once

#include <string>

namespace engine {

class GameObject;
class Scene;
class Transform;

/// Registers RectTransform, Canvas, CanvasScaler, CanvasGroup, Image (the
/// UiImage class), Text, Button and RectMask with TypeRegistry, with their fields.
/// Call once at start-up; repeated calls do nothing more.
void RegisterUiTypes();

/// Creates an object with a RectTransform under `parent` (a canvas or
/// another element), active, laid out against its parent at once.
GameObject* CreateUiObject(Scene& scene, std::string name, Transform* parent);

}  // namespace engine
