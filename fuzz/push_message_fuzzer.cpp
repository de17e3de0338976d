// Push messages as a hostile server answers a poll: the input is the body.
// It is read or refused with a message; every message read has text fields
// no longer than the answer, and only an integer id.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/push_messaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::vector<PushMessage> messages;
    std::string error;
    if (!PushMessaging::ParseMessages(body, messages, error)) {
        if (error.empty() || !messages.empty()) __builtin_trap();
        return 0;
    }
    if (messages.size() > size) __builtin_trap();
    for (const PushMessage& m : messages) {
        for (const std::string* text : {&m.title, &m.body, &m.channelId, &m.from, &m.link})
            if (text->size() > size) __builtin_trap();
        for (const auto& [key, value] : m.data)
            if (key.size() + value.size() > size) __builtin_trap();
    }
    return 0;
}
