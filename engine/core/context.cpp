#include "engine/core/context.h"

#include "engine/core/check.h"

namespace engine {
namespace {

Context* g_current = nullptr;
uint64_t g_lastSerial = 0;

Context* MakeStandIn() {
    // Built on purpose so code without a context keeps working; never
    // destroyed, since state may still be reached while statics go away.
    check::Failed("Context::CurrentOrNull() != nullptr",
                  "build an engine::Context in main() (or the test) before using engine state",
                  "engine::Context::Current");
    return new Context();
}

}  // namespace

Context::Context() : previous_(g_current), serial_(++g_lastSerial) { g_current = this; }

Context::~Context() {
    serial_ = 0;  // look-ups no longer trust where they last found their state
    // Later state may refer to earlier state (a cached asset to its type):
    // destroy in reverse order of creation. A destructor may still reach
    // this context, so slots leave the list one at a time.
    while (!slots_.empty()) {
        Slot s = slots_.back();
        slots_.pop_back();
        s.destroy(s.object);
    }
    if (g_current == this) g_current = previous_;
}

Context* Context::CurrentOrNull() { return g_current; }

Context& Context::Current() {
    if (g_current) return *g_current;
    static Context* standIn = MakeStandIn();
    return g_current ? *g_current : *standIn;
}

}  // namespace engine
