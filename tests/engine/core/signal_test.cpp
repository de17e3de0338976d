// Signals: connection order, connections ending from inside an emit or with
// their owner object, and handles that outlive the signal.
#include "engine/core/signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;

TEST(Signal, HandlersRunInConnectionOrderWithTheArguments) {
    Signal<int, const std::string&> signal;
    std::vector<std::string> calls;
    ScopedConnection a = signal.Connect(
        [&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    ScopedConnection b = signal.Connect(
        [&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    // The connections are held to the end of the test, so only the explicit Disconnect of b
    // changes who hears the second emit.
    ScopedConnection c = signal.Connect(
        [&](int n, const std::string& s) { calls.push_back("c" + std::to_string(n) + s); });
    signal.Emit(1, "x");
    b.Disconnect();
    signal.Emit(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "c1x", "a2y", "c2y"}));
    EXPECT_EQ(signal.connectionCount(), 2u);
}

TEST(Signal, ChangesMadeDuringAnEmit) {
    // Each case changes the connections from inside the second of three handlers.
    struct Case {
        const char* name;
        // What the handler at index 1 does: "self", "next", "prev", "connect".
        std::string action;
        // The handlers expected to run in the emit that makes the change, and in the one after it.
        // Number 3 is the handler that the "connect" case adds.
        std::vector<int> firstEmit, secondEmit;
    };
    const Case cases[] = {
        {"disconnects itself", "self", {0, 1, 2}, {0, 2}},
        {"disconnects a later handler: it does not run", "next", {0, 1}, {0, 1}},
        {"disconnects an earlier one", "prev", {0, 1, 2}, {1, 2}},
        {"connects a new one: it runs from the next emit", "connect", {0, 1, 2}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Signal<> signal;
        std::vector<int> ran;
        std::vector<ScopedConnection> held;
        // Given its full size up front, so the handlers can reach any of the three by index once
        // all are connected.
        std::vector<Connection> handles(3);
        for (int i = 0; i < 3; ++i) {
            handles[i] = signal.Connect([&, i] {
                ran.push_back(i);
                // Only the middle handler acts, which leaves one handler already run and one still
                // to run at the time of the change.
                if (i != 1) return;
                // The handler goes on after ending its own connection, and the lines below still
                // read its captures, so the callable has to stay alive until it returns.
                if (c.action == "self") handles[1].Disconnect();
                if (c.action == "next") handles[2].Disconnect();
                if (c.action == "prev") handles[0].Disconnect();
                // Grows the list while it is being walked, on every emit.
                if (c.action == "connect")
                    held.emplace_back(signal.Connect([&] { ran.push_back(3); }));
            });
            held.emplace_back(handles[i]);
        }
        signal.Emit();
        EXPECT_EQ(ran, c.firstEmit);
        ran.clear();
        signal.Emit();
        // In the "connect" case this emit adds one more handler, which again has to wait, so 3
        // appears once and not twice.
        EXPECT_EQ(ran, c.secondEmit);
    }
}

TEST(Signal, EmitFromInsideAHandlerRunsEveryHandlerAgain) {
    Signal<int> signal;
    std::vector<int> ran;
    // Declared ahead of the handlers because the second one captures it, but connected after them
    // so that it is last in the order.
    Connection inner;
    ScopedConnection a = signal.Connect([&](int depth) {
        ran.push_back(depth * 10);
        // The nested emit disconnects the last handler, so the outer emit skips it too.
        if (depth == 0) signal.Emit(1);
    });
    ScopedConnection b = signal.Connect([&](int depth) {
        ran.push_back(depth * 10 + 1);
        if (depth == 1) inner.Disconnect();
    });
    inner = signal.Connect([&](int depth) { ran.push_back(depth * 10 + 2); });
    signal.Emit(0);
    // The outer emit notes 0 and starts the nested one, which notes 10 and 11 and drops the last
    // handler before its turn. The outer emit then goes on with 1, and neither 2 nor 12 appears.
    EXPECT_EQ(ran, (std::vector<int>{0, 10, 11, 1}));
}

struct Listener : Component {
    int heard = 0;
};

TEST_F(EngineTest, AConnectionOwnedByAnObjectEndsWithIt) {
    Signal<> signal;
    auto* listener = Make("Listener")->AddComponent<Listener>();
    // The first argument ties the connection to the listener's life. The lambda holds a plain
    // pointer and has no check of its own, so it relies on the connection ending in time.
    Connection connection = signal.Connect(*listener, [listener] { ++listener->heard; });
    signal.Emit();
    EXPECT_EQ(listener->heard, 1);
    EXPECT_TRUE(connection.connected());

    scene().DestroyImmediate(listener->gameObject());
    EXPECT_FALSE(connection.connected());
    // The handler would touch the destroyed listener: it must not run.
    signal.Emit();
    EXPECT_EQ(signal.connectionCount(), 0u);
}

TEST(Signal, HandlesOutliveTheSignal) {
    Connection connection;
    // Optional, so that the test can choose to destroy the scoped connection after the signal has
    // gone.
    std::optional<ScopedConnection> scoped;
    {
        Signal<> signal;
        connection = signal.Connect([] {});
        scoped.emplace(signal.Connect([] {}));
        EXPECT_TRUE(connection.connected());
    }
    EXPECT_FALSE(connection.connected());
    // Disconnecting a connection that has already ended does nothing, so callers need not check
    // first.
    connection.Disconnect();
    scoped.reset();  // disconnects a connection whose signal is gone
}

TEST(Signal, ScopedConnectionEndsWithItsHolderAndMoves) {
    Signal<> signal;
    int heard = 0;
    ScopedConnection outer;
    {
        ScopedConnection inner = signal.Connect([&] { ++heard; });
        // The connection now belongs to outer, and the emptied inner must not end it when it
        // leaves the block.
        outer = std::move(inner);
    }
    signal.Emit();
    EXPECT_EQ(heard, 1);
    // Assigning an empty connection ends the one held until now, so the next emit leaves heard at
    // 1.
    outer = ScopedConnection{};
    signal.Emit();
    EXPECT_EQ(heard, 1);

    ConnectionList list;
    list += signal.Connect([&] { ++heard; });
    list += signal.Connect([&] { ++heard; });
    signal.Emit();
    // Both handlers in the list heard the emit, which takes the count from 1 to 3.
    EXPECT_EQ(heard, 3);
    list.DisconnectAll();
    signal.Emit();
    EXPECT_EQ(heard, 3);
}

}  // namespace
}  // namespace engine
