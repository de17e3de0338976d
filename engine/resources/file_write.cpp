/*
 * Writes the text to a sibling temporary file, then renames that over the target; sharing a
 * directory keeps the rename from crossing filesystems in the usual case.
 */
#include "engine/resources/file_write.h"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

namespace engine {

bool ReplaceFileContents(const std::filesystem::path& file, std::string_view text,
                         std::string& error) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // Buffered bytes may fail only when flushed, so the stream is tested after flush, before
        // the old file is touched.
        if (!out) {
            error = fmt::format("cannot write {}", temp.string());
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = fmt::format("cannot replace {}: {}", file.string(), ec.message());
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace engine
