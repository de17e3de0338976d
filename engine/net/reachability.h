// Whether the device has any network connection: a network interface other
// than loopback that is up and running and has an IPv4 or IPv6 address.
// It says nothing about whether a given server answers.
#pragma once

#include <optional>

namespace engine::net {

/// True when some non-loopback interface is up with an address (or what
/// SetReachableOverride fixed for the current context).
bool IsNetworkReachable();

/// Fixes the answer of IsNetworkReachable for the current engine context
/// (tests of what a game does offline); nullopt asks the system again.
void SetReachableOverride(std::optional<bool> reachable);

}  // namespace engine::net
