/*
 * Tests two things about search diagnostics. First, the text built from one search answer keeps
 * the request line, header names, status and body, but drops cookie values, the query and the
 * fragment. Second, saving diagnostics under a fixed test clock names each file by its local
 * second. A file saved in the same second as the one before it gets "-2" in its name. Only the
 * newest kMaxDiagnosticsFiles files stay in the folder. The last test reads one saved file back
 * and checks the outcome line built from its path.
 */
#include "update/SearchDiagnostics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempFolder.h"
#include "support/TestClock.h"
#include "text/DateTime.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// Builds one answer in which every secret is easy to search for: a URL with a query and a
// fragment, two request cookie values, and one response cookie value with attributes.
SearchAnswerRecord Record() {
    SearchAnswerRecord record;
    record.url = "http://s.taobao.com/search?q=%C1%AC%D2%C2%C8%B9&s=44#top";
    record.requestHeaders = "Accept: text/html\r\nCookie: _tb_token_=secret1; cookie2=secret2\r\n";
    record.status = 200;
    record.responseHeaders =
        "HTTP/1.1 200 OK\r\nset-cookie: _m_h5_tk=secret3_1700000000000; Path=/; "
        "Domain=.taobao.com\r\nContent-Type: text/html\r\n";
    record.body = "<html>changed markup</html>";
    return record;
}

TEST(SearchDiagnostics, NoCookieValueAndNoQueryIsKept) {
    const std::string text = DiagnosticsText(Record());
    // "q=" and "%C1" cover the query, "#top" the fragment, and "Domain" the Set-Cookie attributes,
    // which must go along with the value.
    for (const char* secret : {"secret1", "secret2", "secret3", "q=", "%C1", "#top", "Domain"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // Kept lines end in a bare \n, not \r\n. Each cookie keeps its name with "…" for its value,
    // and the lowercase set-cookie is written as Set-Cookie.
    for (const char* kept :
         {"GET http://s.taobao.com/search\n", "Cookie: _tb_token_=…; cookie2=…\n",
          "Set-Cookie: _m_h5_tk=…\n", "Accept: text/html\n", "Content-Type: text/html\n",
          "== answer: 200\n", "<html>changed markup</html>"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
}

TEST(SearchDiagnostics, KeepsTheNewestTwentyUnderTheirTimes) {
    const fs::path data = NewTempFolder("dp-diagnostics-");
    // Local time as the clock gives it: the first file's second, then one
    // second later for each of the others, and the last two in one second.
    SystemTime now = std::chrono::system_clock::now();
    ScopedClockOverride clock([&] { return now; });
    std::vector<fs::path> files;
    // With kMaxDiagnosticsFiles + 5 saves, the clock moves before every save but the last, so the
    // final two saves share one second.
    for (size_t i = 0; i < kMaxDiagnosticsFiles + 5; ++i) {
        if (i + 1 < kMaxDiagnosticsFiles + 5)
            now += std::chrono::seconds(1);
        const SavedDiagnostics saved = SaveSearchDiagnostics(data, Record());
        ASSERT_EQ(saved.error, "");
        files.push_back(saved.file);
    }
    // Read after the loop, this is the second of the last two saves, as the overridden clock
    // reports it.
    const DateTime t = Now();
    char name[40];
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-search.txt", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    EXPECT_EQ(files[files.size() - 2].filename().string(), name);
    // Offset 15 is just past "YYYYMMDD-HHMMSS" (8 + 1 + 6), so the second file in that second is
    // named "...-HHMMSS-2-search.txt".
    EXPECT_EQ(files.back().filename().string(), std::string(name).replace(15, 0, "-2"));
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(DiagnosticsFolder(data))) {
        (void)entry;
        ++count;
    }
    // Five saves more than the limit leave exactly the limit, so the five oldest files were
    // removed.
    EXPECT_EQ(count, kMaxDiagnosticsFiles);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(fs::exists(files[i]), i >= 5) << files[i];
    std::ifstream in(files.back(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The saved file holds the diagnostics text byte for byte, which is why it is read in binary
    // mode.
    EXPECT_EQ(bytes.str(), DiagnosticsText(Record()));
    EXPECT_EQ(DiagnosticsOutcomeText(files.back()),
              "页面结构已变化：这一页已保存在" + files.back().string() + "，请发给我们");
    // Closed first: Windows removes no file that is still open.
    in.close();
    fs::remove_all(data);
}

}  // namespace
}  // namespace dp::tests
