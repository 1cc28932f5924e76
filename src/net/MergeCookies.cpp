#include "net/MergeCookies.h"

#include "text/Text.h"

#include <unordered_set>
#include <vector>

namespace dp {
namespace {

// The name of a cookie entry: the text before its first "=", or the whole entry.
std::string CookieName(const std::string& entry) {
    const int equals = Find(entry, "=");
    return Trim(equals > 0 ? Left(entry, equals - 1) : entry);
}

bool IsDeleted(const std::string& entry) {
    static constexpr std::string_view kDeleted = "=deleted";
    return entry.size() >= kDeleted.size() &&
           entry.compare(entry.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0;
}

}  // namespace

std::string MergeCookies(std::string& oldCookies, std::string& newCookies) {
    oldCookies = RemoveAllSpaces(oldCookies);
    newCookies = RemoveAllSpaces(newCookies);

    // New cookies first, then every old one whose name is not yet present.
    std::vector<std::string> merged = Split(newCookies, ";");
    std::unordered_set<std::string> names;
    for (const std::string& entry : merged)
        names.insert(CookieName(entry));
    for (std::string& entry : Split(oldCookies, ";")) {
        if (!names.insert(CookieName(entry)).second)
            continue;
        merged.push_back(std::move(entry));
    }

    std::string joined;
    for (const std::string& entry : merged) {
        if (IsDeleted(entry))
            continue;
        joined += entry;
        joined += "; ";
    }
    if (joined.size() >= 2)
        joined.resize(joined.size() - 2);

    // Exact duplicates (name and value) keep their first occurrence only.
    std::unordered_set<std::string> seen;
    std::string result;
    for (std::string& piece : Split(joined, "; ")) {
        if (!seen.insert(piece).second)
            continue;
        if (!result.empty() || seen.size() > 1)
            result += "; ";
        result += piece;
    }
    oldCookies = result;
    return result;
}

}  // namespace dp
