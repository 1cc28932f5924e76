#pragma once
// The analysis' choices that the window, the batch command and the weekly
// watch share: the buyers' activity profile and the number of recommended
// hours. They are kept in the one settings file beside the kept cookie
// (delist-planner.conf, the window's INI file), read here without a toolkit.
#include <filesystem>
#include <string>

#include "analysis/SlotAnalysis.h"

namespace dp {

struct AnalysisSettings {
    ActivityProfile profile = DefaultActivityProfile();
    int picks = kDefaultPicks;  // 1 .. kMaxPicks

    friend bool operator==(const AnalysisSettings&, const AnalysisSettings&) = default;
};

// The settings file in a config folder: <folder>/delist-planner.conf.
std::filesystem::path SettingsFileIn(const std::filesystem::path& configDir);

// The settings of the file's text: "[analysis]" with "activityProfile=" (24
// figures separated by commas, as the window writes them) and "picks=".
// A missing or unusable value is the default's.
AnalysisSettings ParseAnalysisSettings(const std::string& text);
// The file's settings; a file that is missing, too large or unreadable gives
// the defaults.
AnalysisSettings ReadAnalysisSettings(const std::filesystem::path& file);

// The grid's options of these settings (the once-only count, as the window).
AnalysisOptions AnalysisOptionsOf(const AnalysisSettings& settings);

}  // namespace dp
