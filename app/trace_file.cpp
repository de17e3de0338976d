/*
 * Writes events to a C stdio stream, one JSON line each, and remembers trouble instead of
 * interrupting the caller. Open resets the remembered error, Write and Close record failures
 * through Fail, and Close hands the result back.
 */
#include "app/trace_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

std::string TraceLine(const nlohmann::json& event) {
    try {
        return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        // Only an allocation failure is left; keep the line well-formed.
        return R"({"event":"trace_error"})";
    }
}

TraceFile::~TraceFile() {
    std::string ignored;
    Close(ignored);
}

bool TraceFile::Open(const std::filesystem::path& path, std::string& error) {
    std::string ignored;
    Close(ignored);
    path_ = path;
    error_.clear();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error =
            fmt::format("cannot write the trace file {}: {}", path.string(), std::strerror(errno));
        return false;
    }
    return true;
}

void TraceFile::Write(const nlohmann::json& event) {
    if (!file_) return;
    // The newline joins the text first, so a line goes out in one fwrite.
    const std::string line = TraceLine(event) + '\n';
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        Fail("write");
        // The stream's error flag is sticky; clearing it lets later events be tried afresh.
        std::clearerr(file_);
    }
}

bool TraceFile::Close(std::string& error) {
    if (file_) {
        if (std::fclose(file_) != 0) Fail("close");
        // After fclose the handle is invalid even on failure, so it is dropped either way.
        file_ = nullptr;
    }
    error = error_;
    return error_.empty();
}

void TraceFile::Fail(const char* what) {
    // Later failures leave the first message in place.
    if (error_.empty())
        error_ = fmt::format("cannot {} the trace file {}: {}", what, path_.string(),
                             std::strerror(errno));
}
