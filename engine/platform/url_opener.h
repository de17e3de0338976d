// Opening web pages in the platform's browser.
//
// Only absolute http and https addresses are opened: the game opens the
// pages named in its own settings (store page, privacy policy), and nothing
// else should reach the system's URL handler (file:, javascript:, custom
// app schemes). Refusals and failures are logged under "platform".
//
// Without a video display (headless runs, tests) nothing is started: the
// address is logged instead. Tests may install a handler that receives
// every address that would be opened.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// True for an absolute "http://" or "https://" address (scheme in any case)
/// with a host, and without spaces or control characters. `reason` says why
/// not when it returns false.
bool IsOpenableUrl(std::string_view url, std::string& reason);

/// Opens `url` in the platform's browser when IsOpenableUrl accepts it.
/// Returns false when it was refused or the platform could not open it
/// (both logged). Headless, it logs the address and returns true.
bool OpenUrl(std::string_view url);

/// Receives the addresses OpenUrl accepts instead of the platform (tests);
/// an empty handler restores the platform.
void SetUrlOpenHandler(std::function<void(const std::string&)> handler);

}  // namespace engine
