/*
 * Lays out a press's block of reserved rows: page 1 of the whole marketplace by popularity owns 48
 * rows, every other page 44, and the page count comes from the choice text.
 */
#include "collect/CollectJob.h"

namespace dp {

namespace {
bool WholeMarketByPopularity(int source, int sort) {
    return source == 1 && sort == 1;
}
}  // namespace

int PageOffset(int source, int sort, int page) {
    if (page <= 1)
        return 0;
    const int first = WholeMarketByPopularity(source, sort) ? 48 : 44;
    // Page 3 of source 1, sort 1: 48 + 44 = 92.
    return first + (page - 2) * 44;
}

int PageRunLength(int source, int sort, int page) {
    return page == 1 && WholeMarketByPopularity(source, sort) ? 48 : 44;
}

int ReservedRows(int source, int sort, int pages) {
    return (WholeMarketByPopularity(source, sort) ? 48 : 44) + (pages - 1) * 44;
}

int PagesOfChoice(const std::string& choiceText) {
    static const std::string three = "前3页";
    static const std::string two = "前2页";
    if (choiceText == three)
        return 3;
    if (choiceText == two)
        return 2;
    return 1;
}

}  // namespace dp
