/*
 * Builds a scratch path from the prefix, process id and running test's names, without creating
 * anything on disk.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

namespace engine::testing {

std::filesystem::path ScratchPath(std::string_view prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "inkway_" + std::string(prefix) + "_" + std::to_string(::getpid());
    // Outside a running test info is null, and the name ends at the process id.
    if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
    // Parameterised names hold '/'.
    for (char& c : name)
        if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() / name;
}

}  // namespace engine::testing
