// Test entry point: every test runs inside a fresh engine::Context, so no
// registry, cache or setting leaks from one test into the next and no
// fixture has to put them back by hand.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/context.h"

namespace {

class FreshContextPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        context_ = std::make_unique<engine::Context>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { context_.reset(); }

private:
    std::unique_ptr<engine::Context> context_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshContextPerTest);
    return RUN_ALL_TESTS();
}
