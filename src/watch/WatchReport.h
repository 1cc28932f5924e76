#pragma once
// The watch run's report: report.txt (UTF-8, a line per finding) and
// report.html (one self-contained page with the heat maps as embedded PNG).
#include <string>
#include <vector>

#include "text/DateTime.h"
#include "watch/WatchFindings.h"

namespace dp {

// The first line says what the seller must act on (or that nothing is to be
// done). Then the own items: one plan over all keywords, one "移动：<id>
// <title> <from> → <to>，重新上架 <yyyy-mm-dd HH:MM>（<reason>）" per item to move,
// the items whose time changed. Then per keyword: "<keyword>：新竞品 N 件，消失竞品
// M 件，下架时间变了 K 件", the competitors that came and went, the recommended
// hours now and as the previous run said them; or what happened to a keyword
// that was not collected and what to do.
std::string WatchReportText(const WatchFindings& findings, const DateTime& madeAt);
std::string WatchReportHtml(const WatchFindings& findings, const DateTime& madeAt);

// The lines of one keyword (UTF-8, each ending in "\n").
std::string KeywordReportText(const KeywordFindings& f);
// The lines of the own items' plan (UTF-8); "" without own items.
std::string OwnItemsReportText(const WatchFindings& findings);

}  // namespace dp
