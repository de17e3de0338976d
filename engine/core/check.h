// Checks for broken programmer contracts: a call made without what it needs
// (no engine running, a system the engine was built without). A failed check
// logs an error naming the broken condition and how to fix it, then the
// caller returns its fallback (null, an empty handle, no effect). Release and
// debug builds answer the same way, so nothing dereferences null.
//
//   INKWAY_CHECK_OR_RETURN(engine != nullptr, nullptr,
//                          "build an engine::Engine before reaching its systems");
#pragma once

#include <string_view>

namespace engine::check {

/// Logs one failed contract ("<where>: <condition> failed; <fix>") under the
/// "contract" subsystem and counts it.
void Failed(std::string_view condition, std::string_view fix, std::string_view where);

/// Contract failures logged since the process started (for tests).
long FailureCount();

}  // namespace engine::check

#define INKWAY_CHECK_OR_RETURN(condition, fallback, fix)                   \
    do {                                                                   \
        if (!(condition)) [[unlikely]] {                                   \
            ::engine::check::Failed(#condition, fix, __PRETTY_FUNCTION__); \
            return fallback;                                               \
        }                                                                  \
    } while (false)
