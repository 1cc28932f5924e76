/*
 * Names the basis of a slot analysis in one line. AnalysisBasisLine marks the rows that some grid
 * cell counted through CountedRows, turns each of those rows into a BasisPress with its collection
 * time looked up by press serial, and hands them to AnalysisBasisText, which names each distinct
 * keyword, time and search once, in order of first appearance.
 */
#include "analysis/AnalysisBasis.h"

#include <algorithm>

#include "analysis/TimeText.h"
#include "text/Number.h"

namespace dp {

namespace {

// Empty texts are skipped, so a press with no keyword or no known search adds nothing; a repeat
// keeps its first position.
void AddOnce(std::vector<std::string>& list, const std::string& text) {
    if (!text.empty() && std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

std::string Joined(const std::vector<std::string>& list) {
    static const std::string separator = "、";
    std::string out;
    for (const std::string& text : list) {
        if (!out.empty())
            out += separator;
        out += text;
    }
    return out;
}

std::string SearchName(const BasisPress& press) {
    // Both unknown gives an empty name, which AddOnce drops; one known and one not gives a name
    // such as 全网/？.
    if (press.source == 0 && press.sort == 0)
        return {};
    const std::string source = press.source == 1 ? "全网" : press.source == 2 ? "天猫" : "？";
    const std::string sort = press.sort == 1 ? "人气" : press.sort == 2 ? "销量" : "？";
    return source + "/" + sort;
}

}  // namespace

std::string AnalysisBasisText(const std::vector<BasisPress>& presses, int countedItems) {
    std::vector<std::string> keywords;
    std::vector<std::string> times;
    std::vector<std::string> searches;
    bool timeUnknown = false;
    for (const BasisPress& press : presses) {
        AddOnce(keywords, press.keyword);
        // Rows without a collection time only raise a flag, so the line can say whether none or
        // only some of the times are unknown.
        if (press.collected)
            AddOnce(times,
                    TimeText(*press.collected, 1, 2) + " " + TimeText(*press.collected, 1, 4));
        else
            timeUnknown = true;
        AddOnce(searches, SearchName(press));
    }
    static const std::string dot = " · ";
    std::string line = "依据：";
    line += keywords.empty() ? "（无关键词）" : Joined(keywords);
    line += dot + IntegerToText(countedItems) + " 件";
    if (!times.empty())
        line += dot + Joined(times) + " 采集";
    if (timeUnknown)
        line += dot + (times.empty() ? "采集时间不详" : "另有采集时间不详的行");
    if (!searches.empty())
        line += dot + Joined(searches);
    return line;
}

std::string AnalysisBasisLine(const SlotAnalysis& analysis, const std::vector<RowOrigin>& origins,
                              const std::map<uint64_t, DateTime>& collectedAt) {
    // Only rows listed in some cell's rows count; own items sit in ownRows, so they add no
    // keyword, time or search.
    const std::vector<bool> counted = CountedRows(analysis, origins.size());
    std::vector<BasisPress> presses;
    for (size_t i = 0; i < origins.size(); ++i) {
        if (!counted[i])
            continue;
        const RowOrigin& origin = origins[i];
        // The press starts with no time and gets one only when collectedAt holds its serial.
        BasisPress press{origin.keyword, origin.source, origin.sort, std::nullopt};
        if (const auto it = collectedAt.find(origin.press); it != collectedAt.end())
            press.collected = it->second;
        presses.push_back(std::move(press));
    }
    std::string line = AnalysisBasisText(presses, analysis.countedItems);
    if (analysis.ownItemsAmongRows > 0) {
        line += " · 其中我的宝贝" + IntegerToText(analysis.ownItemsAmongRows) + "件，未计入竞品";
    }
    return line;
}

std::vector<bool> CountedRows(const SlotAnalysis& analysis, size_t rowCount) {
    std::vector<bool> counted(rowCount, false);
    for (const auto& day : analysis.cells) {
        for (const SlotCell& cell : day) {
            for (int index : cell.rows) {
                // Indexes outside 0..rowCount-1 are ignored rather than written.
                if (index >= 0 && static_cast<size_t>(index) < rowCount)
                    counted[static_cast<size_t>(index)] = true;
            }
        }
    }
    return counted;
}

}  // namespace dp
