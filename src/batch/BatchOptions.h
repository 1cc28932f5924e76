#pragma once
// The options of `delist-planner batch`.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/HostOptions.h"
#include "plan/DelistPlan.h"

namespace dp::batch {

struct BatchOptions {
    enum class Outcome { Run, ShowHelp, Error };
    Outcome outcome = Outcome::Run;
    std::string message;  // the help text, or the one-line error

    std::vector<std::string> keywords;  // UTF-8, from --keyword, in order
    std::string keywordsFile;           // UTF-8, one keyword a line
    int source = 1;                     // 1 all (全网), 2 Tmall (天猫)
    int sort = 1;                       // 1 popularity (人气), 2 sales (销量)
    int pages = 3;                      // 1 .. 3
    int picks = 3;                      // recommended hours in the grid files, 1 .. 20
    bool picksGiven = false;            // else the settings file's number
    cli::HostChoice hosts;
    std::string cookieFile;
    std::string outDir = ".";
    bool merge = false;
    bool xlsx = false;
    std::string dataDir;      // empty: the store's default folder
    std::string myItemsFile;  // the seller's own items; empty: none
};

// `arguments` are those after "batch". A keyword is required here only when
// no keywords file is named (the file is read later).
BatchOptions ParseBatchOptions(const std::vector<std::string>& arguments);

std::string BatchHelpText();

// A keyword as typed, checked: trimmed of spaces, not empty, well-formed
// UTF-8 without control characters, and every character one the marketplace's
// encoding (GBK) has. The error text when it is not.
struct KeywordCheck {
    std::string keyword;
    std::string error;
};
KeywordCheck CheckKeyword(const std::string& text);

// The keywords of a keywords file: one a line (LF or CR LF), a byte-order mark
// at the start allowed, blank lines skipped. The error names the line.
struct KeywordsFile {
    std::vector<std::string> keywords;
    std::vector<int> lines;  // the line of each keyword, 1 for the first
    std::string error;
};
KeywordsFile ParseKeywordsFile(const std::string& bytes);

// The login cookie of a cookie file: the Cookie header text of a logged-in
// browser, on one line (ParseCookieText: a leading "Cookie:" and a byte-order
// mark are dropped, as is the line end). A cookie with a line break or a NUL
// inside, or none at all, is refused with the reason.
struct CookieFile {
    std::string cookie;  // as the session holds it
    std::string error;
};
CookieFile ParseCookieFile(const std::string& bytes);

// An input file read whole within its limit. `error` (one line naming the
// file, and the limit where it was the limit) when it is not read; `refused`
// when the file broke a rule (too large, not a plain file) rather than the
// system failing to read it.
struct InputFile {
    std::string bytes;
    std::string error;
    bool refused = false;
    bool ownerOnly = true;  // no one else may read it
};
// `english` and `chinese` name the kind of file ("the keywords file", "关键词文件").
InputFile ReadInputFile(const std::string& path, uintmax_t maxBytes, const std::string& english,
                        const std::string& chinese);

// The seller's own items of --my-items: item ids or addresses as the
// window's list takes them, or an item export or plan of this tool (CSV or
// .xlsx). The error, one line, when the file cannot be read, is refused, or
// holds no id at all.
struct OwnItemsFile {
    std::vector<OwnItem> items;     // in the file's order, each id once, no time yet
    std::vector<int> ignoredLines;  // the first of them
    int ignoredCount = 0;
    std::string error;
    bool tooManyIds = false;  // refused for more ids than a file may hold
};
OwnItemsFile ReadOwnItemsFile(const std::string& path);

}  // namespace dp::batch
