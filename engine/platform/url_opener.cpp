/*
 * Checks a web address and passes it to one of three ends: an installed handler, a log line when
 * SDL video is not running, or SDL itself. OpenUrl runs the check first, so the handler sees only
 * accepted addresses. The handler is kept in the current Context, so setting and opening must
 * happen under the same one.
 */
#include "engine/platform/url_opener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/context.h"
#include "engine/core/log.h"

namespace engine {

namespace {

struct OpenHandler {
    std::function<void(const std::string&)> handler;
};

std::function<void(const std::string&)>& Handler() {
    return Context::Current().Get<OpenHandler>().handler;
}

// `prefix` must be in lower case, since only `text` is lowered.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url, std::string& reason) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        reason = "only http and https addresses are opened";
        return false;
    }
    // Bytes from 0x80 up pass, so UTF-8 text in an address is accepted.
    const bool unsafeCharacter = std::any_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
    if (unsafeCharacter) {
        reason = "the address holds a space or a control character";
        return false;
    }
    const std::string_view rest = url.substr(schemeLength);
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
        reason = "the address has no host";
        return false;
    }
    return true;
}

bool OpenUrl(std::string_view url) {
    std::string reason;
    if (!IsOpenableUrl(url, reason)) {
        log::Warning("platform", "Refused to open \"{}\": {}", url, reason);
        return false;
    }
    // A string_view need not end in a null, which SDL's C interface needs.
    const std::string address(url);
    // Asked before the display check, so a handler also works headless.
    if (Handler()) {
        Handler()(address);
        return true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        log::Info("platform", "No display: would open {}", address);
        return true;
    }
    if (SDL_OpenURL(address.c_str()) != 0) {
        log::Error("platform", "Cannot open {}: {}", address, SDL_GetError());
        return false;
    }
    return true;
}

void SetUrlOpenHandler(std::function<void(const std::string&)> handler) {
    Handler() = std::move(handler);
}

}  // namespace engine
