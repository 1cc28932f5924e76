/*
 * Reports a batch run's progress on one output stream. On a terminal, each keyword gets one bar
 * that is redrawn in place with a carriage return and an erase-line code. On any other stream, it
 * writes plain lines for each fetched page, the start of lookups, each tenth of the lookups and
 * each keyword's end. KeywordStarted resets the per-keyword state that Update relies on.
 * KeywordEnded, Line and Summary first erase any bar through EndBar, so their lines start on a
 * clean row. Every write goes through Put, which waits at most briefly, counts the lines the
 * stream could not take, and reports that count with the next write it takes whole.
 */
#include "batch/BatchProgress.h"

#include <algorithm>

#include "cli/BatchWords.h"
#include "text/Clock.h"
#include "text/ConsoleText.h"

namespace dp::batch {

using cli::Say;

namespace {

// The bar's cells. For example, 5 pages done of 12 asked fills 5*24/12 = 10 cells with '#' and
// leaves 14 as '-'.
constexpr int kBarWidth = 24;
// A terminal bar is redrawn at most once per this interval; updates that come sooner are skipped
// rather than queued.
constexpr std::chrono::milliseconds kRedrawInterval{100};
// How long a line waits for room in a full stream before it is dropped.
constexpr int kLineWaitMs = 100;

// Say gets the same three counts twice, once in English wording and once in Chinese.
std::string Counts(int items, int delistTimes, int failures) {
    return Say(std::to_string(items) + " items, " + std::to_string(delistTimes) +
                   " delisting times, " + std::to_string(failures) + " failures",
               std::to_string(items) + " 件商品，" + std::to_string(delistTimes) + " 个下架时间，" +
                   std::to_string(failures) + " 个失败");
}

}  // namespace

// Uses the index, total and shortened keyword that KeywordStarted last set, for example "[2/5]
// shoes".
std::string BatchProgress::Prefix() const {
    return "[" + std::to_string(m_index) + "/" + std::to_string(m_total) + "] " + m_keyword;
}

bool BatchProgress::Put(const std::string& text, Wait wait) {
    // Once a write had to be dropped, nothing waits until the stream takes
    // text again: a stream nobody reads costs the run no time.
    const int waitMs = m_dropped > 0 || wait == Wait::None ? 0 : kLineWaitMs;
    // If an earlier dropped line went out only in part, a newline ends it first, so the notice of
    // dropped lines starts on its own row.
    std::string out = text;
    if (m_dropped > 0) {
        out = (m_partial ? "\n" : "") +
              Say("(" + std::to_string(m_dropped) +
                      " lines of progress were not shown: standard error was not being read)\n",
                  "（有 " + std::to_string(m_dropped) +
                      " 行进度没有显示：标准错误输出没有被读取）\n") +
              text;
    }
    // Only a complete write clears the drop count. A partial write counts as one more dropped
    // line, and m_partial records that the row was left unfinished.
    const size_t written = WriteTextIfReady(m_out, out, waitMs);
    if (written == out.size()) {
        m_dropped = 0;
        m_partial = false;
        return true;
    }
    ++m_dropped;
    m_partial = m_partial || written > 0;
    return false;
}

void BatchProgress::Emit(const std::string& line) {
    Put(line + "\n", Wait::Briefly);
}

// Erases the bar's row only when something was actually drawn there. A plain stream never gets the
// escape codes.
void BatchProgress::EndBar() {
    if (m_terminal && m_barShown) {
        Put("\r\033[K", Wait::None);
        m_barShown = false;
    }
}

// The cut falls on a leading byte, so a multi-byte character is never split. For example, a
// 45-character keyword keeps its first 40 characters and then gets "…".
std::string ShownKeyword(const std::string& keyword) {
    // Counted in characters, not bytes: a UTF-8 character's first byte is
    // any but 10xxxxxx.
    size_t characters = 0;
    for (size_t i = 0; i < keyword.size(); ++i) {
        if ((static_cast<unsigned char>(keyword[i]) & 0xC0) == 0x80)
            continue;
        if (++characters > kShownKeywordCharacters)
            return keyword.substr(0, i) + "…";
    }
    return keyword;
}

void BatchProgress::KeywordStarted(int index, int total, const std::string& keyword, int pages) {
    EndBar();
    m_index = index;
    m_total = total;
    m_keyword = ShownKeyword(keyword);
    m_pages = pages;
    m_reportedPages = 0;
    m_reportedLookups = false;
    m_reportedTenth = -1;
    // Resetting to the clock's epoch means the first Update of the new keyword draws at once
    // instead of waiting out the interval.
    m_lastDraw = {};
    if (!m_terminal)
        Emit(Prefix() +
             Say(": collecting " + std::to_string(pages) + (pages == 1 ? " page" : " pages"),
                 "：采集 " + std::to_string(pages) + " 页"));
    Update({});
}

void BatchProgress::Update(const KeywordProgress& p) {
    if (m_terminal) {
        const auto now = ClockNow();
        // A clock that moved backwards (now before m_lastDraw) draws instead of waiting.
        if (now >= m_lastDraw && now - m_lastDraw < kRedrawInterval)
            return;
        m_lastDraw = now;
        // The pages fill the bar first, then the lookups fill it again.
        const int done = p.lookingUp ? p.lookupsDone : p.pagesDone;
        const int asked = p.lookingUp ? p.lookupsAsked : p.pagesAsked;
        // std::min caps the fill at the full width when done exceeds asked. When asked is zero,
        // the bar stays empty instead of dividing by zero.
        const int filled = asked > 0 ? std::min(kBarWidth, done * kBarWidth / asked) : 0;
        std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                          std::string(static_cast<size_t>(kBarWidth - filled), '-') + "]";
        std::string text = "\r\033[K" + Prefix() + " " + bar + " ";
        text += p.lookingUp ? std::to_string(done) + "/" + std::to_string(asked) +
                                  Say(" looked up (", " 已查询（") +
                                  Counts(p.items, p.delistTimes, p.failures) + Say(")", "）")
                            : Say("pages ", "页面 ") + std::to_string(done) + "/" +
                                  std::to_string(m_pages) + Say(", ", "，") +
                                  std::to_string(p.items) + Say(" items", " 件商品");
        // A redraw the stream could not take does not clear m_barShown, so EndBar still erases
        // whatever part of the bar is on the row.
        m_barShown = Put(text, Wait::None) || m_barShown;
        return;
    }
    // A line for every page fetched.
    for (; m_reportedPages < p.pagesDone && m_reportedPages < m_pages; ++m_reportedPages) {
        Emit(Prefix() + Say(": page ", "：第 ") + std::to_string(m_reportedPages + 1) + "/" +
             std::to_string(m_pages) + Say(" fetched", " 页已取到"));
    }
    if (!p.lookingUp)
        return;
    // The line announcing lookups is written once per keyword, on the first update that is in the
    // lookup phase.
    if (!m_reportedLookups) {
        m_reportedLookups = true;
        if (p.items == 0 && p.lookupsAsked == 0) {
            Emit(Prefix() + Say(": no items on the pages", "：页面上没有商品"));
        } else {
            Emit(Prefix() +
                 Say(": " + std::to_string(p.items) + " items on the pages; looking up " +
                         std::to_string(p.lookupsAsked) + " delisting times",
                     "：页面上有 " + std::to_string(p.items) + " 件商品；查询 " +
                         std::to_string(p.lookupsAsked) + " 个下架时间"));
        }
    }
    // A line at every tenth of the lookups.
    const int tenth = p.lookupsAsked > 0 ? p.lookupsDone * 10 / p.lookupsAsked : 10;
    if (tenth > m_reportedTenth && tenth > 0 && tenth < 10) {
        m_reportedTenth = tenth;
        Emit(Prefix() + Say(": looked up ", "：已查询 ") + std::to_string(p.lookupsDone) + "/" +
             std::to_string(p.lookupsAsked));
    }
}

void BatchProgress::KeywordEnded(const KeywordOutcome& o) {
    EndBar();
    std::string state;
    switch (o.state) {
        case KeywordState::Done:
            state = Say("done, ", "完成，");
            break;
        case KeywordState::Empty:
            state = Say("nothing collected, ", "没有采集到东西，");
            break;
        case KeywordState::Stopped:
            state = Say("stopped, ", "已停止，");
            break;
        case KeywordState::WriteFailed:
            state = Say("not written, ", "没有写出，");
            break;
    }
    std::string line =
        Prefix() + Say(": ", "：") + state + Counts(o.items, o.delistTimes, o.failures);
    Emit(line);
    // The completion message may run over several lines; each gets the prefix.
    for (size_t start = 0; start < o.note.size();) {
        size_t end = o.note.find('\n', start);
        if (end == std::string::npos)
            end = o.note.size();
        if (end > start)
            Emit(Prefix() + Say(": ", "：") + o.note.substr(start, end - start));
        start = end + 1;
    }
    // The text tells the seller that the run stops after this keyword and how a cookie file gets
    // past a login or verification.
    if (o.blocked) {
        Emit(Prefix() +
             Say(": the marketplace blocked it (" + std::to_string(o.blockedPages) +
                     " blocked pages); the run stops here. A login or a verification passes with "
                     "the browser's login cookie given by --cookie-file.",
                 "：淘宝拦下了它（" + std::to_string(o.blockedPages) +
                     " 页受阻），运行到此为止。要求登录或验证时，把已登录浏览器的 Cookie "
                     "存成文件，用 --cookie-file 文件名 再运行即可通过。"));
    }
    for (const std::string& file : o.files)
        Emit(Prefix() + Say(": wrote ", "：已写出 ") + file);
}

void BatchProgress::Line(const std::string& text) {
    EndBar();
    Emit(text);
}

// Adds up every outcome given. Only outcomes in the Done state count as done, while `keywords` is
// the number planned, so a stopped run can read "2 of 5 keywords done".
void BatchProgress::Summary(const std::vector<KeywordOutcome>& outcomes, int keywords,
                            bool stopped) {
    EndBar();
    KeywordOutcome total;
    int done = 0;
    for (const KeywordOutcome& o : outcomes) {
        total.items += o.items;
        total.delistTimes += o.delistTimes;
        total.failures += o.failures;
        total.blockedPages += o.blockedPages;
        done += o.state == KeywordState::Done ? 1 : 0;
    }
    Emit(Say(std::string(stopped ? "Stopped. " : "") + "Summary: " + std::to_string(done) + " of " +
                 std::to_string(keywords) + " keywords done, " +
                 Counts(total.items, total.delistTimes, total.failures) + ", " +
                 std::to_string(total.blockedPages) + " blocked pages",
             std::string(stopped ? "已停止。" : "") + "汇总：" + std::to_string(keywords) +
                 " 个关键词完成 " + std::to_string(done) + " 个，" +
                 Counts(total.items, total.delistTimes, total.failures) + "，" +
                 std::to_string(total.blockedPages) + " 页受阻"));
}

}  // namespace dp::batch
