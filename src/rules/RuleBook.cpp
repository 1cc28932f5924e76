/*
 * Keeps the process's set of rules and the one in use, and remembers that choice across runs in a
 * small file. The built-in texts are parsed once, on first use, into a static list, and a book
 * starts as a copy of it. RuleBook keeps its rules, active rule and data folder in one State
 * behind a mutex and hands out shared pointers, so a job holding a rule keeps it after the book
 * changes. Switch sets the active rule, then writes its name to <data folder>/rules/active for
 * RememberedRuleName to read back.
 */
#include "rules/RuleBook.h"

#include <algorithm>
#include <mutex>

#include "file/BoundedFile.h"
#include "file/SafeFile.h"
#include "rules/BuiltInRuleTexts.h"

namespace dp {

const std::vector<std::shared_ptr<const PageRule>>& BuiltInRules() {
    // A function-local static is built once even when threads race to the first call; a text that
    // fails ParseRule is dropped without a message.
    static const std::vector<std::shared_ptr<const PageRule>> rules = [] {
        std::vector<std::shared_ptr<const PageRule>> out;
        for (const BuiltInRuleText& text : BuiltInRuleTexts()) {
            // The tests hold every built-in rule to reading and passing its
            // cases; one that did not read is left out rather than crash.
            RuleParse parse = ParseRule(text.json);
            if (parse.rule)
                out.push_back(std::move(parse.rule));
        }
        return out;
    }();
    return rules;
}

std::shared_ptr<const PageRule> BuiltInRule(const std::string& name) {
    // Searches only the built-in list, not rules a RuleBook has added.
    for (const auto& rule : BuiltInRules()) {
        if (rule->Name() == name)
            return rule;
    }
    return nullptr;
}

struct RuleBook::State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<const PageRule>> rules;
    std::shared_ptr<const PageRule> active;
    std::filesystem::path dataFolder;
};

RuleBook::RuleBook() : m_state(std::make_shared<State>()) {
    Reset();
}

RuleBook& RuleBook::Shared() {
    static RuleBook book;
    return book;
}

std::shared_ptr<const PageRule> RuleBook::Active() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->active;
}

void RuleBook::Add(std::shared_ptr<const PageRule> rule) {
    if (!rule)
        return;
    std::lock_guard lock(m_state->mutex);
    auto& rules = m_state->rules;
    const auto same = std::find_if(rules.begin(), rules.end(),
                                   [&](const auto& r) { return r->Name() == rule->Name(); });
    // The new rule takes the old one's place in the order, and when the old one was active the new
    // one becomes active, so the active rule stays one the book holds.
    if (same != rules.end()) {
        if (m_state->active == *same)
            m_state->active = rule;
        *same = std::move(rule);
    } else {
        rules.push_back(std::move(rule));
    }
}

void RuleBook::SetActive(std::shared_ptr<const PageRule> rule) {
    if (!rule)
        return;
    // Add takes and releases the lock itself, so it must run before this lock is taken; std::mutex
    // is not recursive.
    Add(rule);
    std::lock_guard lock(m_state->mutex);
    m_state->active = std::move(rule);
}

bool RuleBook::SetActive(const std::string& name) {
    std::shared_ptr<const PageRule> rule = Find(name);
    if (!rule)
        return false;
    std::lock_guard lock(m_state->mutex);
    m_state->active = std::move(rule);
    return true;
}

std::shared_ptr<const PageRule> RuleBook::Find(const std::string& name) const {
    std::lock_guard lock(m_state->mutex);
    for (const auto& rule : m_state->rules) {
        if (rule->Name() == name)
            return rule;
    }
    return nullptr;
}

std::vector<std::shared_ptr<const PageRule>> RuleBook::All() const {
    std::lock_guard lock(m_state->mutex);
    std::vector<std::shared_ptr<const PageRule>> out;
    if (m_state->active)
        out.push_back(m_state->active);
    for (const auto& rule : m_state->rules) {
        // Compared by pointer: the active rule is skipped here because it was already put first.
        if (rule != m_state->active)
            out.push_back(rule);
    }
    return out;
}

void RuleBook::SetDataFolder(std::filesystem::path dataFolder) {
    std::lock_guard lock(m_state->mutex);
    m_state->dataFolder = std::move(dataFolder);
}

void RuleBook::Switch(std::shared_ptr<const PageRule> rule) {
    if (!rule)
        return;
    SetActive(rule);
    // The folder is copied under the lock and the file written after the lock is released, so the
    // write never holds the mutex.
    std::filesystem::path folder;
    {
        std::lock_guard lock(m_state->mutex);
        folder = m_state->dataFolder;
    }
    // A choice that cannot be remembered still holds for this run.
    if (!folder.empty())
        RememberRuleName(folder, rule->Name());
}

void RuleBook::Reset() {
    std::lock_guard lock(m_state->mutex);
    m_state->dataFolder.clear();
    m_state->rules = BuiltInRules();
    // When no built-in rule parsed, there is no active rule at all.
    m_state->active = m_state->rules.empty() ? nullptr : m_state->rules.front();
}

namespace {

std::filesystem::path ActiveFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "rules" / "active";
}

}  // namespace

std::string RememberedRuleName(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty())
        return {};
    // The read is bounded to 64 bytes; a read that is not ok gives "", as a fresh install does.
    const FileBytes file = ReadBoundedFile(ActiveFile(dataFolder), 64);
    if (!file.ok)
        return {};
    std::string text = file.bytes;
    // Trailing line ends and spaces are cut, so "h5api\r\n" gives "h5api"; the name is not
    // otherwise checked here.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

int RememberRuleName(const std::filesystem::path& dataFolder, const std::string& name) {
    std::error_code error;
    // The rules folder is made first; when that fails, its error code is returned and nothing is
    // written.
    std::filesystem::create_directories(dataFolder / "rules", error);
    if (error)
        return error.value();
    return WriteFileSafely(ActiveFile(dataFolder), name + "\n");
}

}  // namespace dp
