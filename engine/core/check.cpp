/*
 * Counts failed contracts in one atomic total shared by all threads, and logs each as an error.
 */
#include "engine/core/check.h"

#include <atomic>

#include "engine/core/log.h"

namespace engine::check {
namespace {
std::atomic<long> g_failures{0};
}

void Failed(std::string_view condition, std::string_view fix, std::string_view where) {
    ++g_failures;
    log::Error("contract", "{}: {} failed; {}", where, condition, fix);
}

long FailureCount() { return g_failures.load(); }

}  // namespace engine::check
