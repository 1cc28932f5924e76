/*
 * Connects rule downloads to the rule book. RuleTextRefusal parses a downloaded rule, matches it
 * to its index entry and runs its own test cases. RuleBookChecks adds the book's dates and an
 * activation step to that check. AddInstalledRules loads the rule folder into the book, and
 * RollBackRules restores the folder first and rebuilds the book from it only afterwards. Every
 * line meant for the user passes through Words with a Chinese and an English text.
 */
#include "update/RuleBookUpdate.h"

#include "update/RuleFolder.h"
#include "update/RulesWords.h"

namespace dp {

std::optional<std::string> RuleTextRefusal(std::string_view json, const RulesIndexEntry& entry) {
    const RuleParse parse = ParseRule(json);
    // The checks run in a fixed order and only the first failure is reported: parsing, then name
    // and date, then whether there are cases, then each case in turn.
    if (!parse.rule)
        return Words("规则无法读取（" + parse.error + "）", "it cannot be read: " + parse.error);
    const PageRule& rule = *parse.rule;
    if (rule.Name() != entry.name || rule.Date() != entry.date)
        return Words("文件里是规则 " + rule.Label() + "，与规则清单不符",
                     "the file holds rule " + rule.Label() + ", not the index's");
    const std::vector<RuleCaseResult> results = RunRuleCases(rule);
    if (results.empty())
        return Words("规则没有测试用例", "it has no test case");
    for (const RuleCaseResult& result : results) {
        if (!result.passed)
            return Words("测试用例“" + result.name + "”未通过：" + result.difference,
                         "its case \"" + result.name + "\" fails: " + result.difference);
    }
    return std::nullopt;
}

RuleChecks RuleBookChecks(RuleBook& book) {
    RuleChecks checks;
    checks.check = RuleTextRefusal;
    // Both lambdas hold the book by reference, so the book must outlive the returned checks. An
    // unknown name gives an empty date.
    checks.dateOf = [&book](const std::string& name) {
        const std::shared_ptr<const PageRule> rule = book.Find(name);
        return rule ? rule->Date() : std::string();
    };
    checks.activate = [&book](const std::vector<RuleFile>& installed) {
        for (const RuleFile& file : installed)
            book.Add(ParseRule(file.json).rule);
    };
    return checks;
}

std::vector<std::string> AddInstalledRules(RuleBook& book,
                                           const std::filesystem::path& dataFolder) {
    std::vector<std::string> lines;
    // An empty data folder means there are no installed rules, and nothing is read.
    if (dataFolder.empty())
        return lines;
    for (const RuleFile& file : RuleFolder(RuleFolder::In(dataFolder)).ReadInstalled()) {
        RuleParse parse = ParseRule(file.json);
        // A file whose rule has a name other than its file name is refused, just like one that
        // does not parse.
        if (!parse.rule || parse.rule->Name() != file.name) {
            lines.push_back(Words("已安装的规则 " + file.name + " 无法读取，未使用",
                                  "the installed rule " + file.name + " cannot be read; not used"));
            continue;
        }
        const std::shared_ptr<const PageRule> known = book.Find(file.name);
        // Dates compare as strings; on an equal date the rule already in the book stays.
        if (!known || parse.rule->Date() > known->Date())
            book.Add(std::move(parse.rule));
    }
    return lines;
}

RulesUpdateOutcome UpdateRuleBook(RuleBook& book, RulesUpdateRequest request) {
    // `request` is taken by value so the active rule's name can be filled in; when no rule is
    // active, the caller's name stays.
    if (const std::shared_ptr<const PageRule> active = book.Active())
        request.activeRule = active->Name();
    return UpdateRules(request, RuleBookChecks(book));
}

RuleRollback RollBackRules(RuleBook& book, const std::filesystem::path& dataFolder) {
    RuleRollback outcome;
    RuleFolder folder(RuleFolder::In(dataFolder));
    const RuleFolder::RolledBack back = folder.RollBack();
    // A failed rollback leaves the book untouched, because Reset comes only after the files are
    // back.
    if (!back.ok) {
        outcome.lines.push_back(back.error);
        return outcome;
    }
    book.Reset();
    outcome.lines = AddInstalledRules(book, dataFolder);
    for (const std::string& name : back.restored)
        outcome.lines.push_back(Words("已恢复之前的规则 ", "previous rule restored: ") +
                                (book.Find(name) ? book.Find(name)->Label() : name));
    for (const std::string& name : back.removed)
        outcome.lines.push_back(Words("已移除规则 ", "rule removed: ") + name);
    // If the earlier rule is no longer in the book, "classic" is tried. If neither is set, no rule
    // is remembered and no rule line is shown, yet `ok` is still true.
    if (!book.SetActive(back.activeBefore))
        book.SetActive(std::string("classic"));
    if (const std::shared_ptr<const PageRule> active = book.Active()) {
        RememberRuleName(dataFolder, active->Name());
        outcome.lines.push_back(Words("页面规则：", "page rule: ") + active->Label());
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace dp
