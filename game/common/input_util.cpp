/*
 * Asks the current event system; without one the answer is false.
 */
#include "game/common/input_util.h"

#include "engine/ui/event_system.h"

bool InputUtil::CheckTouchUI() {
    const engine::EventSystem* events = engine::EventSystem::Get();
    return events && events->IsPointerOverUI();
}
