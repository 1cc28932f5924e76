/*
 * Runs one rules update: it fetches the index and its signature, checks the signature against each
 * trusted key, and parses the index. Each entry newer than the program's own rule is then fetched
 * and checked for size, SHA-256 and the rule reader's own checks. All the rules that pass are
 * installed together and then activated. RulesUpdater serializes updates and reuses a recent
 * outcome.
 */
#include "update/RulesUpdate.h"

#include "net/WebRequest.h"
#include "update/RuleFolder.h"
#include "update/RulesWords.h"

namespace dp {

namespace {

struct Fetched {
    std::string bytes;
    RequestFailure failure = RequestFailure::None;
    int status = 0;
    // Both must hold: a 404 has no transport failure yet fails here, and Unreachable then reports
    // it as "answered 404".
    bool Ok() const { return failure == RequestFailure::None && status == 200; }
};

// The cap becomes the request's response limit; the failure kind and the status code come back
// through the pointers into `fetched`.
Fetched Fetch(const std::string& url, size_t cap, const CancelToken* cancel) {
    Fetched fetched;
    WebRequestOptions options;
    options.cancel = cancel;
    options.maxResponseBytes = cap;
    options.failure = &fetched.failure;
    options.responseStatus = &fetched.status;
    fetched.bytes = WebRequest(url, options);
    return fetched;
}

// No failure means the host answered with a status other than 200; an oversized answer is a
// refusal, and anything else is a read failure.
std::string Unreachable(const std::string& url, const Fetched& fetched) {
    if (fetched.failure == RequestFailure::None)
        return Words("规则更新失败：" + url + " 回答 " + std::to_string(fetched.status),
                     "rule update failed: " + url + " answered " + std::to_string(fetched.status));
    if (fetched.failure == RequestFailure::Oversized)
        return Words("规则更新未采用：" + url + " 太大",
                     "rule update refused: " + url + " is too large");
    return Words("规则更新失败：无法读取 " + url, "rule update failed: cannot read " + url);
}

std::string RuleUrl(const std::string& versionHost, const std::string& url) {
    return url.front() == '/' ? versionHost + url : url;
}

// Which trusted key signs the index; the refusal line when none does.
std::optional<std::string> SignatureRefusal(const std::string& index, const std::string& minisig,
                                            const RulesTrust& trust) {
    // The first key that verifies accepts the index. A signature that fails under a key refuses at
    // once. OtherKey keeps the signer's key id, and any other fault marks the signature file as
    // malformed.
    std::string keyId;
    bool malformed = false;
    for (const MinisignKey& key : trust.keys) {
        const MinisignCheck check = VerifyMinisign(index, minisig, key);
        if (check.ok)
            return std::nullopt;
        switch (check.fault) {
            case MinisignFault::OtherKey:
                keyId = check.keyId;
                break;
            case MinisignFault::BadSignature:
            case MinisignFault::BadGlobalSignature:
                return Words("规则更新未采用：规则清单的签名不符，清单可能被改动过",
                             "rule update refused: the rules index's signature does not match; "
                             "the index may have been altered");
            default:
                malformed = true;
                break;
        }
    }
    // The untrusted-key line appears only when every key reported OtherKey; an empty key list also
    // falls through to the malformed line.
    if (!keyId.empty() && !malformed)
        return Words(
            "规则更新未采用：规则清单由不受信任的密钥 " + keyId + " 签名",
            "rule update refused: the rules index is signed by the untrusted key " + keyId);
    return Words("规则更新未采用：规则清单的签名文件无法读取",
                 "rule update refused: the rules index's signature file is malformed");
}

std::string RuleRefused(const RulesIndexEntry& entry, const std::string& chinese,
                        const std::string& english) {
    // Prefixes the rule's name and date to the reason, in the current language.
    return Words("规则 " + entry.name + " " + entry.date + " 未采用：" + chinese,
                 "rule " + entry.name + " " + entry.date + " refused: " + english);
}

}  // namespace

std::vector<std::string> RulesUpdateOutcome::Lines() const {
    std::vector<std::string> lines;
    if (!error.empty())
        lines.push_back(error);
    lines.insert(lines.end(), refusals.begin(), refusals.end());
    for (const RulesIndexEntry& entry : installed)
        lines.push_back(Words("已更新页面规则：" + entry.name + " " + entry.date,
                              "page rule updated: " + entry.name + " " + entry.date));
    // When every newer rule was refused, the refusals appear without the up-to-date line.
    if (state == State::UpToDate && refusals.empty())
        lines.push_back(Words("页面规则已是最新", "the page rules are up to date"));
    return lines;
}

RulesUpdateOutcome UpdateRules(const RulesUpdateRequest& request, const RuleChecks& checks) {
    RulesUpdateOutcome outcome;
    if (request.versionHost.empty())
        return outcome;
    const auto cancelled = [&] { return request.cancel && request.cancel->Cancelled(); };
    const std::string indexUrl = request.versionHost + "/rules/index.json";
    const Fetched index = Fetch(indexUrl, kMaxRulesIndexBytes, request.cancel);
    // The signature is fetched only after the index arrived whole with status 200.
    const Fetched minisig =
        index.Ok() ? Fetch(indexUrl + ".minisig", kMaxRulesSignatureBytes, request.cancel)
                   : Fetched{};
    // Checked after the fetches and before judging them, so a fetch cut short by cancelling
    // reports Cancelled, not Unreachable.
    if (cancelled()) {
        outcome.state = RulesUpdateOutcome::State::Cancelled;
        return outcome;
    }
    if (!index.Ok() || !minisig.Ok()) {
        // An oversized index counts as refused; any other fetch fault counts as unreachable. The
        // error names the index when it failed, otherwise the signature.
        outcome.state = index.failure == RequestFailure::Oversized
                            ? RulesUpdateOutcome::State::Refused
                            : RulesUpdateOutcome::State::Unreachable;
        outcome.error =
            index.Ok() ? Unreachable(indexUrl + ".minisig", minisig) : Unreachable(indexUrl, index);
        return outcome;
    }
    // The signature covers the raw bytes and is checked before parsing, so unsigned bytes never
    // reach the JSON parser.
    if (std::optional<std::string> refusal =
            SignatureRefusal(index.bytes, minisig.bytes, request.trust)) {
        outcome.state = RulesUpdateOutcome::State::Refused;
        outcome.error = *refusal;
        return outcome;
    }
    const RulesIndex list = ParseRulesIndex(index.bytes);
    if (!list.error.empty()) {
        outcome.state = RulesUpdateOutcome::State::Refused;
        outcome.error = Words("规则更新未采用：规则清单格式不对（" + list.error + "）",
                              "rule update refused: " + list.error);
        return outcome;
    }

    std::vector<RuleFile> passed;
    for (const RulesIndexEntry& entry : list.rules) {
        // The dates compare as strings, which follows calendar order. The "" of a rule the program
        // lacks is smaller than any date, so that rule is always fetched, and an equal or older
        // date is skipped without a fetch.
        if (entry.date <= checks.dateOf(entry.name))
            continue;
        const std::string url = RuleUrl(request.versionHost, entry.url);
        const Fetched rule = Fetch(url, kMaxRuleFileBytes, request.cancel);
        // Cancelling here drops even the rules that already passed: nothing is installed.
        if (cancelled()) {
            outcome.state = RulesUpdateOutcome::State::Cancelled;
            return outcome;
        }
        if (rule.failure == RequestFailure::Oversized) {
            // Shifting by 10 gives whole kilobytes, rounded down.
            const std::string limit = std::to_string(kMaxRuleFileBytes >> 10) + " KB";
            outcome.refusals.push_back(RuleRefused(entry, "规则文件超过 " + limit,
                                                   "the rule file is larger than " + limit));
            continue;
        }
        if (!rule.Ok()) {
            outcome.refusals.push_back(Unreachable(url, rule));
            continue;
        }
        if (Sha256Hex(rule.bytes) != entry.sha256) {
            outcome.refusals.push_back(RuleRefused(entry, "文件的 SHA-256 与规则清单不符",
                                                   "its SHA-256 differs from the index's"));
            continue;
        }
        // The reader's reason is one line and serves both languages.
        if (std::optional<std::string> failure = checks.check(rule.bytes, entry)) {
            outcome.refusals.push_back(RuleRefused(entry, *failure, *failure));
            continue;
        }
        passed.push_back({entry.name, rule.bytes});
        outcome.installed.push_back(entry);
    }
    // All the passed rules go in through a single Install, so one rollback point covers the whole
    // update. When it fails, installed is cleared, the refusals stay, and activate is not called.
    if (!passed.empty()) {
        RuleFolder folder(RuleFolder::In(request.dataFolder));
        if (const std::string error = folder.Install(passed, request.activeRule); !error.empty()) {
            outcome.state = RulesUpdateOutcome::State::Refused;
            outcome.error = Words("规则更新失败：" + error, "rule update failed: " + error);
            outcome.installed.clear();
            return outcome;
        }
        if (checks.activate)
            checks.activate(passed);
    }
    // Updated only when something was installed; refusals alone leave UpToDate.
    outcome.state = outcome.installed.empty() ? RulesUpdateOutcome::State::UpToDate
                                              : RulesUpdateOutcome::State::Updated;
    return outcome;
}

RulesUpdater::RulesUpdater(RulesUpdateRequest request, RuleChecks checks)
    : m_request(std::move(request)), m_checks(std::move(checks)) {}

// The mutex is held through the whole update, so a caller that waited finds the fresh outcome and
// gets it back within the pause, whatever activeRule it passes. m_lastTime is taken when the
// update ends, so the pause counts from then. A cancelled outcome is not kept, so the next caller
// asks again.
RulesUpdateOutcome RulesUpdater::Update(const std::string& activeRule, const CancelToken* cancel) {
    std::lock_guard lock(m_mutex);
    const SystemTime now = ClockNow();
    if (m_last && now - m_lastTime < kRulesUpdatePause)
        return *m_last;
    RulesUpdateRequest request = m_request;
    request.activeRule = activeRule;
    request.cancel = cancel;
    RulesUpdateOutcome outcome = UpdateRules(request, m_checks);
    if (outcome.state != RulesUpdateOutcome::State::Cancelled) {
        m_last = outcome;
        m_lastTime = ClockNow();
    }
    return outcome;
}

}  // namespace dp
