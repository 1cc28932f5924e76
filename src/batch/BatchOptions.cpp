/*
 * Turns the arguments after "batch" into a BatchOptions and reads the files those options name,
 * each refusal becoming one line in the run's language through Say. ParseBatchOptions walks the
 * arguments once. It matches each "--name" against a table of flags, which set booleans, and a
 * table of value options, whose setters write into the result and return error text. CheckKeyword
 * serves both --keyword and ParseKeywordsFile, so a keyword meets the same rules from either
 * place. ReadInputFile, ParseCookieFile and ReadOwnItemsFile say why a file was refused, and
 * Visible escapes the text they quote.
 */
#include "batch/BatchOptions.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "cli/BatchWords.h"
#include "cli/HelpEntry.h"
#include "cli/HelpPlaces.h"
#include "file/BoundedFile.h"
#include "file/TextLineReader.h"
#include "listops/XlsxExport.h"
#include "net/CookieText.h"
#include "plan/OwnItemImport.h"
#include "text/Cp936.h"
#include "text/PathText.h"
#include "text/Utf8.h"

namespace dp::batch {

using cli::BatchLanguage;
using cli::DemoAnswerOptionDescription;
using cli::DemoOptionDescription;
using cli::HelpEntry;
using cli::HostOption;
using cli::HostOptions;
using cli::kDemoAnswerOptionName;
using cli::kDemoAnswerValueName;
using cli::kDemoOptionName;
using cli::kHostOptionCount;
using cli::kHostValueName;
using cli::Language;
using cli::Say;
using cli::SetDemoAnswer;
using cli::SetHostOption;
using cli::SystemErrorWords;

namespace {

// The message may quote what was typed; its control characters are written
// out (\n, \x1b …), so the error stays one line and a terminal runs nothing.
std::string Visible(const std::string& text) {
    // Indexed by each half of a byte: 0x1B gives hex[1] and hex[11], written out as \x1b.
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        // Newline and carriage return get their short escapes, while every other byte below 0x20,
        // and DEL, gets \x and two hex digits. Bytes from 0x80 up pass unchanged, so UTF-8 text
        // such as a Chinese path stays readable.
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

BatchOptions Failed(const std::string& message) {
    BatchOptions result;
    result.outcome = BatchOptions::Outcome::Error;
    // Only the caller's message is escaped; the hint is appended afterwards, and the result
    // carries the Error outcome with every other field left at its default.
    result.message = Visible(message) + Say(" (see 'delist-planner batch --help')",
                                            "（见 'delist-planner batch --help'）");
    return result;
}

// Strips spaces and tabs only, from both ends; other whitespace stays. "  a b\t" gives "a b", and
// a text of nothing but spaces and tabs gives an empty string, since first is npos.
std::string TrimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

KeywordCheck CheckKeyword(const std::string& text) {
    KeywordCheck check;
    // The checks run in order, and each failure returns an empty keyword with its reason: invalid
    // UTF-8, then a control character, then emptiness after trimming, then a character outside
    // GBK.
    const std::optional<std::u32string> points = DecodeUtf8(text);
    if (!points)
        return {{}, Say("the keyword is not valid UTF-8", "关键词不是有效的 UTF-8 文本")};
    for (char32_t c : *points) {
        // This scan sees the untrimmed text, so a tab (0x09) is refused here even at either end,
        // before TrimSpaces could strip it; only spaces are left for trimming to remove.
        if (c < 0x20 || c == 0x7F)
            return {{}, Say("the keyword holds a control character", "关键词里有控制字符")};
    }
    // Trimmed only after the control check, so "  shoes " is kept as "shoes", and the GBK message
    // below quotes the trimmed form.
    check.keyword = TrimSpaces(text);
    if (check.keyword.empty())
        return {{}, Say("the keyword is empty", "关键词是空的")};
    // The search sends GBK; a character GBK lacks would be searched as "?".
    if (!FitsGbk(check.keyword)) {
        return {{},
                Say("the keyword '" + check.keyword +
                        "' holds a character the marketplace's encoding (GBK) lacks",
                    "关键词 '" + check.keyword + "' 里有淘宝的编码（GBK）没有的字符")};
    }
    return check;
}

// All or nothing: the first bad line empties both lists and sets an error naming that line, so a
// caller never gets part of a file. On success keywords and lines run in step, with the line
// number of each keyword at the same index.
KeywordsFile ParseKeywordsFile(const std::string& bytes) {
    KeywordsFile file;
    // Decoded as Windows tools write text: UTF-16 or UTF-8 (with a mark or
    // without), else GBK.
    TextSource source(bytes);
    TextLineReader lines(source);
    std::string line;
    while (lines.NextUtf8(line)) {
        // Blank lines, or lines of only spaces and tabs, are skipped without error and add nothing
        // to either list.
        if (TrimSpaces(line).empty())
            continue;
        KeywordCheck check = CheckKeyword(line);
        if (!check.error.empty()) {
            // Cleared so that a returned error always comes with empty lists.
            file.keywords.clear();
            file.lines.clear();
            file.error = Say("line ", "第 ") + std::to_string(lines.Line()) + Say(": ", " 行：") +
                         check.error;
            return file;
        }
        file.keywords.push_back(std::move(check.keyword));
        // The reader's number for the line just read, used by BatchMain to point at repeated
        // keywords.
        file.lines.push_back(lines.Line());
    }
    return file;
}

CookieFile ParseCookieFile(const std::string& bytes) {
    // Each refusal gets its own reason; the cookie text goes into the result only when there is no
    // refusal.
    const CookieText text = ParseCookieText(bytes);
    // The reason only: the cookie itself is a login and is never repeated.
    switch (text.refusal) {
        case CookieRefusal::None:
            return {text.cookie, {}};
        case CookieRefusal::Empty:
            return {{}, Say("it holds no cookie", "文件里没有 Cookie")};
        case CookieRefusal::LineBreak:
            return {{},
                    Say("the cookie must be one line (it holds a line break)",
                        "Cookie 必须写在一行里（文件里有换行）")};
        case CookieRefusal::Nul:
            return {{}, Say("the cookie holds a NUL byte", "Cookie 里有 NUL 字节")};
        case CookieRefusal::ControlCharacter:
            return {{}, Say("the cookie holds a control character", "Cookie 里有控制字符")};
        case CookieRefusal::NotUtf8:
            return {{}, Say("the file is not UTF-8 text", "文件不是 UTF-8 文本")};
        case CookieRefusal::TooLong:
            // The limit is shown in whole KiB by integer division: a limit of 5000 bytes would
            // read "4 KiB".
            return {{},
                    Say("the cookie is longer than ", "Cookie 超过 ") +
                        std::to_string(kMaxCookieBytes / 1024) + " KiB"};
    }
    // Reached only for a refusal value that none of the cases name.
    return {{}, Say("the cookie is refused", "Cookie 无法使用")};
}

namespace {

// Why an input file was not read, one line in the run's words.
std::string RefusalWords(const FileBytes& read, const std::string& path, uintmax_t maxBytes,
                         const std::string& english, const std::string& chinese) {
    // The path is escaped like any typed text, since it comes from the command line.
    const std::string shown = Visible(path);
    switch (read.refusal) {
        case ReadRefusal::NotAFile:
            return Say(
                "cannot read " + english + " " + shown +
                    ": it is not a plain file (a folder, a pipe or a device)",
                "无法读取" + chinese + " " + shown + "：它不是普通文件（是文件夹、管道或设备）");
        case ReadRefusal::TooLarge:
            return Say(
                english + " " + shown + " is larger than its limit of " + LimitText(maxBytes) +
                    "; nothing was read",
                chinese + " " + shown + " 超过 " + LimitText(maxBytes) + " 的上限，没有读取");
        // A system failure, and None for a read that still failed, take the generic wording below
        // with the system's reason for the error.
        case ReadRefusal::System:
        case ReadRefusal::None:
            break;
    }
    return Say("cannot read " + english + " ", "无法读取" + chinese + " ") + shown +
           Say(": ", "：") + SystemErrorWords(read.systemError);
}

}  // namespace

// ReadBoundedFile reads at most maxBytes; english and chinese name the file in each language's
// message. ownerOnly is copied whether or not the read succeeded, and on success error stays
// empty.
InputFile ReadInputFile(const std::string& path, uintmax_t maxBytes, const std::string& english,
                        const std::string& chinese) {
    InputFile file;
    FileBytes read = ReadBoundedFile(PathFromUtf8(path), maxBytes);
    file.ownerOnly = read.ownerOnly;
    if (read.ok) {
        file.bytes = std::move(read.bytes);
        return file;
    }
    // refused is true unless the refusal is a system error: the input itself is at fault.
    // BatchMain then returns kExitBadOption for a refused file and kExitRunError for a system
    // failure.
    file.refused = read.refusal != ReadRefusal::System;
    file.error = RefusalWords(read, path, maxBytes, english, chinese);
    return file;
}

namespace {

// A refusal of what is inside a file, in the run's words.
std::string ContentFaultWords(const ContentFault& fault) {
    // Row, column and cell counts are shown as plain numbers; the two size kinds use LimitText
    // instead. The English is built here, while the Chinese wording comes whole from
    // ContentFaultText.
    const std::string limit = std::to_string(fault.limit);
    switch (fault.kind) {
        case ContentFault::Kind::UnbalancedQuote:
            return Say("line " + std::to_string(fault.line) + ": unbalanced quote",
                       ContentFaultText(fault));
        case ContentFault::Kind::TooManyRows:
            return Say("the sheet has more than its limit of " + limit + " rows",
                       ContentFaultText(fault));
        case ContentFault::Kind::ColumnBeyond:
            return Say("the cell " + fault.cell + " lies beyond the limit of " + limit + " columns",
                       ContentFaultText(fault));
        case ContentFault::Kind::TooManyCells:
            return Say("the sheet has more than its limit of " + limit + " cells",
                       ContentFaultText(fault));
        case ContentFault::Kind::TooLarge:
            return Say("the workbook unpacks to more than its limit of " + LimitText(fault.limit),
                       ContentFaultText(fault));
        case ContentFault::Kind::CellTooLong:
            return Say("the cell " + fault.cell + " holds more than its limit of " +
                           LimitText(fault.limit),
                       ContentFaultText(fault));
        case ContentFault::Kind::None:
            break;
    }
    // None gives an empty text.
    return {};
}

}  // namespace

OwnItemsFile ReadOwnItemsFile(const std::string& path) {
    OwnItemsFile file;
    const std::string shown = Visible(path);
    const std::string named = Say("the own items file ", "我的宝贝文件 ") + shown;
    // Checked first for the refusal's words; then read record by record.
    const uintmax_t limit = IsXlsxPath(path) ? kMaxWorkbookFileBytes : kMaxOwnItemFileBytes;
    // Only checked here, so a file that is too large or not a plain file is refused with the same
    // words as the other inputs before ImportOwnItems opens it again to read it record by record.
    const FileBytes check = CheckInputFile(PathFromUtf8(path), limit);
    if (!check.ok) {
        file.error = RefusalWords(check, path, limit, "the own items file", "我的宝贝文件");
        return file;
    }
    const OwnItemParse parse = ImportOwnItems(PathFromUtf8(path));
    // A content fault, such as an unbalanced quote or a sheet over its limits, is reported ahead
    // of the kind of refusal.
    if (!parse.ok && parse.fault) {
        file.error = named + Say(" is refused: ", " 无法使用：") + ContentFaultWords(parse.fault);
        return file;
    }
    if (!parse.ok) {
        // The library's reason is Chinese; in English each kind gets its words.
        std::string english;
        switch (parse.refusal) {
            case OwnItemRefusal::TooManyIds:
                // Set beside the error so a caller can tell this refusal from the others.
                file.tooManyIds = true;
                english = " holds more than " + std::to_string(kMaxOwnItems) +
                          " item ids; split it into several runs";
                break;
            case OwnItemRefusal::TooLarge:
                english = " is too large: a text of ids may hold at most 1 MiB";
                break;
            // An unreadable file returns at once with its own opening; in English it says only
            // "read error", in Chinese the library's message.
            case OwnItemRefusal::Unreadable:
                file.error = Say("cannot read the own items file ", "无法读取我的宝贝文件 ") +
                             shown + ": " + Say("read error", parse.message);
                return file;
            case OwnItemRefusal::SpreadsheetNumber:
                english =
                    " holds an item id a spreadsheet turned into a number in scientific "
                    "notation (like 6.82853E+11), which has lost its last digits; set the "
                    "column to text in the spreadsheet and export it again";
                break;
            // A file that is not a known table and an unset refusal share the same words.
            case OwnItemRefusal::NotATable:
            case OwnItemRefusal::None:
                english =
                    " is not a table of this tool (an item export or a plan with the column "
                    "商品ID) nor a readable workbook";
                break;
        }
        // English gets the words chosen above, Chinese the library's message after its own
        // separator.
        file.error = named + Say(english, " 无法使用：" + parse.message);
        return file;
    }
    // A file that parsed but yielded no id is still an error.
    if (parse.items.empty()) {
        file.error = named + Say(" holds no item id (see 'delist-planner batch --help')",
                                 " 里没有商品ID（见 'delist-planner batch --help'）");
        return file;
    }
    for (const OwnItemEntry& entry : parse.items)
        file.items.push_back({entry.itemId, entry.title, {}});
    // The ignored lines and their count pass on to BatchMain, which shows the first five and adds
    // the total when there are more than five.
    file.ignoredLines = parse.ignoredLines;
    file.ignoredCount = parse.ignoredCount;
    return file;
}

BatchOptions ParseBatchOptions(const std::vector<std::string>& arguments) {
    BatchOptions result;
    // The options that take a value, each with what it does to the result;
    // the returned text is an error.
    using Setter = std::function<std::string(const std::string&)>;
    struct ValueOption {
        std::string name;
        Setter set;
    };
    // The lambdas capture result by reference; valued lives only inside this call, so they never
    // outlive it. Giving a value option twice keeps the last value, except --keyword, which adds
    // each keyword.
    std::vector<ValueOption> valued = {
        {"keyword",
         [&](const std::string& v) {
             KeywordCheck check = CheckKeyword(v);
             if (!check.error.empty())
                 return "--keyword: " + check.error;
             result.keywords.push_back(std::move(check.keyword));
             return std::string();
         }},
        {"keywords-file",
         [&](const std::string& v) {
             // The name is stored even when empty, but the empty case returns an error and parsing
             // stops.
             result.keywordsFile = v;
             return v.empty()
                        ? Say("--keywords-file needs a file name", "--keywords-file 需要一个文件名")
                        : "";
         }},
        {"source",
         [&](const std::string& v) {
             if (v != "all" && v != "tmall")
                 return Say("--source must be all or tmall, not '",
                            "--source 只能是 all 或 tmall，不能是 '") +
                        v + "'";
             // all is stored as 1, tmall as 2.
             result.source = v == "all" ? 1 : 2;
             return std::string();
         }},
        {"order",
         [&](const std::string& v) {
             if (v != "popularity" && v != "sales")
                 return Say("--order must be popularity or sales, not '",
                            "--order 只能是 popularity 或 sales，不能是 '") +
                        v + "'";
             // popularity is stored as 1, sales as 2.
             result.sort = v == "popularity" ? 1 : 2;
             return std::string();
         }},
        {"pages",
         [&](const std::string& v) {
             if (v != "1" && v != "2" && v != "3")
                 return Say("--pages must be 1, 2 or 3, not '",
                            "--pages 只能是 1、2 或 3，不能是 '") +
                        v + "'";
             // v is exactly "1", "2" or "3" here, so its first character minus '0' gives 1 to 3.
             result.pages = v[0] - '0';
             return std::string();
         }},
        {"picks",
         [&](const std::string& v) {
             // At most two digits keeps std::stoi from throwing on a long number. "05" is taken as
             // 5, while "021", "+3" and "" fail the check and give 0, which the range check
             // refuses.
             const bool digits = !v.empty() && v.size() <= 2 &&
                                 v.find_first_not_of("0123456789") == std::string::npos;
             const int k = digits ? std::stoi(v) : 0;
             if (k < 1 || k > 20)
                 return Say("--picks must be a whole number from 1 to 20, not '",
                            "--picks 只能是 1 到 20 的整数，不能是 '") +
                        v + "'";
             result.picks = k;
             // Marks that --picks was given; otherwise BatchMain passes 0, leaving the number to
             // the analysis settings.
             result.picksGiven = true;
             return std::string();
         }},
        {"cookie-file",
         [&](const std::string& v) {
             result.cookieFile = v;
             return v.empty()
                        ? Say("--cookie-file needs a file name", "--cookie-file 需要一个文件名")
                        : "";
         }},
        {"out",
         [&](const std::string& v) {
             result.outDir = v;
             return v.empty() ? Say("--out needs a folder", "--out 需要一个文件夹") : "";
         }},
        {"my-items",
         [&](const std::string& v) {
             result.myItemsFile = v;
             return v.empty() ? Say("--my-items needs a file name", "--my-items 需要一个文件名")
                              : "";
         }},
        {"data-dir",
         [&](const std::string& v) {
             result.dataDir = v;
             return v.empty() ? Say("--data-dir needs a folder", "--data-dir 需要一个文件夹") : "";
         }},
    };
    // One value option for each host option, named from the same table the help text lists; i is
    // captured by value so each setter sets its own host.
    for (int i = 0; i < kHostOptionCount; ++i) {
        valued.push_back({HostOptions()[static_cast<size_t>(i)].name, [&result, i](const auto& v) {
                              return SetHostOption(result.hosts, i, v).value_or("");
                          }});
    }
    // The demo answer and trust key setters give an error text or nothing, and value_or turns
    // nothing into an empty string.
    valued.push_back({kDemoAnswerOptionName, [&result](const std::string& v) {
                          return SetDemoAnswer(result.hosts, v).value_or("");
                      }});
    valued.push_back({cli::kTrustRulesKeyOptionName, [&result](const std::string& v) {
                          return cli::AddTrustRulesKey(result.hosts, v).value_or("");
                      }});
    struct FlagOption {
        std::string name;
        bool* target;
    };
    bool help = false;
    // Flags point straight at the booleans they set: help is local, the others are in result.
    const FlagOption flags[] = {
        {"help", &help},
        {kDemoOptionName, &result.hosts.demo},
        {"merge", &result.merge},
        {"xlsx", &result.xlsx},
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // -h is the only short option; any other argument must start with "--".
        if (argument == "-h") {
            help = true;
            continue;
        }
        // A bare "--" and any argument without the double dash, such as "-x" or a stray word, end
        // the parse.
        if (!argument.starts_with("--") || argument == "--")
            return Failed(Say("unexpected argument '", "多余的参数 '") + argument + "'");
        const size_t equals = argument.find('=');
        // The name is what lies between "--" and the first '=': for "--pages=2" equals is 7, so
        // substr(2, 5) gives "pages"; without '=' it is the rest of the argument.
        const std::string name =
            argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        bool known = false;
        for (const FlagOption& flag : flags) {
            if (flag.name != name)
                continue;
            // A flag given with '=' is refused, even with an empty value as in "--merge=".
            if (equals != std::string::npos)
                return Failed("--" + name + Say(" takes no value", " 不带值"));
            *flag.target = true;
            known = true;
        }
        for (const ValueOption& option : valued) {
            if (option.name != name)
                continue;
            std::string value;
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // Without '=', the next argument is the value whatever it looks like: "--keyword
                // --merge" searches for "--merge" and leaves the flag unset.
                value = arguments[++i];
            } else {
                return Failed("--" + name + Say(" needs a value", " 需要一个值"));
            }
            // The first error from a setter ends the parse.
            if (const std::string error = option.set(value); !error.empty())
                return Failed(error);
            known = true;
        }
        // A name found in neither table ends the parse.
        if (!known)
            return Failed(Say("unknown option '--", "不认识的选项 '--") + name + "'");
    }
    // Help is decided after the loop, so -h anywhere shows help, but any argument that fails
    // before or after it returns its error first.
    if (help) {
        BatchOptions shown;
        shown.outcome = BatchOptions::Outcome::ShowHelp;
        shown.message = BatchHelpText();
        return shown;
    }
    // Checked last, after help: a keywords file counts before it is read, and BatchMain reports
    // one that holds no keyword.
    if (result.keywords.empty() && result.keywordsFile.empty())
        return Failed(Say("no keyword: give --keyword K or --keywords-file F",
                          "没有关键词：请用 --keyword 关键词 或 --keywords-file 文件"));
    return result;
}

// Entries go through HelpEntry in the order the options are described; the host options come from
// the same table ParseBatchOptions reads, so each parsed host option is listed.
std::string EnglishHelpText() {
    std::string text =
        "Usage: delist-planner batch [options] --keyword K [--keyword K2 ...]\n"
        "\n"
        "Collects the competing items of each keyword, looks up their delisting times and\n"
        "writes the results as files, without a window.\n"
        "\n"
        "Options:\n";
    text += HelpEntry("--keyword K", "A keyword to collect (repeat for more).");
    text += HelpEntry("--keywords-file F",
                      "A text file with one keyword a line: UTF-8, GBK (Notepad's ANSI on a "
                      "Chinese Windows) or UTF-16 with its byte-order mark.");
    text += HelpEntry("--source all|tmall", "The whole marketplace or Tmall only (default all).");
    text += HelpEntry("--order popularity|sales", "Sort of the search pages (default popularity).");
    text += HelpEntry("--pages 1|2|3", "Search-result pages per keyword (default 3).");
    text += HelpEntry("--picks K",
                      "Recommended delisting hours in the grid files, 1 to 20 (default: the "
                      "window's number, else 3).");
    text += HelpEntry("--out DIR", "Folder of the result files (default: the current folder).");
    text += HelpEntry("--merge",
                      "Also writes all keywords as one accumulation: DIR/merged-items.csv and "
                      "DIR/merged-grid.csv, each item counted once in the grid.");
    text += HelpEntry("--xlsx",
                      "Also writes the item tables and the analyses as Excel workbooks "
                      "(<keyword>-items.xlsx, <keyword>-grid.xlsx; with --my-items also "
                      "<keyword>-plan.xlsx).");
    text += HelpEntry("--my-items F",
                      "The seller's own items: a file of item ids or item addresses in any form "
                      "the window's own items list takes (or an item export or plan of this "
                      "tool). Their delisting times are looked up first; they are left out of "
                      "the grids as competitors, and DIR/<keyword>-plan.csv (with --merge also "
                      "DIR/merged-plan.csv) is the plan that spreads them over the good hours, "
                      "with DIR/<keyword>-plan.ics beside it: a calendar reminder at each relist "
                      "moment.");
    text += HelpEntry("--cookie-file F",
                      "The login cookie of the marketplace: the Cookie header text of a "
                      "logged-in browser, on one line. It is sent only to the search host and "
                      "to item pages on the search host's own domain, never to the lookup "
                      "services. The cookie the window remembers is such a file: " +
                          cli::CookieFileWhere(false) + ".");
    text += HelpEntry("--data-dir DIR",
                      "Folder of the collection history, where every keyword's collection is "
                      "saved (default " +
                          cli::DataDirWhere(false) + ").");
    for (int i = 0; i < kHostOptionCount; ++i) {
        const HostOption& host = HostOptions()[static_cast<size_t>(i)];
        text += HelpEntry("--" + std::string(host.name) + " " + cli::HostOptionValueName(i),
                          host.description);
    }
    text += HelpEntry(
        "--" + std::string(cli::kTrustRulesKeyOptionName) + " " + cli::kTrustRulesKeyValueName,
        cli::TrustRulesKeyOptionDescription());
    text += HelpEntry("--demo", DemoOptionDescription());
    text += HelpEntry("--" + std::string(kDemoAnswerOptionName) + " " + kDemoAnswerValueName,
                      DemoAnswerOptionDescription());
    text += HelpEntry("-h, --help", "Shows this help and exits.");
    // The exit code summary; its last part, the codes of a stopped run, comes from StopExitCodes.
    text +=
        "\n"
        "For each keyword it writes DIR/<keyword>-items.csv (the item export: GBK, CR LF)\n"
        "and DIR/<keyword>-grid.csv (the analysis of the week's hours), with --my-items\n"
        "also DIR/<keyword>-plan.csv (the plan: GBK, CR LF) and DIR/<keyword>-plan.ics\n"
        "(its relist reminders, iCalendar). Progress goes to standard error.\n"
        "\n"
        "Exit codes: 0 all keywords done; 1 a run error (an unwritable folder, an\n"
        "unreadable keywords file); 2 a bad option, no keyword, an input file over its\n"
        "limit or not a plain file, or an own items file that cannot be read or holds no\n"
        "id; 3 the marketplace asked for a login or a verification, or refused (the run\n"
        "stops at that keyword, whose files are written if it found items, or before the\n"
        "first keyword when it blocked the own items' lookups); 4 nothing collected for\n"
        "any keyword; " +
        cli::StopExitCodes(false) + " (finished\nkeywords' files are kept).\n";
    return text;
}

// The Chinese help gives the same options in the same order; the demo option's text is written
// here rather than taken from DemoOptionDescription.
std::string ChineseHelpText() {
    std::string text =
        "用法：delist-planner batch [选项] --keyword 关键词 [--keyword 关键词2 ...]\n"
        "\n"
        "不开窗口，采集每个关键词的竞品，查出它们的下架时间，把结果写成文件。\n"
        "\n"
        "选项：\n";
    text += HelpEntry("--keyword K", "要采集的关键词（可以写多次）。");
    text += HelpEntry(
        "--keywords-file F",
        "文本文件，每行一个关键词：UTF-8、GBK（中文 Windows 记事本的 ANSI）或带字节顺序标记的 "
        "UTF-16。");
    text += HelpEntry("--source all|tmall", "全网（all）或只要天猫（tmall），默认 all。");
    text += HelpEntry("--order popularity|sales",
                      "搜索页的排序：人气（popularity）或销量（sales），默认 popularity。");
    text += HelpEntry("--pages 1|2|3", "每个关键词采集的搜索结果页数，默认 3。");
    text += HelpEntry("--picks K",
                      "分析文件里推荐的下架时段个数，1 到 20，默认与窗口相同（没有设置时为 3）。");
    text += HelpEntry("--out DIR", "结果文件所在的文件夹，默认当前文件夹。");
    text += HelpEntry("--merge",
                      "另外把所有关键词叠加成一份：DIR/merged-items.csv 和 DIR/merged-grid.csv，"
                      "同一商品在分析里只计一次。");
    text +=
        HelpEntry("--xlsx",
                  "另外把商品表和分析写成 Excel 工作簿（<关键词>-items.xlsx、<关键词>-grid.xlsx；"
                  "用 --my-items 时还有 <关键词>-plan.xlsx）。");
    text += HelpEntry("--my-items F",
                      "我的宝贝：一个写着商品ID或宝贝网址的文件，写法同窗口里的“我的宝贝列表”"
                      "（也可以是本工具导出的商品表或计划）。先查出它们的下架时间；"
                      "分析时它们不算竞品，并写出 DIR/<关键词>-plan.csv"
                      "（加 --merge 时还有 DIR/merged-plan.csv），即把它们错开排到好时段的计划。");
    text += HelpEntry("--cookie-file F",
                      "淘宝的登录 Cookie：已登录浏览器请求里 Cookie 头的文本，写在一行里。"
                      "它只发给搜索主机和同一域名下的商品页，从不发给查询服务。"
                      "窗口记住的 Cookie 就是这样一个文件：" +
                          cli::CookieFileWhere(true) + "。淘宝要求登录或验证时，用它再运行。");
    text +=
        HelpEntry("--data-dir DIR", "采集历史所在的文件夹，每个关键词的采集都保存在这里（默认 " +
                                        cli::DataDirWhere(true) + "）。");
    // Each host option's Chinese description comes from the chinese member of the same table.
    for (int i = 0; i < kHostOptionCount; ++i) {
        text += HelpEntry("--" + std::string(HostOptions()[static_cast<size_t>(i)].name) + " " +
                              cli::HostOptionValueName(i),
                          HostOptions()[static_cast<size_t>(i)].chinese);
    }
    text += HelpEntry(
        "--" + std::string(cli::kTrustRulesKeyOptionName) + " " + cli::kTrustRulesKeyValueName,
        cli::TrustRulesKeyOptionDescriptionChinese());
    text += HelpEntry(
        "--demo",
        "在本机一个空闲端口上启动内置的演示市场，所有主机都指向它（明确给出的主机优先）。");
    text +=
        HelpEntry("--" + std::string(kDemoAnswerOptionName) + " " + kDemoAnswerValueName,
                  "用演示市场（自动打开）时，每个搜索页都以 ANSWER 回答，看程序怎样说明它："
                  "login（转到演示的登录页）、verify（滑块验证页）、403、429 或 503（拒绝访问）、"
                  "changed（程序不认识的页面结构）、api（只有 JSON 搜索接口，搜索页上没有商品）、"
                  "v2（只有更新的页面规则才认识的页面结构）、normal（默认）。"
                  "带登录 Cookie dp_demo_login=1 的请求能通过登录和验证。");
    text += HelpEntry("-h, --help", "显示这份说明后退出。");
    text +=
        "\n"
        "每个关键词写出 DIR/<关键词>-items.csv（商品表：GBK 编码，CR LF 换行）和\n"
        "DIR/<关键词>-grid.csv（一周各时段的分析，最后一行是分析依据），\n"
        "用 --my-items 时还有 DIR/<关键词>-plan.csv（计划：GBK 编码，CR LF 换行）。\n"
        "进度写到标准错误。\n"
        "\n"
        "退出码：0 所有关键词完成；1 运行出错（文件夹无法写入、关键词文件无法读取）；\n"
        "2 选项有误、没有关键词、输入文件超过上限或不是普通文件，\n"
        "或我的宝贝文件无法读取、里面没有商品ID；\n"
        "3 淘宝要求登录或验证，或拒绝访问（运行停在这个关键词，采到商品时它的文件\n"
        "照样写出；查询我的宝贝时受阻则在第一个关键词之前停止）；\n"
        "4 所有关键词都没有采到东西；" +
        cli::StopExitCodes(true) + "（已完成关键词的文件保留）。\n";
    return text;
}

// BatchLanguage must already hold the run's language, which BatchMain sets before parsing.
std::string BatchHelpText() {
    return BatchLanguage() == Language::Chinese ? ChineseHelpText() : EnglishHelpText();
}

}  // namespace dp::batch
