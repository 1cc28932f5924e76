#include "batch/BatchOptions.h"

#include <functional>

#include "net/CookieText.h"
#include "text/Cp936.h"
#include "text/Utf8.h"

namespace dp::batch {

namespace {

const char* const kTryHelp = " (see 'delist-planner batch --help')";

// The message may quote what was typed; its control characters are written
// out (\n, \x1b …), so the error stays one line and a terminal runs nothing.
std::string Visible(const std::string& text) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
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
    result.message = Visible(message) + kTryHelp;
    return result;
}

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
    const std::optional<std::u32string> points = DecodeUtf8(text);
    if (!points)
        return {{}, "the keyword is not valid UTF-8"};
    for (char32_t c : *points) {
        if (c < 0x20 || c == 0x7F)
            return {{}, "the keyword holds a control character"};
    }
    check.keyword = TrimSpaces(text);
    if (check.keyword.empty())
        return {{}, "the keyword is empty"};
    // The search sends GBK; a character GBK lacks would be searched as "?".
    if (GbkToUtf8(Utf8ToGbkText(check.keyword)) != check.keyword) {
        return {{},
                "the keyword '" + check.keyword +
                    "' holds a character the marketplace's encoding (GBK) lacks"};
    }
    return check;
}

KeywordsFile ParseKeywordsFile(const std::string& bytes) {
    KeywordsFile file;
    std::string_view rest = bytes;
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    int lineNumber = 0;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (TrimSpaces(line).empty())
            continue;
        KeywordCheck check = CheckKeyword(line);
        if (!check.error.empty()) {
            file.keywords.clear();
            file.error = "line " + std::to_string(lineNumber) + ": " + check.error;
            return file;
        }
        file.keywords.push_back(std::move(check.keyword));
    }
    return file;
}

CookieFile ParseCookieFile(const std::string& bytes) {
    const CookieText text = ParseCookieText(bytes);
    // The reason only: the cookie itself is a login and is never repeated.
    switch (text.refusal) {
        case CookieRefusal::None:
            return {text.cookie, {}};
        case CookieRefusal::Empty:
            return {{}, "it holds no cookie"};
        case CookieRefusal::LineBreak:
            return {{}, "the cookie must be one line (it holds a line break)"};
        case CookieRefusal::Nul:
            return {{}, "the cookie holds a NUL byte"};
        case CookieRefusal::ControlCharacter:
            return {{}, "the cookie holds a control character"};
        case CookieRefusal::NotUtf8:
            return {{}, "the file is not UTF-8 text"};
        case CookieRefusal::NotGbk:
            return {{}, "the cookie holds a character that cannot be sent"};
        case CookieRefusal::TooLong:
            return {{},
                    "the cookie is longer than " + std::to_string(kMaxCookieBytes / 1024) + " KiB"};
    }
    return {{}, "the cookie is refused"};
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
             result.keywordsFile = v;
             return v.empty() ? std::string("--keywords-file needs a file name") : "";
         }},
        {"source",
         [&](const std::string& v) {
             if (v != "all" && v != "tmall")
                 return "--source must be all or tmall, not '" + v + "'";
             result.source = v == "all" ? 1 : 2;
             return std::string();
         }},
        {"order",
         [&](const std::string& v) {
             if (v != "popularity" && v != "sales")
                 return "--order must be popularity or sales, not '" + v + "'";
             result.sort = v == "popularity" ? 1 : 2;
             return std::string();
         }},
        {"pages",
         [&](const std::string& v) {
             if (v != "1" && v != "2" && v != "3")
                 return "--pages must be 1, 2 or 3, not '" + v + "'";
             result.pages = v[0] - '0';
             return std::string();
         }},
        {"cookie-file",
         [&](const std::string& v) {
             result.cookieFile = v;
             return v.empty() ? std::string("--cookie-file needs a file name") : "";
         }},
        {"out",
         [&](const std::string& v) {
             result.outDir = v;
             return v.empty() ? std::string("--out needs a folder") : "";
         }},
        {"data-dir",
         [&](const std::string& v) {
             result.dataDir = v;
             return v.empty() ? std::string("--data-dir needs a folder") : "";
         }},
    };
    for (int i = 0; i < kHostOptionCount; ++i) {
        valued.push_back({HostOptions()[static_cast<size_t>(i)].name, [&result, i](const auto& v) {
                              return SetHostOption(result.hosts, i, v).value_or("");
                          }});
    }
    valued.push_back({kDemoAnswerOptionName, [&result](const std::string& v) {
                          return SetDemoAnswer(result.hosts, v).value_or("");
                      }});
    struct FlagOption {
        std::string name;
        bool* target;
    };
    bool help = false;
    const FlagOption flags[] = {
        {"help", &help},
        {kDemoOptionName, &result.hosts.demo},
        {"merge", &result.merge},
        {"xlsx", &result.xlsx},
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h") {
            help = true;
            continue;
        }
        if (!argument.starts_with("--") || argument == "--")
            return Failed("unexpected argument '" + argument + "'");
        const size_t equals = argument.find('=');
        const std::string name =
            argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        bool known = false;
        for (const FlagOption& flag : flags) {
            if (flag.name != name)
                continue;
            if (equals != std::string::npos)
                return Failed("--" + name + " takes no value");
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
                value = arguments[++i];
            } else {
                return Failed("--" + name + " needs a value");
            }
            if (const std::string error = option.set(value); !error.empty())
                return Failed(error);
            known = true;
        }
        if (!known)
            return Failed("unknown option '--" + name + "'");
    }
    if (help) {
        BatchOptions shown;
        shown.outcome = BatchOptions::Outcome::ShowHelp;
        shown.message = BatchHelpText();
        return shown;
    }
    if (result.keywords.empty() && result.keywordsFile.empty())
        return Failed("no keyword: give --keyword K or --keywords-file F");
    return result;
}

// One option of the help: its name in the first 25 columns, the description
// beside it, wrapped at 80 columns.
std::string HelpEntry(const std::string& name, const std::string& description) {
    constexpr size_t kIndent = 25;
    constexpr size_t kWidth = 80;
    std::string text = "  " + name;
    text += text.size() + 1 > kIndent ? "\n" + std::string(kIndent, ' ')
                                      : std::string(kIndent - text.size(), ' ');
    size_t column = kIndent;
    size_t start = 0;
    while (start < description.size()) {
        size_t end = description.find(' ', start);
        if (end == std::string::npos)
            end = description.size();
        const std::string word = description.substr(start, end - start);
        if (column > kIndent && column + 1 + word.size() > kWidth) {
            text += "\n" + std::string(kIndent, ' ');
            column = kIndent;
        } else if (column > kIndent) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        start = end + 1;
    }
    return text + "\n";
}

std::string BatchHelpText() {
    std::string text =
        "Usage: delist-planner batch [options] --keyword K [--keyword K2 ...]\n"
        "\n"
        "Collects the competing items of each keyword, looks up their delisting times and\n"
        "writes the results as files, without a window.\n"
        "\n"
        "Options:\n";
    text += HelpEntry("--keyword K", "A keyword to collect (repeat for more).");
    text += HelpEntry("--keywords-file F", "A UTF-8 file with one keyword a line.");
    text += HelpEntry("--source all|tmall", "The whole marketplace or Tmall only (default all).");
    text += HelpEntry("--order popularity|sales", "Sort of the search pages (default popularity).");
    text += HelpEntry("--pages 1|2|3", "Search-result pages per keyword (default 3).");
    text += HelpEntry("--out DIR", "Folder of the result files (default: the current folder).");
    text += HelpEntry("--merge",
                      "Also writes all keywords as one accumulation: DIR/merged-items.csv and "
                      "DIR/merged-grid.csv, each item counted once in the grid.");
    text += HelpEntry("--xlsx",
                      "Also writes the item tables and the analyses as Excel workbooks "
                      "(<keyword>-items.xlsx, <keyword>-grid.xlsx).");
    text += HelpEntry("--cookie-file F",
                      "The login cookie of the marketplace: the Cookie header text of a "
                      "logged-in browser, on one line. It is sent only to the search host and "
                      "to item pages on the search host's own domain, never to the lookup "
                      "services. The cookie the window remembers is such a file: "
                      "$XDG_CONFIG_HOME/delist-planner/login-cookie, else "
                      "~/.config/delist-planner/login-cookie.");
    text += HelpEntry("--data-dir DIR",
                      "Folder of the collection history, where every keyword's collection is "
                      "saved (default $XDG_DATA_HOME/delist-planner, else "
                      "~/.local/share/delist-planner).");
    for (const HostOption& host : HostOptions())
        text += HelpEntry("--" + std::string(host.name) + " " + kHostValueName, host.description);
    text += HelpEntry("--demo", DemoOptionDescription());
    text += HelpEntry("--" + std::string(kDemoAnswerOptionName) + " " + kDemoAnswerValueName,
                      DemoAnswerOptionDescription());
    text += HelpEntry("-h, --help", "Shows this help and exits.");
    text +=
        "\n"
        "For each keyword it writes DIR/<keyword>-items.csv (the item export: GBK, CR LF)\n"
        "and DIR/<keyword>-grid.csv (the analysis of the week's hours). Progress goes to\n"
        "standard error.\n"
        "\n"
        "Exit codes: 0 all keywords done; 1 a run error (an unwritable folder, an\n"
        "unreadable keywords file); 2 a bad option or no keyword; 3 the marketplace asked\n"
        "for a login or a verification, or refused (the run stops at that keyword, whose\n"
        "files are written if it found items); 4 nothing collected for any keyword; 130\n"
        "stopped by Ctrl-C (finished keywords' files are kept).\n";
    return text;
}

}  // namespace dp::batch
