/*
 * Fails every path check, even for the root; otherwise Defer would silently drop the reference.
 */
#include "engine/resources/record_type.h"

namespace engine {

bool DataLoadContext::CheckObjectPath(const std::string& path, std::string& error) {
    error = "reference to \"" + path + "\": object references are only allowed in templates";
    return false;
}

}  // namespace engine
