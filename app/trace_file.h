// The --trace file: one JSON object per line. Writing never throws and
// never stops the game; the first write error is kept so the run can end
// with it instead of losing the trace silently.
#pragma once

#include <cstdio>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>

/// One event as a line of JSON text (no newline). Bytes that are not UTF-8
/// (a log message quoting a damaged file, say) become U+FFFD; never throws.
std::string TraceLine(const nlohmann::json& event);

class TraceFile {
public:
    TraceFile() = default;
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    /// Creates or truncates `path`; false with the reason in `error`.
    bool Open(const std::filesystem::path& path, std::string& error);
    /// Appends TraceLine(event) and a newline, flushed at once.
    void Write(const nlohmann::json& event);
    /// Closes the file; false when any write or the close failed, with the
    /// first failure in `error`.
    bool Close(std::string& error);
    bool isOpen() const { return file_ != nullptr; }

private:
    void Fail(const char* what);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::string error_;
};
