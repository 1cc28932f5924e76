#include "collect/CollectJob.h"

#include <string>

namespace dp {

namespace {
bool WholeMarketByPopularity(int source, int sort) {
    return source == 1 && sort == 1;
}
}  // namespace

int64_t MakeJobCode(int source, int sort, int page, int64_t firstRow) {
    if (source < 1 || source > 9 || sort < 1 || sort > 9 || page < 1 || page > 9 || firstRow < 0 ||
        firstRow >= 1'000'000'000'000'000) {
        return -1;
    }
    const std::string text = std::to_string(source) + std::to_string(sort) + std::to_string(page) +
                             std::to_string(firstRow);
    return std::stoll(text);
}

std::optional<CollectJob> DecodeJobCode(int64_t code) {
    if (code < 0)
        return std::nullopt;
    const std::string text = std::to_string(code);
    if (text.size() < 4 || text[0] == '0' || text[1] == '0' || text[2] == '0') {
        return std::nullopt;
    }
    CollectJob job;
    job.source = text[0] - '0';
    job.sort = text[1] - '0';
    job.page = text[2] - '0';
    job.firstRow = std::stoll(text.substr(3));
    return job;
}

int PageOffset(int source, int sort, int page) {
    if (page <= 1)
        return 0;
    const int first = WholeMarketByPopularity(source, sort) ? 48 : 44;
    return first + (page - 2) * 44;
}

int PageRunLength(int source, int sort, int page) {
    return page == 1 && WholeMarketByPopularity(source, sort) ? 48 : 44;
}

int ReservedRows(int source, int sort, int pages) {
    return (WholeMarketByPopularity(source, sort) ? 48 : 44) + (pages - 1) * 44;
}

}  // namespace dp
