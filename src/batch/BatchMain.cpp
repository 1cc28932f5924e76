#include "batch/BatchMain.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/BatchWords.h"

namespace dp::batch {

namespace {

void PrintError(const std::string& text) {
    std::fprintf(stderr, "delist-planner batch: %s\n", text.c_str());
    std::fflush(stderr);
}

// Ctrl-C: the handler only writes a byte into a pipe (all it may safely do);
// a watcher thread reads it and stops the run. A second Ctrl-C ends the
// process at once.
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_interrupts = 0;

void OnInterrupt(int) {
    if (g_interrupts != 0)
        ::_exit(kExitInterrupted);
    g_interrupts = 1;
    const char byte = 'I';
    [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
}

class InterruptWatch {
  public:
    explicit InterruptWatch(BatchRunner& runner) {
        if (::pipe2(g_signalPipe, O_CLOEXEC) != 0)
            return;
        m_thread = std::thread([&runner] {
            char byte = 0;
            for (;;) {
                const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0 || byte == 'Q')
                    return;
                runner.Cancel();
            }
        });
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, &m_previous);
    }
    ~InterruptWatch() {
        if (!m_thread.joinable())
            return;
        ::sigaction(SIGINT, &m_previous, nullptr);
        const char byte = 'Q';
        [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
        m_thread.join();
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

  private:
    std::thread m_thread;
    struct sigaction m_previous {};
};

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return false;
    }
    bytes = content.str();
    return true;
}

}  // namespace

int BatchMain(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Before any thread: the run's words follow the locale.
    SetBatchLanguage(EnvironmentLanguage());
    BatchOptions options = ParseBatchOptions(arguments);
    switch (options.outcome) {
        case BatchOptions::Outcome::ShowHelp:
            std::fputs(options.message.c_str(), stdout);
            return kExitDone;
        case BatchOptions::Outcome::Error:
            PrintError(options.message);
            return kExitBadOption;
        case BatchOptions::Outcome::Run:
            break;
    }

    BatchPlan plan;
    std::vector<std::string> keywords = options.keywords;
    if (!options.keywordsFile.empty()) {
        std::string bytes;
        std::string error;
        if (!ReadWholeFile(options.keywordsFile, bytes, error)) {
            PrintError(Say("cannot read the keywords file ", "无法读取关键词文件 ") +
                       options.keywordsFile + Say(": ", "：") + error);
            return kExitRunError;
        }
        KeywordsFile file = ParseKeywordsFile(bytes);
        if (!file.error.empty()) {
            PrintError(Say("the keywords file ", "关键词文件 ") + options.keywordsFile +
                       Say(", ", "，") + file.error);
            return kExitRunError;
        }
        keywords.insert(keywords.end(), file.keywords.begin(), file.keywords.end());
    }
    if (keywords.empty()) {
        PrintError(Say("no keyword: the keywords file ", "没有关键词：关键词文件 ") +
                   options.keywordsFile +
                   Say(" holds none (see 'delist-planner batch --help')",
                       " 里一个也没有（见 'delist-planner batch --help'）"));
        return kExitBadOption;
    }
    // A keyword named twice is collected once: asking again only costs
    // requests, and requests are what makes the marketplace block.
    std::set<std::string> seen;
    for (const std::string& keyword : keywords) {
        if (seen.insert(keyword).second)
            plan.keywords.push_back(keyword);
        else
            PrintError(Say("the keyword '" + keyword + "' is named more than once; collected once",
                           "关键词 '" + keyword + "' 给了不止一次，只采集一次"));
    }
    if (!options.myItemsFile.empty()) {
        OwnItemsFile file = ReadOwnItemsFile(options.myItemsFile);
        if (!file.error.empty()) {
            PrintError(file.error);
            return kExitBadOption;
        }
        if (!file.ignoredLines.empty()) {
            std::string lines;
            for (size_t i = 0; i < file.ignoredLines.size() && i < 5; ++i)
                lines += (i ? Say(", ", "、") : "") + std::to_string(file.ignoredLines[i]);
            if (file.ignoredLines.size() > 5)
                lines += " …";
            PrintError(Say("the own items file: lines without an item id are ignored: ",
                           "我的宝贝文件里没有商品ID的行被忽略：") +
                       lines);
        }
        plan.ownItems = std::move(file.items);
    }
    if (!options.cookieFile.empty()) {
        std::string bytes;
        std::string error;
        if (!ReadWholeFile(options.cookieFile, bytes, error)) {
            PrintError(Say("cannot read the cookie file ", "无法读取 Cookie 文件 ") +
                       options.cookieFile + Say(": ", "：") + error);
            return kExitRunError;
        }
        CookieFile file = ParseCookieFile(bytes);
        if (!file.error.empty()) {
            // The cookie itself is never repeated: it is a login.
            PrintError(Say("the cookie file ", "Cookie 文件 ") + options.cookieFile +
                       Say(" is refused: ", " 无法使用：") + file.error);
            return kExitRunError;
        }
        plan.cookie = std::move(file.cookie);
    }
    plan.source = options.source;
    plan.sort = options.sort;
    plan.pages = options.pages;
    plan.picks = options.picks;
    plan.outDir = options.outDir;
    plan.merge = options.merge;
    plan.xlsx = options.xlsx;
    plan.dataDir = options.dataDir;

    std::unique_ptr<sim::SimMarketplace> demo;
    if (options.hosts.demo) {
        demo = StartDemo(options.hosts);
        if (!demo) {
            PrintError(Say("the demo marketplace could not start", "演示市场无法启动"));
            return kExitRunError;
        }
    }
    plan.endpoints = options.hosts.endpoints;

    BatchProgress progress(stderr, ::isatty(STDERR_FILENO) == 1);
    // Run joins every thread of the run before it returns.
    BatchRunner runner(std::move(plan), progress);
    InterruptWatch watch(runner);
    return runner.Run();
}

}  // namespace dp::batch
