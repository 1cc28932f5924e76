#include "app/SettingsFile.h"

#include "app/QtPath.h"
#include "store/UserFolders.h"

namespace dp::app {

QSettings OpenSettings() {
    return QSettings(FromPath(DefaultConfigDir() / "delist-planner.conf"), QSettings::IniFormat);
}

}  // namespace dp::app
