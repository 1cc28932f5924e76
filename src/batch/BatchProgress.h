#pragma once
// Progress of a batch run on standard error: on a terminal one bar per
// keyword, redrawn in place at most ten times a second; otherwise (a log, a
// pipe) one plain line per step. Progress never blocks the run: what a
// stream that does not drain cannot take is dropped, and the count of lines
// dropped is said once it takes text again.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "run/RunSession.h"

namespace dp::batch {

// How one keyword ended.
enum class KeywordState {
    Done,     // collected, looked up and written
    Empty,    // nothing collected; nothing written
    Stopped,  // Ctrl-C came first
    WriteFailed,
};

// What one keyword came to.
struct KeywordOutcome {
    std::string keyword;  // UTF-8
    int items = 0;
    int delistTimes = 0;
    int failures = 0;
    KeywordState state = KeywordState::Stopped;
    std::vector<std::string> files;  // written, in order
    std::string note;                // what went wrong, for the seller (UTF-8; lines)
    // Search pages answered with a login, verification or refusal.
    int blockedPages = 0;
    // The marketplace blocked this keyword (its pages or its item pages):
    // the run stops after it.
    bool blocked = false;
    // The history's number of the keyword's collection; 0 when none was saved.
    int64_t collectionId = 0;
};

// A keyword as the progress lines show it: at most this many characters,
// then "…", so a long keyword does not fill every line.
constexpr size_t kShownKeywordCharacters = 40;
std::string ShownKeyword(const std::string& keyword);

class BatchProgress {
  public:
    BatchProgress(FILE* out, bool terminal) : m_out(out), m_terminal(terminal) {}

    void KeywordStarted(int index, int total, const std::string& keyword, int pages);
    void Update(const KeywordProgress& progress);
    void KeywordEnded(const KeywordOutcome& outcome);
    // A line of its own (a problem, a note), outside any bar.
    void Line(const std::string& text);
    void Summary(const std::vector<KeywordOutcome>& outcomes, int keywords, bool stopped);

  private:
    enum class Wait { None, Briefly };
    // Writes the text, after the count of lines dropped before it; false
    // when the stream could not take it all.
    bool Put(const std::string& text, Wait wait);
    void Emit(const std::string& line);
    void EndBar();
    std::string Prefix() const;

    FILE* m_out;
    bool m_terminal;
    int m_index = 0;
    int m_total = 0;
    int m_pages = 0;
    std::string m_keyword;
    bool m_barShown = false;
    std::chrono::system_clock::time_point m_lastDraw{};  // by the clock seam
    // Plain lines: the step last reported.
    int m_reportedPages = 0;
    bool m_reportedLookups = false;
    int m_reportedTenth = -1;
    int m_dropped = 0;       // lines the stream could not take since the last it took
    bool m_partial = false;  // one of them went out in part
};

}  // namespace dp::batch
