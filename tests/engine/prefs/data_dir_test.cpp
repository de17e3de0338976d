/*
 * Checks how the default data directory follows from the environment: an absolute XDG_DATA_HOME
 * wins, otherwise .local/share under HOME is used, and without HOME the result depends on the
 * user's account. Each test sets the variables through ScopedEnv objects before asking for the
 * directory. Those variables belong to the whole process, so the objects put the old values back
 * when they leave scope.
 */
#include "engine/prefs/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for one test and restores it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string before the variable changes, because setenv and unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly undoing a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive this object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataDirectoryTest, PrefersAnAbsoluteXdgDataHomeOverHome) {
    struct Case {
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset.
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/inkway"},
        {std::nullopt, "/home/player/.local/share/inkway"},
        {"", "/home/player/.local/share/inkway"},
        {"relative/xdg", "/home/player/.local/share/inkway"},
    };
    ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgDataHome.value_or("<unset>"));
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(engine::DefaultDataDirectory(), std::filesystem::path(c.expected));
    }
}

TEST(DefaultDataDirectoryTest, WithoutHomeUsesTheUsersAccount) {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    std::filesystem::path dir = engine::DefaultDataDirectory();
    // The account's home varies by machine; the shape does not.
    if (!dir.empty()) {
        EXPECT_TRUE(dir.is_absolute());
        EXPECT_EQ(dir.filename(), "inkway");
        EXPECT_EQ(dir.parent_path().filename(), "share");
    }
}

}  // namespace
