#pragma once
// The start-up check of the maker's version page.
#include <chrono>
#include <memory>

#include "model/Session.h"

namespace dp {

// However fast the page arrives, the outcome shows only after this wait.
constexpr std::chrono::milliseconds kUpdateCheckWait{2000};

// Runs once per start on a thread of its own and registers with the session
// while it runs. Fetches versionHost + "/40.html", waits kUpdateCheckWait and
// writes the outcome into status-bar part 3: the newer version's text (and
// offers to open the page), "已是最新版", or "检查失败" when the page could not
// be fetched. Returns at once, touching nothing, when the session closes.
void UpdateCheck(const std::shared_ptr<Session>& session);

}  // namespace dp
