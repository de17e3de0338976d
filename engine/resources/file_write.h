// Writing a whole file so that it is never seen half written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Replaces the contents of `file` with `text`: writes a temporary file of
/// its own beside it (a new name, made with exclusive create, so nothing
/// already there, a planted link say, is ever written through), flushes it
/// to the disk and renames it over `file`, so a reader, or the next run
/// after a kill, finds either the old text or the new one. An existing
/// `file` keeps its permissions.
///
/// Only a regular file (or a name that is free) is replaced: a device, a
/// folder, a link or a pipe at `file` is refused and left as it is.
///
/// On failure returns false, sets `error` ("cannot write <file>: <reason>"
/// or "cannot replace <file>: <reason>"), removes the temporary file and
/// leaves `file` as it was.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view text,
                         std::string& error);

/// Empty when `file` is free or a regular file, so ReplaceFileContents may
/// write it; otherwise why it would be refused ("/dev/full is a character
/// device, not a regular file"). For checking a destination before a long run.
std::string WhyNotReplaceable(const std::filesystem::path& file);

/// True when `a` and `b` name the same existing file (through links, "./",
/// hard links or another spelling); false when either does not exist.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace engine
