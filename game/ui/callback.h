// The game's completion step: no arguments, no result. Every Callback
// argument may be empty, and is then skipped.
#pragma once

#include <functional>

using Callback = std::function<void()>;
