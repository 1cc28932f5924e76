/*
 * Builds one watch-list line: the keyword, then its source, sort and pages phrased as a
 * collection's conditions, then an own-item count only when own items exist.
 */
#include "watch/WatchText.h"

#include "store/CompareCollections.h"
#include "text/Number.h"

namespace dp {

std::string WatchListLine(const WatchedKeyword& keyword) {
    CollectionInfo info;
    info.source = keyword.source;
    info.sort = keyword.sort;
    info.pages = keyword.pages;
    std::string line = keyword.keyword + "  " + ConditionsText(info);
    if (!keyword.ownItems.empty())
        line += "  我的宝贝" + IntegerToText(static_cast<int64_t>(keyword.ownItems.size())) + "件";
    return line;
}

}  // namespace dp
