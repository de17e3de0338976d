// Static accessors of engine systems: the system of the current engine, or
// null with a logged contract failure when there is no engine or the engine
// was built without it. None of them adds a system.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Pairs each static accessor with the call that adds its system, so the same checks run over one
// table: with no engine, then with an engine that lacks the system and later gets it. A third test
// reaches the missing systems through components instead of calling the accessors itself. Both
// callbacks return const void* so that unrelated system types fit in one table and can be compared
// by address. The name goes into the expected error text, so it has to match the wording in the
// log.
struct Accessor {
    const char* name;
    std::function<const void*()> get;         // the static accessor
    std::function<const void*(Engine&)> add;  // adds the system where the engine is built
};

const Accessor kAccessors[] = {
    {"Input", [] { return static_cast<const void*>(Input::Get()); },
     [](Engine& e) { return static_cast<const void*>(&Input::Of(e)); }},
    {"RenderSystem", [] { return static_cast<const void*>(RenderSystem::Get()); },
     [](Engine& e) { return static_cast<const void*>(&RenderSystem::Of(e)); }},
    {"UiSystem", [] { return static_cast<const void*>(UiSystem::Get()); },
     [](Engine& e) { return static_cast<const void*>(&UiSystem::Of(e)); }},
    {"EventSystem", [] { return static_cast<const void*>(EventSystem::Get()); },
     [](Engine& e) { return static_cast<const void*>(&EventSystem::Of(e)); }},
    {"TweenManager", [] { return static_cast<const void*>(Tweens()); },
     [](Engine& e) { return static_cast<const void*>(&TweenManager::Of(e)); }},
};

TEST(SystemAccessTest, WithoutAnEngineEachAccessorSaysToBuildOne) {
    // An engine left alive by earlier code would send the accessors down their other failure path,
    // so the test stops here if there is one.
    ASSERT_EQ(Engine::Current(), nullptr);
    for (const Accessor& a : kAccessors) {
        SCOPED_TRACE(a.name);
        log::Capture capture;
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_TRUE(capture.ContainsFragment(
            log::Level::Error,
            std::string("build an engine::Engine before reaching its ") + a.name));
    }
    // Camera::main() is not a row of the table, so it is checked apart. The shorter fragment
    // leaves open which system the message names.
    log::Capture capture;
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(capture.ContainsFragment(log::Level::Error, "build an engine::Engine"));
}

TEST(SystemAccessTest, AnEngineWithoutTheSystemGetsNoneMadeOnFirstUse) {
    for (const Accessor& a : kAccessors) {
        SCOPED_TRACE(a.name);
        // A new engine for each row: it becomes the current one, and a system added for an earlier
        // row is gone with its engine.
        Engine engine;
        log::Capture capture;
        EXPECT_EQ(a.get(), nullptr);
        EXPECT_TRUE(capture.ContainsFragment(
            log::Level::Error, std::string("add the ") + a.name + " where the engine is built"));
        EXPECT_EQ(a.get(), nullptr);  // still none: the call made nothing
        // The same address from both calls shows that the accessor finds the system just added and
        // does not make a second one.
        const void* added = a.add(engine);
        EXPECT_EQ(a.get(), added);
    }
}

TEST(SystemAccessTest, AComponentWhoseSystemIsMissingDoesWithoutAndAddsNone) {
    Engine engine;
    // Declared before the components are added, so it catches errors logged while they are added
    // as well as those from the frame.
    log::Capture capture;
    GameObject* object = engine.scene().CreateObject("Canvas");
    object->AddComponent<Canvas>();
    object->AddComponent<Camera>();
    engine.Frame();
    for (const char* name : {"EventSystem", "UiSystem", "RenderSystem"})
        EXPECT_TRUE(capture.ContainsFragment(log::Level::Error,
                                             std::string("add the ") + name + " where the engine"))
            << name;
    EXPECT_EQ(engine.GetSystem<EventSystem>(), nullptr);
    EXPECT_EQ(engine.GetSystem<UiSystem>(), nullptr);
    EXPECT_EQ(engine.GetSystem<RenderSystem>(), nullptr);
}

}  // namespace
}  // namespace engine
