/*
 * Writes plan targets as ';'-separated entries, each an item id followed by weekday, hour and
 * minute separated by spaces. Reading is lenient: an entry with a bad id, an out-of-range number
 * or extra text is skipped, and the rest still load. Writing skips bad ids too, so what is written
 * reads back.
 */
#include "plan/PlanTargetsText.h"

#include <charconv>

namespace dp {

namespace {

// As many targets as the own items a run looks up, with room to spare.
constexpr size_t kMostTargets = 10000;

bool IsItemId(std::string_view id) {
    // Only ids of 8 to 13 ASCII digits pass, both when writing and when reading.
    if (id.size() < 8 || id.size() > 13)
        return false;
    for (char c : id)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool ReadNumber(std::string_view& text, int lowest, int highest, int& value) {
    // Leading spaces are skipped, so several blanks between fields are allowed. For example, " 22
    // 30" with the range 0–23 reads 22 and leaves " 30".
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A minus sign parses but fails the range check.
    if (error != std::errc() || value < lowest || value > highest)
        return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

}  // namespace

std::string PlanTargetsText(const PlanTargets& targets) {
    std::string text;
    for (const auto& [id, target] : targets) {
        if (!IsItemId(id))
            continue;
        if (!text.empty())
            text += ';';
        text += id + ' ' + std::to_string(target.dayOfWeek) + ' ' + std::to_string(target.hour) +
                ' ' + std::to_string(target.minute);
    }
    return text;
}

PlanTargets PlanTargetsFromText(std::string_view text) {
    PlanTargets targets;
    // Reading stops after kMostTargets entries, which bounds memory on an overlong line.
    while (!text.empty() && targets.size() < kMostTargets) {
        const size_t end = text.find(';');
        std::string_view entry = text.substr(0, end);
        // Without another ';', the rest of the text is the last entry.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t blank = entry.find(' ');
        if (blank == std::string_view::npos)
            continue;
        const std::string_view id = entry.substr(0, blank);
        // The blank stays in entry, and ReadNumber's space skipping consumes it.
        entry.remove_prefix(blank);
        PlanTarget target;
        // The final empty() check rejects extra fields, e.g. "600000000001 5 22 30 1".
        if (IsItemId(id) && ReadNumber(entry, 1, 7, target.dayOfWeek) &&
            ReadNumber(entry, 0, 23, target.hour) && ReadNumber(entry, 0, 59, target.minute) &&
            entry.empty())
            targets.emplace(std::string(id), target);
    }
    return targets;
}

}  // namespace dp
