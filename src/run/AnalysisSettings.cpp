/*
 * Reads the analysis choices from the INI-style settings file without a toolkit. The file is read
 * with a size bound and split into trimmed lines, and only the activityProfile and picks keys of
 * the "[analysis]" group are used. A value that fails to parse or is out of range leaves the
 * default in place, so any text gives a complete set of settings.
 */
#include "run/AnalysisSettings.h"

#include <charconv>
#include <cstdint>

#include "file/BoundedFile.h"

namespace dp {

namespace {

// The window's file holds a few short groups; anything larger is not it.
constexpr uintmax_t kMaxSettingsFileBytes = uintmax_t{256} << 10;

// Double quotes are stripped along with blanks and carriage returns, so "\"3\"" and "3\r" both
// give "3"; text with nothing else gives "".
std::string Trimmed(std::string text) {
    const char* blanks = " \t\r\"";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool ParseNumber(const std::string& text, double& out) {
    const std::string t = Trimmed(text);
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole trimmed text must be a number: "2x" and "" fail, and from_chars takes no leading
    // '+'.
    return error == std::errc() && end == t.data() + t.size() && !t.empty();
}

bool ParseProfile(const std::string& value, ActivityProfile& out) {
    std::array<double, kGridHours> figures{};
    size_t start = 0;
    for (int h = 0; h < kGridHours; ++h) {
        const size_t comma = value.find(',', start);
        const bool last = h == kGridHours - 1;
        // Every figure but the last must be followed by a comma, and the last by none. With one
        // figure too few, no comma follows a figure that is not the last; with one too many, a
        // comma follows the last. Both fail.
        if (last != (comma == std::string::npos))
            return false;  // not exactly 24 figures
        const std::string figure = value.substr(start, last ? std::string::npos : comma - start);
        if (!ParseNumber(figure, figures[h]))
            return false;
        start = comma + 1;
    }
    // The figures count only if NormaliseProfile accepts them.
    return NormaliseProfile(figures, out);
}

}  // namespace

std::filesystem::path SettingsFileIn(const std::filesystem::path& configDir) {
    return configDir / "delist-planner.conf";
}

AnalysisSettings ParseAnalysisSettings(const std::string& text) {
    AnalysisSettings settings;
    std::string group;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        // Lines outside "[analysis]", and lines inside it without '=', are skipped; a later valid
        // value for a key replaces an earlier one.
        if (group != "analysis" || equals == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = line.substr(equals + 1);
        if (key == "activityProfile") {
            ActivityProfile profile{};
            if (ParseProfile(value, profile))
                settings.profile = profile;
        } else if (key == "picks") {
            double picks = 0;
            // Picks must be a whole number from 1 to kMaxPicks: "3" is kept, while "3.5" or "0"
            // leave the earlier value.
            if (ParseNumber(value, picks) && picks >= 1 && picks <= kMaxPicks &&
                picks == static_cast<int>(picks))
                settings.picks = static_cast<int>(picks);
        }
    }
    return settings;
}

AnalysisSettings ReadAnalysisSettings(const std::filesystem::path& file) {
    const FileBytes read = ReadBoundedFile(file, kMaxSettingsFileBytes);
    return read.ok ? ParseAnalysisSettings(read.bytes) : AnalysisSettings{};
}

AnalysisOptions AnalysisOptionsOf(const AnalysisSettings& settings) {
    AnalysisOptions options;
    options.picks = settings.picks;
    options.profile = settings.profile;
    return options;
}

}  // namespace dp
