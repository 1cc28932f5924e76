// The batch command through the built program: no display, exit codes,
// Ctrl-C.
#ifdef DP_APP_BINARY
#include <gtest/gtest.h>

#include <algorithm>

#include "BatchTestSupport.h"
#include "ChildProcess.h"
#include "lookup/DelistLookup.h"
#include "sim/SimMarketplace.h"
#include "support/TestServer.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;

// Without a display, and without a locale, so the program speaks English.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                             "LC_ALL",  "LC_MESSAGES",     "LANG"};

// Prepends the built program's path and "batch", so the first argument is what the child process
// executes.
std::vector<std::string> Batch(std::vector<std::string> args) {
    args.insert(args.begin(), {DP_APP_BINARY, "batch"});
    return args;
}

// Counts newline characters only. A final line without a newline is not counted, so a count of 1
// means one message ended by a newline.
int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(BatchProgram, DemoKeywordsAreWrittenWithoutADisplay) {
    ScratchFolder scratch;
    // The trailing slash checks that a folder path given with "/" is accepted. The results folder
    // does not exist beforehand.
    const std::string out = (scratch.Path() / "results").string() + "/";
    ChildProcess child(
        Batch({"--demo", "--keyword", "连衣裙", "--keyword", "半身裙", "--out", out}), kNoDisplay);
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Wait(60s), 0) << child.Err();
    for (const char* keyword : {"连衣裙", "半身裙"}) {
        const std::filesystem::path folder(out);
        const std::string items = ReadFileBytes(folder / (std::string(keyword) + "-items.csv"));
        const std::string grid = ReadFileBytes(folder / (std::string(keyword) + "-grid.csv"));
        // The header and the 136 rows of three pages; the header, the 168
        // hours of the week and the basis; each line ended by CR LF.
        EXPECT_EQ(std::count(items.begin(), items.end(), '\n'), 137) << keyword;
        EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), 170) << keyword;
    }
    // Progress in plain lines (standard error is a pipe here), then the summary.
    EXPECT_NE(child.Err().find("[1/2] 连衣裙: collecting 3 pages"), std::string::npos);
    EXPECT_NE(child.Err().find("[2/2] 半身裙: done, 136 items"), std::string::npos);
    EXPECT_NE(child.Err().find("Summary: 2 of 2 keywords done, 272 items"), std::string::npos);
    // No carriage return appears because, with standard error a pipe, progress is written as whole
    // lines rather than redrawn in place.
    EXPECT_EQ(child.Err().find("\r"), std::string::npos);
    EXPECT_EQ(child.Out(), "");
}

TEST(BatchProgram, BadOptionsExitTwoWithOneClearLine) {
    // Each case is a usage error: no options, an option without its value, a page count out of
    // range, an unknown option and a host that is no URL.
    const std::vector<std::string> cases[] = {
        {},
        {"--keyword"},
        {"--keyword", "k", "--pages", "9"},
        {"--keyword", "k", "--bogus"},
        {"--keyword", "k", "--search-host", "not a url"},
    };
    for (const auto& args : cases) {
        ChildProcess child(Batch(args), kNoDisplay);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(20s), 2) << child.Err();
        EXPECT_EQ(Lines(child.Err()), 1) << child.Err();
        EXPECT_TRUE(child.Err().starts_with("delist-planner batch: ")) << child.Err();
    }
}

TEST(BatchProgram, AnUnreadableKeywordsFileIsARunError) {
    ScratchFolder scratch;
    const std::filesystem::path bad = scratch.Path() / "bad.txt";
    { std::ofstream(bad, std::ios::binary) << "ok\n\xFF\n"; }
    for (const std::filesystem::path& file : {scratch.Path() / "missing.txt", bad}) {
        ChildProcess child(Batch({"--keywords-file", file.string()}), kNoDisplay);
        ASSERT_TRUE(child.Started());
        // An unreadable keywords file exits 1, a run error, unlike the option errors' 2. The
        // single line names the file.
        EXPECT_EQ(child.Wait(20s), 1) << child.Err();
        EXPECT_EQ(Lines(child.Err()), 1) << child.Err();
        EXPECT_NE(child.Err().find(file.string()), std::string::npos) << child.Err();
    }
}

// An own items file that cannot be used ends the run before any request,
// in one line in the locale's language that names the file.
TEST(BatchProgram, AnOwnItemsFileWithoutAnIdOrUnreadableExitsTwoWithOneLine) {
    ScratchFolder scratch;
    const std::filesystem::path noId = scratch.Path() / "no-id.txt";
    { std::ofstream(noId, std::ios::binary) << "价格 39.00\n\nhttps://shop.example/?userid=1\n"; }
    const std::filesystem::path missing = scratch.Path() / "missing.txt";
    // Passed as the set list after kNoDisplay has removed the locale variables, so this is the
    // only locale the child sees.
    const std::vector<std::string> chinese = {"LANG=zh_CN.UTF-8"};
    const struct {
        std::filesystem::path file;
        std::vector<std::string> locale;
        const char* says;
    } cases[] = {
        {noId, {}, " holds no item id"},
        {noId, chinese, " 里没有商品ID"},
        {missing, {}, "cannot read the own items file "},
        {missing, chinese, "无法读取我的宝贝文件 "},
        {scratch.Path(), {}, "cannot read the own items file "},  // a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        ChildProcess child(
            Batch({"--keyword", "k", "--search-host", "http://127.0.0.1:9", "--out",
                   (scratch.Path() / "out").string(), "--my-items", c.file.string()}),
            kNoDisplay, c.locale);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(20s), 2) << child.Err();
        EXPECT_EQ(Lines(child.Err()), 1) << child.Err();
        EXPECT_TRUE(child.Err().starts_with("delist-planner batch: ")) << child.Err();
        EXPECT_NE(child.Err().find(c.says), std::string::npos) << child.Err();
        EXPECT_NE(child.Err().find(c.file.string()), std::string::npos) << child.Err();
        // The out folder is never created, showing the items file is checked before anything is
        // written.
        EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "out"));
    }
}

TEST(BatchProgram, HelpGoesToStandardOutput) {
    ChildProcess child(Batch({"--help"}), kNoDisplay);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(20s), 0);
    EXPECT_NE(child.Out().find("--keywords-file"), std::string::npos);
    // Help writes nothing to standard error.
    EXPECT_EQ(child.Err(), "");
}

// The help and the errors follow the locale; the option names stay.
TEST(BatchProgram, HelpAndErrorsSpeakTheLocalesLanguage) {
    // The cases follow the POSIX order LC_ALL over LC_MESSAGES over LANG. zh_TW in LC_MESSAGES
    // beats en_US in LANG, and LC_ALL=C beats zh_CN, giving English.
    const std::vector<std::string>& unset = kNoDisplay;
    const struct {
        std::vector<std::string> locale;
        const char* usage;
        const char* error;
    } cases[] = {
        {{"LANG=zh_CN.UTF-8"}, "用法：delist-planner batch", "--pages 只能是 1、2 或 3"},
        {{"LANG=en_US.UTF-8", "LC_MESSAGES=zh_TW.UTF-8"}, "用法：", "--pages 只能是"},
        {{"LANG=zh_CN.UTF-8", "LC_ALL=C"}, "Usage: delist-planner batch", "--pages must be"},
        {{}, "Usage: delist-planner batch", "--pages must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        ChildProcess help(Batch({"--help"}), unset, c.locale);
        ASSERT_TRUE(help.Started());
        EXPECT_EQ(help.Wait(20s), 0);
        EXPECT_NE(help.Out().find(c.usage), std::string::npos) << help.Out();
        for (const char* option :
             {"--keyword", "--keywords-file", "--picks", "--cookie-file", "--my-items"})
            EXPECT_NE(help.Out().find(option), std::string::npos) << option;
        // Four pages is out of range in every locale, so each run exits 2 with the error in the
        // locale's language.
        ChildProcess bad(Batch({"--keyword", "k", "--pages", "4"}), unset, c.locale);
        ASSERT_TRUE(bad.Started());
        EXPECT_EQ(bad.Wait(20s), 2);
        EXPECT_NE(bad.Err().find(c.error), std::string::npos) << bad.Err();
    }
}

// The Cookie header lines of a request.
std::vector<std::string> CookieLines(const sim::RequestRecord& request) {
    std::vector<std::string> lines;
    // Only the spellings "Cookie" and "cookie" are matched. A header in any other case is not
    // counted.
    for (const auto& [name, value] : request.headers) {
        if (name == "Cookie" || name == "cookie")
            lines.push_back(value);
    }
    return lines;
}

TEST(BatchProgram, ACookieFileGoesToTheMarketplacesPagesOnly) {
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    // A foreign lookup service that never knows a time: every row goes on
    // to its item page on the marketplace.
    TestServer foreign([](const sim::RequestRecord&) {
        return sim::SimResponse{200, {}, "<html>no such item</html>"};
    });
    ScratchFolder scratch;
    const std::filesystem::path cookieFile = scratch.Path() / "cookie.txt";
    { std::ofstream(cookieFile, std::ios::binary) << "Cookie: cookie2=login-secret; t=1\r\n"; }
    ChildProcess child(
        Batch({"--keyword", "连衣裙", "--pages", "1", "--out", (scratch.Path() / "out").string(),
               "--data-dir", (scratch.Path() / "data").string(), "--cookie-file",
               cookieFile.string(), "--search-host", sim.BaseUrl(), "--service-a-host",
               foreign.BaseUrl(), "--service-b-host", foreign.BaseUrl()}),
        kNoDisplay);
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Wait(60s), 0) << child.Err();
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() / "out" / "连衣裙-items.csv"));
    int itemPages = 0;
    for (const sim::RequestRecord& request : sim.RequestLog()) {
        itemPages += request.path == "/item.htm" ? 1 : 0;
        // Every marketplace request, search and item pages alike, carries exactly one Cookie
        // header. Its value is the file's, without the "Cookie: " prefix or the CR LF.
        EXPECT_EQ(CookieLines(request), std::vector<std::string>{"cookie2=login-secret; t=1"})
            << request.path;
    }
    EXPECT_GE(itemPages, 40);
    // At least four requests to the foreign server for each item page fetched. Their raw text,
    // headers included, must never contain the cookie.
    EXPECT_GE(foreign.RequestLog().size(), 4u * itemPages);
    for (const sim::RequestRecord& request : foreign.RequestLog())
        EXPECT_EQ(request.raw.find("login-secret"), std::string::npos) << request.raw;
    // The cookie's value is not echoed in the program's messages either.
    EXPECT_EQ(child.Err().find("login-secret"), std::string::npos);
    sim.Stop();
}

TEST(BatchProgram, TheDemosLoginOpensToACookieFile) {
    ScratchFolder scratch;
    const std::filesystem::path cookieFile = scratch.Path() / "cookie.txt";
    { std::ofstream(cookieFile, std::ios::binary) << "t=1; dp_demo_login=1\n"; }
    const struct {
        bool withCookie;
        int exitCode;
        const char* says;
    } cases[] = {
        {false, 3, "blocked"},
        {true, 0, "48 items, 48 delisting times"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withCookie);
        // Both cases use the same out and data folders.
        std::vector<std::string> args = {"--demo-answer", "login",
                                         "--keyword",     "连衣裙",
                                         "--pages",       "1",
                                         "--out",         (scratch.Path() / "out").string(),
                                         "--data-dir",    (scratch.Path() / "data").string()};
        if (c.withCookie)
            args.insert(args.end(), {"--cookie-file", cookieFile.string()});
        ChildProcess child(Batch(args), kNoDisplay);
        ASSERT_TRUE(child.Started());
        // Without a cookie the demo's login answer ends the run with 3 and "blocked". The
        // dp_demo_login entry in the file lets the demo through with exit 0.
        EXPECT_EQ(child.Wait(60s), c.exitCode) << child.Err();
        EXPECT_NE(child.Err().find(c.says), std::string::npos) << child.Err();
    }
}

TEST(BatchProgram, ABrokenCookieFileIsARunErrorThatDoesNotRepeatTheCookie) {
    ScratchFolder scratch;
    const std::filesystem::path cookieFile = scratch.Path() / "cookie.txt";
    { std::ofstream(cookieFile, std::ios::binary) << "a=login-secret\nb=2\n"; }
    ChildProcess child(Batch({"--keyword", "k", "--cookie-file", cookieFile.string(), "--out",
                              scratch.Path().string()}),
                       kNoDisplay);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(20s), 1) << child.Err();
    EXPECT_EQ(Lines(child.Err()), 1) << child.Err();
    EXPECT_NE(child.Err().find("line break"), std::string::npos) << child.Err();
    // The refusal must not quote the file's content.
    EXPECT_EQ(child.Err().find("login-secret"), std::string::npos) << child.Err();
}

TEST(BatchProgram, CtrlCDuringTheLookupsStopsPromptlyAndKeepsWhatIsWritten) {
    // Every lookup answer takes a while, so the second keyword's lookups are
    // still running when Ctrl-C comes.
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    // Every lookup answer takes 300 ms, so the lookups of 半身裙 are still going on when SIGINT
    // comes.
    sim.SetLatencyMs(sim::Endpoint::ServiceA, 300);
    ScratchFolder out;
    const std::string host = sim.BaseUrl();
    ChildProcess child(Batch({"--keyword", "连衣裙", "--keyword", "半身裙", "--pages", "1", "--out",
                              out.Path().string(), "--search-host", host, "--service-a-host", host,
                              "--service-b-host", host}),
                       kNoDisplay);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitFor(
        [&] {
            // This line appears once 半身裙's pages are in and its lookups begin.
            return child.Err().find("[2/2] 半身裙: 48 items on the pages") != std::string::npos;
        },
        60s))
        << child.Err();
    const auto lookups = [&] {
        int n = 0;
        for (const sim::RequestRecord& r : sim.RequestLog())
            n += r.path == kServiceAPath ? 1 : 0;
        return n;
    };
    const int before = lookups();
    const auto start = std::chrono::steady_clock::now();
    child.Signal(SIGINT);
    // SIGINT is 2, so the exit code 128 + 2 = 130, and it must come within 2 s of the signal.
    EXPECT_EQ(child.Wait(10s), 130) << child.Err();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Requests already asked may still arrive, but no new round starts.
    EXPECT_LE(lookups(), before + 10);
    EXPECT_TRUE(std::filesystem::exists(out.Path() / "连衣裙-items.csv"));
    // The first keyword's results stay, and the stopped second keyword writes no items file.
    EXPECT_FALSE(std::filesystem::exists(out.Path() / "半身裙-items.csv"));
    EXPECT_NE(child.Err().find("Stopped. Summary: 1 of 2 keywords done"), std::string::npos)
        << child.Err();
    sim.Stop();
}

}  // namespace
}  // namespace dp::tests
#endif
