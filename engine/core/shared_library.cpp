/*
 * Opens a library with dlopen and looks up its functions by name; a null handle marks a failed
 * open.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary SharedLibrary::Open(const char* soname, std::string& error) {
    SharedLibrary library;
    library.soname_ = soname;
    library.handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library.handle_) {
        // Read once and kept, because dlerror clears the error it returns.
        const char* why = dlerror();
        error = std::string("cannot load ") + soname + ": " + (why ? why : "unknown");
    }
    return library;
}

void* SharedLibrary::Find(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace engine
