// engine::Context owns engine state: each context starts from defaults, the
// innermost live one is current, and its state goes with it. The contract
// check returns its fallback and says what to fix.
#include "engine/core/context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::vector<std::string> g_destroyed;

struct FirstState {
    ~FirstState() { g_destroyed.push_back("first"); }
    int value = 1;
};
struct SecondState {
    ~SecondState() { g_destroyed.push_back("second"); }
};

TEST(ContextTest, NestedContextHasItsOwnStateAndTheOuterOneComesBack) {
    Context& outer = Context::Current();
    outer.Get<FirstState>().value = 7;
    ASSERT_TRUE(Layers::SetName(8, "Outer"));
    {
        Context inner;
        EXPECT_EQ(&Context::Current(), &inner);
        EXPECT_EQ(inner.Get<FirstState>().value, 1);
        EXPECT_EQ(Layers::LayerToName(8), "");
        EXPECT_EQ(Layers::NameToLayer("Water"), 4);  // defaults, not the outer names
        Layers::SetName(8, "Inner");
    }
    EXPECT_EQ(&Context::Current(), &outer);
    EXPECT_EQ(outer.Get<FirstState>().value, 7);
    EXPECT_EQ(Layers::LayerToName(8), "Outer");
}

TEST(ContextTest, StateIsDestroyedWithItsContextNewestFirst) {
    g_destroyed.clear();
    {
        Context context;
        context.Get<FirstState>();
        context.Get<SecondState>();
        context.Get<FirstState>();  // the same slot, not a new one
        EXPECT_TRUE(g_destroyed.empty());
    }
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"second", "first"}));
}

TEST(ContextTest, AContextBuiltWhereAGoneOneWasStartsFromDefaults) {
    // Built one after the other in the same place: the second may well have
    // the first one's address, and must not see its state.
    for (int round = 0; round < 3; ++round) {
        Context context;
        EXPECT_EQ(context.Get<FirstState>().value, 1) << "round " << round;
        context.Get<FirstState>().value = 40 + round;
        EXPECT_EQ(Context::Current().Get<FirstState>().value, 40 + round) << "round " << round;
    }
}

// Reads state that its context destroyed just before it (newer state goes first).
struct ReaderOfNewerState {
    ~ReaderOfNewerState() { seen = Context::Current().Get<FirstState>().value; }
    static inline int seen = 0;
};

TEST(ContextTest, StateReachedWhileItsContextIsTornDownIsMadeAfresh) {
    {
        Context context;
        context.Get<ReaderOfNewerState>();
        context.Get<FirstState>().value = 9;  // found again below from the same thread
        EXPECT_EQ(Context::Current().Get<FirstState>().value, 9);
    }
    // The reader ran after FirstState was gone: it got new default state, not the freed one.
    EXPECT_EQ(ReaderOfNewerState::seen, 1);
}

int Halve(int value) {
    INKWAY_CHECK_OR_RETURN(value % 2 == 0, -1, "pass an even number");
    return value / 2;
}

TEST(ContractCheckTest, FailureReturnsTheFallbackAndLogsWhatToFix) {
    log::Capture capture;
    const long before = check::FailureCount();
    EXPECT_EQ(Halve(8), 4);
    EXPECT_EQ(capture.Count(log::Level::Error), 0u);
    EXPECT_EQ(check::FailureCount(), before);

    EXPECT_EQ(Halve(3), -1);
    EXPECT_EQ(check::FailureCount(), before + 1);
    ASSERT_EQ(capture.entries().size(), 1u);
    const log::Entry& line = capture.entries().front();
    EXPECT_EQ(line.level, log::Level::Error);
    EXPECT_EQ(line.subsystem, "contract");
    EXPECT_NE(line.message.find("Halve"), std::string::npos) << line.message;
    EXPECT_NE(line.message.find("value % 2 == 0 failed; pass an even number"), std::string::npos)
        << line.message;
}

}  // namespace
}  // namespace engine
