/*
 * Asks the event system whether the pointer is over UI.
 */
#include "game/level_play/input_util.h"

#include "engine/ui/event_system.h"

bool InputUtil::CheckTouchUI() { return engine::EventSystem::Get().IsPointerOverUI(); }
