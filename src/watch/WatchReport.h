#pragma once
// The watch run's report: report.txt (UTF-8, a line per finding) and
// report.html (one self-contained page with the heat maps as embedded PNG).
#include <string>
#include <vector>

#include "text/DateTime.h"
#include "watch/WatchFindings.h"

namespace dp {

// Per keyword: "<keyword>：新竞品 N 件，消失竞品 M 件，下架时间变了 K 件", the recommended
// hours now and how they changed, one "移动：<id> <title> <from> → <to>，重新上架
// <yyyy-mm-dd HH:MM>" per own item to move, the own items whose time changed,
// or what happened to a keyword that was not collected and what to do.
std::string WatchReportText(const std::vector<KeywordFindings>& findings, const DateTime& madeAt);
std::string WatchReportHtml(const std::vector<KeywordFindings>& findings, const DateTime& madeAt);

// The lines of one keyword (UTF-8, each ending in "\n").
std::string KeywordReportText(const KeywordFindings& f);

}  // namespace dp
