// Writing a whole file so that it is never seen half written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Replaces the contents of `file` with `text`: writes "<file>.tmp" and
/// renames it over `file`, so a reader, or the next run after a kill, finds
/// either the old text or the new one. On failure returns false, sets
/// `error` ("cannot write <temp>" or "cannot replace <file>: <reason>"),
/// removes the temporary file and leaves `file` as it was.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view text,
                         std::string& error);

}  // namespace engine
