/*
 * Keeps the installed rule files in <data folder>/rules and one level of backup in its previous/
 * subfolder. Install empties previous/ and copies there each rule it will overwrite. It then
 * writes update.json, naming the rule active before and which names were added or replaced, and
 * only after that writes the new files. RollBack reads that note, copies the replaced rules back,
 * deletes the added ones and removes previous/. Each Install discards the backup of the one
 * before, so only the last update can be rolled back.
 */
#include "update/RuleFolder.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>

#include "file/BoundedFile.h"
#include "file/PathErrorText.h"
#include "file/SafeFile.h"
#include "text/PathText.h"
#include "update/RulesIndex.h"
#include "update/RulesWords.h"

namespace dp {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPreviousFolder = "previous";
constexpr const char* kNoteName = "update.json";
// 64 KiB.
constexpr uintmax_t kMaxNoteBytes = 64u << 10;

fs::path RulePath(const fs::path& folder, const std::string& name) {
    // Names are UTF-8; PathFromUtf8 turns "<name>.json" into a path of the platform.
    return folder / PathFromUtf8(name + ".json");
}

std::optional<std::string> ReadRule(const fs::path& path) {
    // A rule file that is too large or cannot be read gives nullopt, whatever the reason.
    FileBytes read = ReadBoundedFile(path, kMaxRuleFileBytes);
    if (!read.ok)
        return std::nullopt;
    return std::move(read.bytes);
}

std::string Failed(int code, const fs::path& path) {
    return Utf8FromPath(path) + Words("：", ": ") + PathErrorText(code, path);
}

}  // namespace

fs::path RuleFolder::In(const fs::path& dataFolder) {
    return dataFolder / "rules";
}

std::vector<RuleFile> RuleFolder::ReadInstalled() const {
    std::vector<RuleFile> rules;
    std::error_code error;
    // An error opening or stepping through the folder quietly ends the walk, keeping the rules
    // found so far; a missing folder gives an empty list.
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& path = it->path();
        const std::string name = Utf8FromPath(path.stem());
        // Only files named <rule name>.json qualify. The walk does not go into subfolders, and
        // previous/ has no .json extension.
        if (path.extension() != ".json" || !IsRuleName(name))
            continue;
        if (std::optional<std::string> json = ReadRule(path))
            rules.push_back({name, std::move(*json)});
    }
    // Directory order is unspecified, so the list is sorted by name to give a stable result.
    std::sort(rules.begin(), rules.end(),
              [](const RuleFile& a, const RuleFile& b) { return a.name < b.name; });
    return rules;
}

std::optional<std::string> RuleFolder::ReadInstalled(const std::string& name) const {
    // The name is checked before it becomes part of a path.
    if (!IsRuleName(name))
        return std::nullopt;
    return ReadRule(RulePath(m_folder, name));
}

std::string RuleFolder::Install(const std::vector<RuleFile>& rules,
                                const std::string& activeBefore) {
    const fs::path previous = m_folder / kPreviousFolder;
    std::error_code error;
    // The old backup goes first; remove_all on a missing folder is not an error.
    fs::remove_all(previous, error);
    if (error)
        return Failed(error.value(), previous);
    fs::create_directories(previous, error);
    if (error)
        return Failed(error.value(), previous);

    nlohmann::json note = {{"active", activeBefore},
                           {"added", nlohmann::json::array()},
                           {"replaced", nlohmann::json::array()}};
    // Each name is sorted by whether a readable file of it exists now. Readable ones are copied
    // and listed as replaced; the others are listed as added, so a rollback deletes them.
    for (const RuleFile& rule : rules) {
        if (std::optional<std::string> old = ReadInstalled(rule.name)) {
            if (const int code = WriteFileSafely(RulePath(previous, rule.name), *old))
                return Failed(code, RulePath(previous, rule.name));
            note["replaced"].push_back(rule.name);
        } else {
            note["added"].push_back(rule.name);
        }
    }
    // The note is written after every backup copy and before any new file. So if a later write
    // fails, the note already lists everything a rollback must undo. If Install stops before this
    // point, there is no note and CanRollBack is false.
    if (const int code = WriteFileSafely(previous / kNoteName, note.dump(2) + "\n"))
        return Failed(code, previous / kNoteName);
    for (const RuleFile& rule : rules) {
        if (const int code = WriteFileSafely(RulePath(m_folder, rule.name), rule.json))
            return Failed(code, RulePath(m_folder, rule.name));
    }
    return {};
}

bool RuleFolder::CanRollBack() const {
    std::error_code error;
    return fs::is_regular_file(m_folder / kPreviousFolder / kNoteName, error);
}

RuleFolder::RolledBack RuleFolder::RollBack() {
    RolledBack outcome;
    const fs::path previous = m_folder / kPreviousFolder;
    const FileBytes read = ReadBoundedFile(previous / kNoteName, kMaxNoteBytes);
    // Parsing without exceptions turns bad JSON into a discarded value, which fails the object
    // test below.
    const nlohmann::json note =
        read.ok ? nlohmann::json::parse(read.bytes, nullptr, false) : nlohmann::json();
    if (!note.is_object() || !note.value("active", nlohmann::json()).is_string() ||
        !note.value("added", nlohmann::json()).is_array() ||
        !note.value("replaced", nlohmann::json()).is_array()) {
        const std::string where = Utf8FromPath(previous / kNoteName);
        // "No rule update to roll back" is given only when the note is missing (ENOENT); any other
        // read or format failure names the note.
        outcome.error =
            read.ok || read.refusal != ReadRefusal::System || read.systemError != ENOENT
                ? Words("无法读取回退记录 " + where, "cannot read the rollback note " + where)
                : Words("没有可以回退的规则更新", "no rule update to roll back");
        return outcome;
    }
    // Entries that are not strings or not rule names are skipped. The first backup that cannot be
    // read or written stops the rollback and leaves previous/ and its note in place.
    for (const nlohmann::json& name : note["replaced"]) {
        if (!name.is_string() || !IsRuleName(name.get<std::string>()))
            continue;
        const std::string text = name.get<std::string>();
        const std::optional<std::string> old = ReadRule(RulePath(previous, text));
        if (!old) {
            outcome.error =
                Words("无法读取之前的规则 " + text, "cannot read the previous rule " + text);
            return outcome;
        }
        if (const int code = WriteFileSafely(RulePath(m_folder, text), *old)) {
            outcome.error = Failed(code, RulePath(m_folder, text));
            return outcome;
        }
        outcome.restored.push_back(text);
    }
    for (const nlohmann::json& name : note["added"]) {
        if (!name.is_string() || !IsRuleName(name.get<std::string>()))
            continue;
        std::error_code error;
        // An error removing an added file is ignored, and its name is still reported as removed.
        fs::remove(RulePath(m_folder, name.get<std::string>()), error);
        outcome.removed.push_back(name.get<std::string>());
    }
    outcome.activeBefore = note["active"].get<std::string>();
    std::error_code error;
    // Removing previous/ ends the rollback; CanRollBack is false from then until the next Install.
    fs::remove_all(previous, error);
    outcome.ok = true;
    return outcome;
}

}  // namespace dp
