#pragma once
// The plan's moves as an iCalendar file (RFC 5545) that common calendars
// import: one event per relisted item at its relist moment, in UTC, with a
// reminder ten minutes before.
#include <string>

#include "plan/DelistPlan.h"

namespace dp {

// Minutes before the relist moment that the calendar reminds the seller.
constexpr int kReminderMinutes = kRelistLeadMinutes;

// UTF-8 with CR LF line ends and lines folded at 75 octets, as the format
// asks; an event's summary is "重新上架：<title or id>", its description the
// item's address and the suggested delisting time.
std::string PlanCalendarContent(const DelistPlan& plan);

}  // namespace dp
