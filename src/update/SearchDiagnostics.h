#pragma once
// A search answer that no page rule could read, kept for the maker:
// <data folder>/diagnostics/<yyyymmdd-HHMMSS>-search.txt, at most
// kMaxDiagnosticsFiles of them (the oldest go). What identifies the seller is
// stripped first: cookie values, Set-Cookie values and the request's query.
// Nothing is sent anywhere: the seller decides whether to send the file.
#include <filesystem>
#include <string>
#include <string_view>

namespace dp {

constexpr size_t kMaxDiagnosticsFiles = 20;

struct SearchAnswerRecord {
    std::string url;              // the request's address
    std::string requestHeaders;   // as sent, one "Name: value" a line
    int status = 0;               // the answer's status code
    std::string responseHeaders;  // status line and header lines
    std::string body;             // the answer's bytes, as received
};

// <data folder>/diagnostics.
std::filesystem::path DiagnosticsFolder(const std::filesystem::path& dataFolder);

// The record as the file keeps it, stripped: the address without its query
// (and fragment), each Cookie header's values and each Set-Cookie header's
// value and attributes replaced by "…", the names kept.
std::string DiagnosticsText(const SearchAnswerRecord& record);

struct SavedDiagnostics {
    std::filesystem::path file;  // empty when it could not be written
    std::string error;           // one line (UTF-8) when not written
};
// Writes the record at the clock's local time (a second name in the same
// second gets "-2", "-3" before "-search"), then removes the oldest files
// beyond kMaxDiagnosticsFiles.
SavedDiagnostics SaveSearchDiagnostics(const std::filesystem::path& dataFolder,
                                       const SearchAnswerRecord& record);

// "页面结构已变化：这一页已保存在<file>，请发给我们" (UTF-8).
std::string DiagnosticsOutcomeText(const std::filesystem::path& file);

}  // namespace dp
