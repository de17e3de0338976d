// Libraries opened on first use: a missing library or function is an error
// that names it, never a crash at the first call.
#include "engine/core/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SharedLibraryTest, FindsAFunctionOfAnOpenLibrary) {
    std::string error;
    const engine::SharedLibrary libc = engine::SharedLibrary::Open("libc.so.6", error);
    ASSERT_TRUE(libc.isOpen()) << error;
    // The pointer's type tells Resolve the signature to use; the name alone carries no type, so
    // the two must agree.
    size_t (*length)(const char*) = nullptr;
    ASSERT_TRUE(libc.Resolve("strlen", length, error)) << error;
    EXPECT_EQ(length("inkway"), 6u);
}

TEST(SharedLibraryTest, AMissingLibraryOrFunctionIsNamedInTheError) {
    std::string error;
    const engine::SharedLibrary missing =
        engine::SharedLibrary::Open("libinkway-no-such-library.so.9", error);
    EXPECT_FALSE(missing.isOpen());
    // Searching backwards from position 0 can only match at the very start. The text after the
    // colon is left open, and is printed if the check fails.
    EXPECT_EQ(error.rfind("cannot load libinkway-no-such-library.so.9: ", 0), 0u) << error;

    void (*function)() = nullptr;
    // A library that failed to open still knows its name, so resolving from it fails with a
    // message and calls nothing.
    EXPECT_FALSE(missing.Resolve("anything", function, error));
    EXPECT_EQ(error, "libinkway-no-such-library.so.9 has no function anything");

    const engine::SharedLibrary libc = engine::SharedLibrary::Open("libc.so.6", error);
    ASSERT_TRUE(libc.isOpen()) << error;
    EXPECT_FALSE(libc.Resolve("inkway_no_such_function", function, error));
    // Neither failed Resolve has written to the pointer.
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(error, "libc.so.6 has no function inkway_no_such_function");
}

}  // namespace
