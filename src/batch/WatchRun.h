#pragma once
// `watch run`, and the cookie file a schedule's runs use.
#include <string>

#include "batch/WatchOptions.h"
#include "collect/PageOutcome.h"

namespace dp::batch {

int WatchRunMain(const WatchOptions& options);
// What a keyword blocked by the marketplace is told, by the block's kind
// (login, verification, refusal), as the batch command advises it.
std::string WatchBlockedAdvice(PageOutcome kind);
// The cookie file given to `watch schedule`: checked now, and its path
// (never the cookie) kept in the data folder's store for every scheduled
// run. False, with the reason said, when it cannot be used.
bool RecordWatchCookieFile(const WatchOptions& options);

}  // namespace dp::batch
