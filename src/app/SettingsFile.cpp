/*
 * Opens the INI settings file in the default config folder, through Qt's path conversion.
 */
#include "app/SettingsFile.h"

#include "app/QtPath.h"
#include "run/AnalysisSettings.h"
#include "store/UserFolders.h"

namespace dp::app {

QSettings OpenSettings() {
    return QSettings(FromPath(SettingsFileIn(DefaultConfigDir())), QSettings::IniFormat);
}

}  // namespace dp::app
