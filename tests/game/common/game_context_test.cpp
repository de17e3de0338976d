// The game's signals and scene singletons belong to the engine context they
// were reached in: a second engine inside its own context shares none of
// them with the first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/events/game_events.h"
#include "game/ui/ui_controller.h"

namespace {

// Checks that a signal or singleton reached by one global name resolves to the engine context that
// is current. Each test works in an outer context, builds a second engine with its own context in
// a nested scope, and looks again once that scope has ended. Contexts nest, so the inner one must
// be gone before the outer one's signals and singletons are seen again.
struct EngineInContext {
    engine::Context context;  // made first, gone last
    engine::Engine engine;
};

TEST(GameContextTest, AnEngineInItsOwnContextSeesOnlyItsOwnSignals) {
    std::vector<int> first, second;
    engine::ScopedConnection outer = game_events::coinsChanged.Connect(
        [&](const game_events::CounterChanged& e) { first.push_back(e.total); });
    {
        auto other = std::make_unique<EngineInContext>();
        // Declared after other, so it disconnects before the context it is connected in goes away.
        engine::ScopedConnection inner = game_events::coinsChanged.Connect(
            [&](const game_events::CounterChanged& e) { second.push_back(e.total); });
        game_events::coinsChanged.Emit({7, 7});
        EXPECT_TRUE(first.empty()) << "the first context's observer heard the second engine";
        EXPECT_EQ(second, std::vector<int>{7});
    }
    game_events::coinsChanged.Emit({3, 3});
    // Only the 3 arrived: the 7 sent inside the scope was neither delivered here nor kept for
    // later.
    EXPECT_EQ(first, std::vector<int>{3});
    EXPECT_EQ(second, std::vector<int>{7});
}

TEST(GameContextTest, EachContextHasItsOwnSceneSingletons) {
    engine::Engine engine;
    auto* mine = engine.scene().CreateObject("UIController")->AddComponent<UIController>();
    ASSERT_EQ(UIController::instance.get(), mine);
    {
        auto other = std::make_unique<EngineInContext>();
        EXPECT_FALSE(UIController::instance) << "the second engine sees the first one's";
        auto* theirs =
            other->engine.scene().CreateObject("UIController")->AddComponent<UIController>();
        EXPECT_EQ(UIController::instance.get(), theirs);
        // Empties the inner scene while its context is still current, so the controller goes
        // before the context that holds its instance.
        other->engine.scene().DestroyAll();
    }
    EXPECT_EQ(UIController::instance.get(), mine);
    engine.scene().DestroyAll();
}

}  // namespace
