// The analysis' settings as the window's settings file holds them, read by
// the batch command and the watch without the toolkit.
#include <gtest/gtest.h>

#include <fstream>

#include "run/AnalysisSettings.h"
#include "support/TempFolder.h"

namespace dp::tests {
namespace {

// 24 figures as the window writes them: a QStringList in an INI file.
std::string Figures(double first, double rest) {
    std::string text = std::to_string(first);
    for (int h = 1; h < kGridHours; ++h)
        text += ", " + std::to_string(rest);
    return text;
}

TEST(AnalysisSettings, TheWindowsFileGivesTheProfileAndThePicks) {
    ActivityProfile skewed{};
    skewed[0] = 24.0 / 47;
    for (int h = 1; h < kGridHours; ++h)
        skewed[h] = 1.0 / 47;
    const struct {
        std::string text;
        bool ownProfile;
        int picks;
    } cases[] = {
        {"[analysis]\nactivityProfile=" + Figures(24, 1) + "\npicks=7\n", true, 7},
        {"[General]\nx=1\n\r\n[analysis]\r\nactivityProfile=\"" + Figures(24, 1) + "\"\r\n", true,
         kDefaultPicks},
        // Not 24 figures, a negative one, words, a number of picks out of range.
        {"[analysis]\nactivityProfile=1, 2, 3\npicks=0\n", false, kDefaultPicks},
        {"[analysis]\nactivityProfile=" + Figures(-1, 1) + "\npicks=2001\n", false, kDefaultPicks},
        {"[analysis]\nactivityProfile=" + Figures(1, 1) + "x\npicks=two\n", false, kDefaultPicks},
        // The same keys in another group are not the analysis'.
        {"[window]\nactivityProfile=" + Figures(24, 1) + "\npicks=9\n", false, kDefaultPicks},
        {"", false, kDefaultPicks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const AnalysisSettings settings = ParseAnalysisSettings(c.text);
        EXPECT_EQ(settings.picks, c.picks);
        if (c.ownProfile) {
            for (int h = 0; h < kGridHours; ++h)
                EXPECT_NEAR(settings.profile[h], skewed[h], 1e-6) << h;
        } else {
            EXPECT_EQ(settings.profile, DefaultActivityProfile());
        }
    }
}

TEST(AnalysisSettings, AMissingOrOversizedFileGivesTheDefaults) {
    const std::filesystem::path folder = NewTempFolder("dp-settings-");
    EXPECT_EQ(ReadAnalysisSettings(SettingsFileIn(folder)), AnalysisSettings{});
    {
        std::ofstream file(SettingsFileIn(folder), std::ios::binary);
        file << "[analysis]\npicks=5\n";
    }
    EXPECT_EQ(ReadAnalysisSettings(SettingsFileIn(folder)).picks, 5);
    {
        std::ofstream file(SettingsFileIn(folder), std::ios::binary);
        file << "[analysis]\npicks=5\n" << std::string(1 << 20, '#');
    }
    EXPECT_EQ(ReadAnalysisSettings(SettingsFileIn(folder)), AnalysisSettings{});
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace dp::tests
