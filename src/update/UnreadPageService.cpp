/*
 * Links a rule book to one RulesUpdater and to the diagnostics folder: every update passes the
 * book's active rule name for the rollback point, and KeepPage saves an answer no rule read.
 */
#include "update/UnreadPageService.h"

#include "update/RuleBookUpdate.h"
#include "update/SearchDiagnostics.h"

namespace dp {

UnreadPageService::UnreadPageService(RuleBook& book, RulesUpdateRequest request)
    : m_book(book),
      m_dataFolder(request.dataFolder),
      m_updater(std::move(request), RuleBookChecks(book)) {}

RulesUpdateOutcome UnreadPageService::Update(const CancelToken& cancel) {
    const std::shared_ptr<const PageRule> active = m_book.Active();
    // With no active rule, the name is "".
    return m_updater.Update(active ? active->Name() : std::string(), &cancel);
}

bool UnreadPageService::UpdateRules(const CancelToken& cancel) {
    return Update(cancel).state == RulesUpdateOutcome::State::Updated;
}

std::string UnreadPageService::KeepPage(const std::string& url, const std::string& requestHeaders,
                                        const PageAnswer& answer) {
    // With no data folder, nothing is saved and the outcome line is "".
    if (m_dataFolder.empty())
        return {};
    SearchAnswerRecord record;
    record.url = url;
    record.requestHeaders = requestHeaders;
    record.status = answer.status;
    // The answer's headers are not kept; only its status and page go into the record.
    record.body = answer.page;
    const SavedDiagnostics saved = SaveSearchDiagnostics(m_dataFolder, record);
    return saved.file.empty() ? std::string() : DiagnosticsOutcomeText(saved.file);
}

}  // namespace dp
