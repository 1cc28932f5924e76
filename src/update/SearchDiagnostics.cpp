/*
 * Turns a search answer that no rule read into a stripped text and writes it as a private file in
 * the diagnostics folder. The file is named by the local second plus a counter, and files beyond
 * the limit are pruned afterwards. A static mutex makes choosing the name and writing the file one
 * step, so pages that fail in the same second get different names.
 */
#include "update/SearchDiagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "file/PathErrorText.h"
#include "file/SafeFile.h"
#include "text/DateTime.h"
#include "text/PathText.h"
#include "text/Text.h"

namespace dp {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStripped = "…";
constexpr std::string_view kSuffix = "-search.txt";

// Matches the name without regard to case, followed at once by ':'. "cookie:" matches, but
// "Cookie2:" and "Cookie :" do not. The line must be longer than the name, so the colon is
// required.
bool HeaderIs(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':')
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (AsciiLower(line[i]) != AsciiLower(name[i]))
            return false;
    }
    return true;
}

// "a=1; b=2" as "a=…; b=…".
std::string CookieNames(std::string_view value) {
    std::string out;
    // Empty pieces such as the one in "a=1;;" are dropped. A piece without '=' is kept whole, so
    // "flag" becomes "flag=…".
    for (const std::string& pair : Split(value, ";")) {
        const std::string trimmed = Trim(pair);
        if (trimmed.empty())
            continue;
        if (!out.empty())
            out += "; ";
        out += trimmed.substr(0, trimmed.find('=')) + "=" + std::string(kStripped);
    }
    return out;
}

// Each line of a header block, a cookie's values stripped.
std::string StrippedHeaders(std::string_view block) {
    std::string out;
    while (!block.empty()) {
        const size_t end = block.find('\n');
        std::string_view line = block.substr(0, end);
        // A CRLF line ending becomes LF, and a last line with no newline still gets one.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (HeaderIs(line, "Cookie")) {
            // 7 and 11 skip the header name and its colon.
            out += "Cookie: " + CookieNames(line.substr(7));
        } else if (HeaderIs(line, "Set-Cookie")) {
            const std::string value = Trim(line.substr(11));
            // The name runs up to the first '=' or ';'; the value and all attributes after it are
            // dropped.
            out += "Set-Cookie: " + value.substr(0, value.find_first_of("=;")) + "=" +
                   std::string(kStripped);
        } else {
            out += line;
        }
        out += "\n";
        if (end == std::string_view::npos)
            break;
        block.remove_prefix(end + 1);
    }
    return out;
}

// Always 15 characters, yyyymmdd-HHMMSS, the length RemoveOldest relies on.
std::string Stamp() {
    const DateTime t = Now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

void RemoveOldest(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        // Only names with at least 15 characters before "-search.txt" are counted, so other files
        // in the folder stay.
        if (name.size() >= 15 + kSuffix.size() &&
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
            files.push_back(it->path());
    }
    if (files.size() <= kMaxDiagnosticsFiles)
        return;
    // The stamp leads the name, so the names' order is the time's; within
    // one second the plain name came first, then -2, -3 ...
    const auto order = [](const fs::path& path) {
        const std::string name = Utf8FromPath(path.filename());
        const std::string stamp = name.substr(0, 15);
        const std::string rest = name.substr(15, name.size() - 15 - kSuffix.size());
        // No counter counts as 1 and "-2" as 2, so "-10" sorts after "-9", which plain string
        // order would not do.
        return std::pair(stamp, rest.empty() ? 1 : std::atoi(rest.c_str() + 1));
    };
    std::sort(files.begin(), files.end(),
              [&](const fs::path& a, const fs::path& b) { return order(a) < order(b); });
    // Removes the oldest beyond the limit: with 23 files, the first 3 in order go. Errors from
    // removing are ignored.
    for (size_t i = 0; i + kMaxDiagnosticsFiles < files.size(); ++i)
        fs::remove(files[i], error);
}

}  // namespace

fs::path DiagnosticsFolder(const fs::path& dataFolder) {
    return dataFolder / "diagnostics";
}

std::string DiagnosticsText(const SearchAnswerRecord& record) {
    std::string url = record.url.substr(0, record.url.find_first_of("?#"));
    std::string text = "GET " + url + "\n" + StrippedHeaders(record.requestHeaders);
    text += "\n== answer: " + std::to_string(record.status) + "\n";
    text += StrippedHeaders(record.responseHeaders);
    text += "\n";
    text += record.body;
    return text;
}

SavedDiagnostics SaveSearchDiagnostics(const fs::path& dataFolder,
                                       const SearchAnswerRecord& record) {
    // The pages of a press may meet a changed page at the same second.
    static std::mutex naming;
    std::lock_guard lock(naming);
    SavedDiagnostics saved;
    const fs::path folder = DiagnosticsFolder(dataFolder);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        saved.error = Utf8FromPath(folder) + ": " + PathErrorText(error.value(), folder);
        return saved;
    }
    const std::string stamp = Stamp();
    fs::path file = folder / PathFromUtf8(stamp + std::string(kSuffix));
    // Tries the plain name, then "-2", "-3" and so on while the name is taken, stopping at "-99";
    // an error from exists ends the search.
    for (int n = 2; fs::exists(file, error) && n < 100; ++n)
        file = folder / PathFromUtf8(stamp + "-" + std::to_string(n) + std::string(kSuffix));
    // A nonzero code means the file was not written; it is written for the current user only.
    if (const int code = WriteFileSafely(file, DiagnosticsText(record), FileAccess::Private)) {
        saved.error = Utf8FromPath(file) + ": " + PathErrorText(code, file);
        return saved;
    }
    saved.file = file;
    // Pruning comes after the write, so the new file counts towards the limit; pruning errors do
    // not change the result.
    RemoveOldest(folder);
    return saved;
}

std::string DiagnosticsOutcomeText(const fs::path& file) {
    return "页面结构已变化：这一页已保存在" + Utf8FromPath(file) + "，请发给我们";
}

}  // namespace dp
