#pragma once
// The schedule as `watch status` and the watch page tell it: "已设置" only
// for a schedule the scheduler took, the crontab lines to paste when it did
// not, and which data folder the scheduled run uses, compared with the one
// shown.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "watch/Scheduler.h"

namespace dp {

// One entry a line, UTF-8, in the message language; the crontab lines of a
// schedule not taken are entries of their own, as they are to be pasted.
std::vector<std::string> ScheduleStatusLines(const ScheduleState& state,
                                             const std::filesystem::path& shownDataDir,
                                             int64_t nowUnixSeconds);

// Whether two names lead to the same folder (either may not exist yet).
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace dp
