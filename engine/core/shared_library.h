// A shared library opened by its soname on first use, and the functions
// looked up in it. Libraries only some runs need (video, network, the sound
// device) are opened this way instead of linked, so that a start loads and
// binds only what every run uses.
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
public:
    /// Opens `soname` with every symbol bound now. It is never closed: its
    /// code may still run on threads it started. On failure the result is
    /// not open and `error` says "cannot load <soname>: <reason>".
    static SharedLibrary Open(const char* soname, std::string& error);

    bool isOpen() const { return handle_ != nullptr; }
    const char* soname() const { return soname_; }

    /// Points `function` at the library's function `name`; false, with
    /// `error` = "<soname> has no function <name>", when it has none.
    template <class Fn>
    bool Resolve(const char* name, Fn*& function, std::string& error) const {
        function = reinterpret_cast<Fn*>(Find(name));
        if (function) return true;
        error = std::string(soname_) + " has no function " + name;
        return false;
    }

private:
    void* Find(const char* name) const;

    const char* soname_ = "";
    void* handle_ = nullptr;
};

/// A table of functions filled from shared libraries once (a loader keeps
/// it in a function-local static), or why that failed.
template <class Table>
struct LoadedFunctions {
    Table table;
    std::string error;
    bool ok = false;

    /// The table, or null with `why` set to the reason it failed.
    const Table* Get(std::string& why) const {
        if (ok) return &table;
        why = error;
        return nullptr;
    }
};

}  // namespace engine
