#pragma once
// The window's settings, its layout and the analysis' choices alike, in one
// file beside the kept cookie: $XDG_CONFIG_HOME/delist-planner/delist-planner.conf,
// on Windows %LOCALAPPDATA%\delist-planner\delist-planner.conf. Nothing goes
// in the registry, so an uninstall that removes the folder leaves nothing.
// The analysis' part (the buyers' activity, the number of recommended hours)
// is read by the batch command and the watch too: run/AnalysisSettings.
#include <QSettings>

namespace dp::app {

QSettings OpenSettings();

}  // namespace dp::app
