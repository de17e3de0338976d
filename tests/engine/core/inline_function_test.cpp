// InlineFunction: copies and moves keep each callable's own state, every
// callable is destroyed exactly once, whether it is kept in place or in a
// pooled block, and empty ones behave as std::function's do.
#include "engine/core/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace engine {
namespace {

using Function = InlineFunction<int(int)>;

// A callable that counts its calls in its own state and holds `alive` while it exists.
template <size_t Padding>
struct Counter {
    std::shared_ptr<int> alive;
    int calls = 0;
    std::array<char, Padding> padding{};
    int operator()(int x) { return x + ++calls; }
};
using SmallCounter = Counter<8>;
using LargeCounter = Counter<200>;
static_assert(Function::kFitsInside<SmallCounter>);
static_assert(!Function::kFitsInside<LargeCounter>);

template <typename C>
class InlineFunctionLifetime : public ::testing::Test {};
using Sizes = ::testing::Types<SmallCounter, LargeCounter>;
TYPED_TEST_SUITE(InlineFunctionLifetime, Sizes);

TYPED_TEST(InlineFunctionLifetime, CopiesCarryTheirOwnStateAndEveryCallableDiesOnce) {
    auto alive = std::make_shared<int>(0);
    {
        Function f = TypeParam{alive};
        EXPECT_EQ(f(10), 11);
        Function copy = f;
        EXPECT_EQ(alive.use_count(), 3);
        // The copy goes on from the state it copied; the original is not touched.
        EXPECT_EQ(copy(10), 12);
        EXPECT_EQ(copy(10), 13);
        EXPECT_EQ(f(10), 12);

        Function moved = std::move(f);
        EXPECT_FALSE(f);
        EXPECT_EQ(moved(0), 3);
        EXPECT_EQ(alive.use_count(), 3);

        copy = moved;  // the copy's old callable goes
        EXPECT_EQ(alive.use_count(), 3);
        moved = nullptr;
        EXPECT_EQ(alive.use_count(), 2);
        EXPECT_EQ(copy(0), 4);
    }
    EXPECT_EQ(alive.use_count(), 1);
}

TYPED_TEST(InlineFunctionLifetime, AssigningANewCallableReplacesTheOld) {
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    Function f = TypeParam{first};
    f = TypeParam{second};
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(second.use_count(), 2);
    EXPECT_EQ(f(1), 2);
}

TEST(InlineFunction, EmptySourcesGiveAnEmptyFunctionThatThrowsWhenCalled) {
    const std::function<int(int)> emptyStd;
    int (*nullPointer)(int) = nullptr;
    for (Function f : {Function(), Function(nullptr), Function(emptyStd), Function(nullPointer)}) {
        EXPECT_FALSE(f);
        EXPECT_TRUE(f == nullptr);
        EXPECT_THROW(f(1), std::bad_function_call);
    }
}

TEST(InlineFunction, WrapsFunctionPointersStdFunctionsAndReferenceArguments) {
    Function fromPointer = +[](int x) { return x * 2; };
    Function fromStd = std::function<int(int)>([](int x) { return x * 3; });
    EXPECT_EQ(fromPointer(4), 8);
    EXPECT_EQ(fromStd(4), 12);

    InlineFunction<void(std::string&)> append = [](std::string& s) { s += "!"; };
    std::string text = "hi";
    append(text);
    EXPECT_EQ(text, "hi!");
}

}  // namespace
}  // namespace engine
