/*
 * Answers whether the device has a usable network interface by walking the system's interface
 * list, unless the current engine context holds a fixed answer.
 */
#include "engine/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "engine/core/context.h"

namespace engine::net {

namespace {

struct ReachableOverride {
    std::optional<bool> value;
};

}  // namespace

bool IsNetworkReachable() {
    // The condition tests whether a value is set, not the value itself, so a fixed `false` is
    // returned too.
    if (const std::optional<bool> fixed = Context::Current().Get<ReachableOverride>().value)
        return *fixed;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
        // getifaddrs may list interfaces without an address.
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        reachable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
                    (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

void SetReachableOverride(std::optional<bool> reachable) {
    Context::Current().Get<ReachableOverride>().value = reachable;
}

}  // namespace engine::net
