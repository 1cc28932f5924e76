// `delist-planner watch` through the built program against what a hostile
// store, file system or shell gives it: each input with its outcome and its
// message. A run that could hang is waited for with a deadline and killed
// after it, which fails the test.
#ifdef DP_APP_BINARY
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <functional>

#include "BatchTestSupport.h"
#include "ChildProcess.h"
#include "sim/SimMarketplace.h"
#include "store/CollectionStore.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                             "LC_ALL",  "LC_MESSAGES",     "LANG"};

class WatchHostile : public ::testing::Test {
  protected:
    fs::path Data() const { return scratch.Path() / "data"; }
    std::vector<std::string> Watch(std::vector<std::string> args) const {
        args.insert(args.begin(), {DP_APP_BINARY, "watch"});
        args.insert(args.end(), {"--data-dir", Data().string()});
        return args;
    }
    std::vector<std::string> Hosts() const {
        const std::string host = sim.BaseUrl();
        return {"--search-host",    host, "--service-a-host", host,
                "--service-b-host", host, "--no-notify"};
    }
    void Store(const std::vector<WatchedKeyword>& keywords) {
        auto opened = CollectionStore::Open(StoreFileIn(Data()));
        ASSERT_TRUE(opened.store) << opened.message;
        for (const WatchedKeyword& keyword : keywords)
            ASSERT_TRUE(opened.store->SaveWatchedKeyword(keyword).ok);
    }
    // The program in Chinese, as a seller's terminal runs it, with a
    // configuration folder of the test's own.
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args) const {
        return std::make_unique<ChildProcess>(
            args, kNoDisplay,
            std::vector<std::string>{"LANG=zh_CN.UTF-8",
                                     "XDG_CONFIG_HOME=" + (scratch.Path() / "config").string()});
    }

    void SetUp() override { ASSERT_TRUE(sim.Start()); }
    void TearDown() override { sim.Stop(); }

    sim::SimMarketplace sim;
    ScratchFolder scratch;
};

// A stored empty keyword once pressed a search that never started and was
// waited for without end. The deadline bounds the test; the child is killed
// after it, and the test fails.
TEST_F(WatchHostile, AStoredEmptyKeywordEndsTheRunAndFreesTheLock) {
    Store({{"", 1, 1, 1, {}}, {"连衣裙", 1, 1, 1, {}}, {" ", 1, 1, 1, {}}});
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::string> args = Watch({"run"});
        const std::vector<std::string> hosts = Hosts();
        args.insert(args.end(), hosts.begin(), hosts.end());
        auto child = Start(args);
        ASSERT_TRUE(child->Started());
        const int code = child->Wait(60s);
        ASSERT_NE(code, -1) << "watch run did not end within 60 s:\n" << child->Err();
        EXPECT_FALSE(child->KilledBySignal());
        // The lock went with the first run: the second is not refused as busy.
        EXPECT_NE(code, 5) << child->Err();
        EXPECT_EQ(child->Err().find("另一个关注运行"), std::string::npos) << child->Err();
        // The report names the skipped row and counts it in its first line.
        const std::string out = child->Out();
        const size_t at = out.find("报告：");
        ASSERT_NE(at, std::string::npos) << out;
        const std::string path = out.substr(at + std::string("报告：").size(),
                                            out.find('\n', at) - at - std::string("报告：").size());
        const std::string report = ReadFileBytes(fs::path(path));
        EXPECT_NE(report.find(" 条无法使用，已跳过（关注列表第"), std::string::npos) << report;
    }
}

TEST_F(WatchHostile, EachInputHasItsOutcomeAndItsMessage) {
    const fs::path elsewhere = scratch.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path victim = elsewhere / "victim.txt";
    const std::string many = [] {
        std::string ids;
        for (int i = 0; i < 2001; ++i)
            ids += std::to_string(600000000000LL + i) + "\n";
        return ids;
    }();
    const struct Case {
        const char* input;
        std::function<void()> prepare;
        std::vector<std::string> args;
        int code;
        const char* message;  // on the error stream
        const char* notSaid;  // never on either stream
        std::function<void(const ChildProcess&)> check;
    } cases[] = {
        {"a hard link at watch.lock",
         [&] { fs::create_hard_link(victim, Data() / "watch.lock"); },
         {"run", "--demo", "--no-notify"},
         1,
         "这个文件还有别的名字（硬链接），为安全起见不使用它",
         "Report:",
         [&](const ChildProcess&) { EXPECT_EQ(ReadFileBytes(victim), "untouched"); }},
        {"a symbolic link at watch.lock",
         [&] { fs::create_symlink(victim, Data() / "watch.lock"); },
         {"run", "--demo", "--no-notify"},
         1,
         "这是一个链接（符号链接），为安全起见不使用它",
         "路径中的链接太多或成环",
         [&](const ChildProcess&) { EXPECT_EQ(ReadFileBytes(victim), "untouched"); }},
        {"a newline in --data-dir for the schedule",
         nullptr,
         {"schedule", "--data-dir", (scratch.Path() / "a\nExecStart=/bin/sh").string()},
         2,
         "里有换行或其他控制字符",
         "每周关注将在",
         [&](const ChildProcess&) {
             EXPECT_FALSE(fs::exists(scratch.Path() / "config" / "systemd" / "user" /
                                     "delist-planner-watch.service"));
         }},
        {"a keyword longer than watch add takes",
         nullptr,
         {"add", std::string(101, 'k')},
         2,
         "关键词太长（101 个字符，最多 100 个）",
         "已关注",
         nullptr},
        {"too many own items for a watched keyword",
         [&] { std::ofstream(scratch.Path() / "mine.txt") << many; },
         {"add", "连衣裙", "--my-items", (scratch.Path() / "mine.txt").string()},
         2,
         "一个关注的关键词最多带 2000 件宝贝",
         "分批",
         nullptr},
        {"control characters in a stored keyword, listed",
         [&] {
             Store(
                 {{"a\x1b]0;owned\x07", 1, 1, 1, {}}, {"连衣裙", 1, 1, 1, {{"6000\r\n", "", ""}}}});
         },
         {"list"},
         0,
         "跳过了 关注列表第 1 条（'a\\x1b]0;owned\\x07'）：关键词里有控制字符",
         "\x1b",
         [&](const ChildProcess& child) {
             EXPECT_NE(child.Out().find("连衣裙"), std::string::npos) << child.Out();
             EXPECT_NE(child.Err().find("宝贝ID '6000\\r\\n' 不是 8 到 13 位数字"),
                       std::string::npos)
                 << child.Err();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        fs::remove_all(Data());
        fs::remove_all(scratch.Path() / "config");
        fs::create_directories(Data());
        { std::ofstream(victim) << "untouched"; }
        if (c.prepare)
            c.prepare();
        // The option is placed before --data-dir, which Watch appends; a
        // schedule's own --data-dir comes last and wins.
        std::vector<std::string> args = Watch(c.args);
        if (c.args.front() == "schedule")
            args = {DP_APP_BINARY, "watch", "schedule", "--data-dir", c.args.back()};
        auto child = Start(args);
        ASSERT_TRUE(child->Started());
        EXPECT_EQ(child->Wait(60s), c.code) << child->Err();
        EXPECT_NE(child->Err().find(c.message), std::string::npos) << child->Err();
        EXPECT_EQ(child->Err().find(c.notSaid), std::string::npos) << child->Err();
        EXPECT_EQ(child->Out().find(c.notSaid), std::string::npos) << child->Out();
        if (c.check)
            c.check(*child);
    }
}

// As batch: the signal that stopped a watch run names its exit code.
TEST_F(WatchHostile, AStoppedRunExitsWithItsSignalsCode) {
    sim.SetLatencyMs(sim::Endpoint::Search, 3000);
    const struct {
        int signal;
        int code;
    } signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& s : signals) {
        SCOPED_TRACE(strsignal(s.signal));
        fs::remove_all(Data());
        Store({{"连衣裙", 1, 1, 1, {}}});
        std::vector<std::string> args = Watch({"run"});
        const std::vector<std::string> hosts = Hosts();
        args.insert(args.end(), hosts.begin(), hosts.end());
        const size_t before = sim.RequestLog().size();
        auto child = Start(args);
        ASSERT_TRUE(child->Started());
        ASSERT_TRUE(child->WaitFor([&] { return sim.RequestLog().size() > before; }, 60s))
            << child->Err();
        child->Signal(s.signal);
        EXPECT_EQ(child->Wait(30s), s.code) << child->Err();
        EXPECT_FALSE(child->KilledBySignal());
    }
}

}  // namespace
}  // namespace dp::tests
#endif
