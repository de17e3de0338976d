/*
 * Binds the UI component classes to the names TypeRegistry knows them by, and builds UI objects in
 * code through the scene.
 */
#include "engine/ui/ui_types.h"

#include "engine/core/scene.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/page_scroll.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_line.h"

namespace engine {

void RegisterUiTypes() {
    TypeRegistry& registry = TypeRegistry::Instance();
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasScaler>("CanvasScaler");
    registry.Register<CanvasGroup>("CanvasGroup");
    // The registered name need not match the class: UiImage goes by "Image", so renaming the class
    // leaves the name intact while changing this string does not.
    registry.Register<UiImage>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<RectMask>("RectMask");
    registry.Register<ScrollCellView>("ScrollCellView");
    registry.Register<RecyclingScrollList>("RecyclingScrollList");
    registry.Register<PageIndicator>("PageIndicator");
    registry.Register<PageScroll>("PageScroll");
    registry.Register<UiLine>("UiLine");
}

// RectTransform::Of is called for its effect on the new object, and its result is dropped. The
// scene creates the object under its parent first.
GameObject* CreateUiObject(Scene& scene, std::string name, Transform* parent) {
    GameObject* object = scene.CreateObject(std::move(name), parent);
    RectTransform::Of(*object);
    return object;
}

}  // namespace engine
