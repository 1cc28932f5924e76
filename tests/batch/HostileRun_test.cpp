// The batch command through the built program against what a hostile shell
// or file system gives it: stop signals in each phase, a closed standard
// error, links planted where it writes, input files that are no files or too
// large, and a cookie file others may read.
#ifdef DP_APP_BINARY
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

#include <algorithm>

#include "BatchTestSupport.h"
#include "ChildProcess.h"
#include "lookup/DelistLookup.h"
#include "sim/SimMarketplace.h"
#include "store/CollectionStore.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Environment variables taken out of the child's environment: without a display variable the
// program has no screen to use, and without LANG, LC_MESSAGES and LC_ALL it speaks English, which
// every expected message below is written in.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                             "LC_ALL",  "LC_MESSAGES",     "LANG"};

// Puts the built program's path and the command before the options, so args[0] is the executable
// the child starts; for example {"--help"} becomes {DP_APP_BINARY, "batch", "--help"}.
std::vector<std::string> Batch(std::vector<std::string> args) {
    args.insert(args.begin(), {DP_APP_BINARY, "batch"});
    return args;
}

// Names in the folder that are not results: temporaries of any kind.
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".part") != std::string::npos || name.find("probe") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

// Counts the logged requests whose path matches exactly. Used as a WaitFor predicate, it recounts
// the whole log each time it is checked.
int Requests(const sim::SimMarketplace& sim, const std::string& path) {
    int n = 0;
    for (const sim::RequestRecord& r : sim.RequestLog())
        n += r.path == path ? 1 : 0;
    return n;
}

// Two phases by two signals make four runs, each with its own simulator and folders. The endpoint
// of the phase answers after 3000 ms, so the run is still held in that phase when its first
// request shows in the log and the signal comes. The code is 128 + n, with SIGTERM 15 giving 143
// and SIGHUP 1 giving 129. Yet KilledBySignal must stay false, so the program catches the signal
// and exits with that code itself.
TEST(BatchHostile, StopSignalsInEachPhaseEndWithTheSummaryAndNoTemporary) {
    const struct {
        const char* phase;
        sim::Endpoint slow;
        const char* path;  // the phase is reached when a request here is out
        size_t kept;       // collections kept: a press without items keeps none
    } phases[] = {
        {"pages", sim::Endpoint::Search, "/search", 0},
        {"lookups", sim::Endpoint::ServiceA, kServiceAPath, 1},
    };
    const struct {
        int signal;
        int code;
    } signals[] = {{SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& phase : phases) {
        for (const auto& s : signals) {
            SCOPED_TRACE(std::string(phase.phase) + " " + strsignal(s.signal));
            sim::SimMarketplace sim;
            ASSERT_TRUE(sim.Start());
            sim.SetLatencyMs(phase.slow, 3000);
            ScratchFolder scratch;
            const fs::path out = scratch.Path() / "out";
            const std::string host = sim.BaseUrl();
            ChildProcess child(
                Batch({"--keyword", "连衣裙", "--keyword", "半身裙", "--pages", "1", "--out",
                       out.string(), "--data-dir", (scratch.Path() / "data").string(),
                       "--search-host", host, "--service-a-host", host, "--service-b-host", host}),
                kNoDisplay);
            ASSERT_TRUE(child.Started());
            // While the predicate is false, WaitFor drains the child's output and error pipes, so
            // its progress lines never fill a pipe and hold it up before it reaches the phase.
            ASSERT_TRUE(child.WaitFor([&] { return Requests(sim, phase.path) > 0; }, 60s))
                << child.Err();
            child.Signal(s.signal);
            EXPECT_EQ(child.Wait(20s), s.code) << child.Err();
            EXPECT_FALSE(child.KilledBySignal());
            // The signal comes during the first keyword, so none of the two is done.
            EXPECT_NE(child.Err().find("Stopped. Summary: 0 of 2 keywords done"), std::string::npos)
                << child.Err();
            // The out folder must exist by now, and neither a .part temporary nor a probe may be
            // left in it.
            EXPECT_TRUE(Leftovers(out).empty());
            // The stopped keyword's collection is kept, as a stopped press's is.
            auto store = CollectionStore::Open(StoreFileIn(scratch.Path() / "data"));
            ASSERT_TRUE(store.store) << store.message;
            // The pages phase keeps no collection, and the lookups phase keeps the stopped
            // keyword's collection.
            EXPECT_EQ(store.store->List().size(), phase.kept);
            sim.Stop();
        }
    }
}

TEST(BatchHostile, AClosedStandardErrorEndsNoRun) {
    // As `delist-planner batch … 2>&1 | head -1`: the reader is gone before
    // the first line.
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    ScratchFolder out;
    const std::string host = sim.BaseUrl();
    ChildProcess child(
        Batch({"--keyword", "连衣裙", "--pages", "1", "--out", out.Path().string(), "--search-host",
               host, "--service-a-host", host, "--service-b-host", host}),
        kNoDisplay);
    ASSERT_TRUE(child.Started());
    // Closes the test's only read end of the error pipe. From then on, writes to the child's
    // descriptor 2 meet a pipe without a reader, which raises SIGPIPE and fails. The run must
    // still exit 0 and not die of the signal. Standard output is still read while waiting.
    child.CloseErr();
    EXPECT_EQ(child.Wait(60s), 0);
    EXPECT_FALSE(child.KilledBySignal());
    EXPECT_TRUE(fs::is_regular_file(out.Path() / "连衣裙-items.csv"));
    EXPECT_TRUE(Leftovers(out.Path()).empty());
    sim.Stop();
}

TEST(BatchHostile, LinksPlantedWhereItWritesAreNeverFollowed) {
    // Links at the result's name and at the temporary name an earlier
    // version used (predictable from the process id).
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    // The 500 ms search answer leaves time to plant the .part links after spawning and before the
    // program writes its results.
    sim.SetLatencyMs(sim::Endpoint::Search, 500);
    ScratchFolder out;
    ScratchFolder elsewhere;
    const fs::path victim = elsewhere.Path() / "victim";
    { std::ofstream(victim) << "untouched"; }
    fs::create_symlink(victim, out.Path() / "连衣裙-items.csv");
    const std::string host = sim.BaseUrl();
    ChildProcess child(
        Batch({"--keyword", "连衣裙", "--pages", "1", "--out", out.Path().string(), "--search-host",
               host, "--service-a-host", host, "--service-b-host", host}),
        kNoDisplay);
    ASSERT_TRUE(child.Started());
    // The process id is known only once the child has started, so the links that use it are made
    // after spawning.
    const std::string pid = std::to_string(child.Pid());
    for (const char* name : {"连衣裙-items.csv.part-", "连衣裙-grid.csv.part-"})
        fs::create_symlink(victim, out.Path() / (name + pid));
    EXPECT_EQ(child.Wait(60s), 0) << child.Err();
    // The link's target keeps its text, and the result's name ends up as a regular file holding
    // item addresses, not a link.
    EXPECT_EQ(ReadFileBytes(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(out.Path() / "连衣裙-items.csv"));
    EXPECT_NE(ReadFileBytes(out.Path() / "连衣裙-items.csv").find("item.htm"), std::string::npos);
    sim.Stop();
}

TEST(BatchHostile, InputFilesThatAreNoFilesOrTooLargeAreRefusedInOneLine) {
    ScratchFolder scratch;
    const fs::path fifo = scratch.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path bigCookie = scratch.Path() / "cookie.txt";
    { std::ofstream(bigCookie) << "a=" << std::string(32 << 10, 'x') << "\n"; }
    const fs::path bigKeywords = scratch.Path() / "keywords.txt";
    {
        std::ofstream(bigKeywords) << "连衣裙\n";
        // The file is padded with zero bytes to 1048577, one byte over 1 MiB, so only the size can
        // be the reason it is refused.
        fs::resize_file(bigKeywords, (1 << 20) + 1);
    }
    // The item export with a stray quote that opens the title of line 4.
    const fs::path strayQuote = scratch.Path() / "items.csv";
    {
        std::ofstream(strayQuote, std::ios::binary)
            << "序号,页数,标题,促销价,付款数/收货数,卖家账号,下架时间,商品网址,商品ID\r\n"
               "1,1,a,1,2,s,,http://i/1,600000000001\r\n2,1,b,1,2,s,,http://i/2,600000000002\r\n"
               "3,1,\"c,1,2,s,,http://i/3,600000000003\r\n";
    }
    // A socket, which cannot even be opened as a file.
    const fs::path socketPath = scratch.Path() / "socket";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most the buffer's size less one, so the zero from the value-initialized address
    // always ends the path.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket file at the path. No listen is needed for the file to exist.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--keyword", "k", "--cookie-file", socketPath.string()}, "it is not a plain file"},
        // Read piece by piece, a file of the system's that has no end.
        {{"--keyword", "k", "--my-items", "/proc/self/pagemap"}, "is too large"},
        {{"--keyword", "k", "--my-items", strayQuote.string()}, "line 4: unbalanced quote"},
        {{"--keyword", "k", "--cookie-file", "/dev/zero"},
         "cannot read the cookie file /dev/zero: it is not a plain file"},
        {{"--keywords-file", fifo.string()}, "it is not a plain file"},
        {{"--keywords-file", scratch.Path().string()}, "it is not a plain file"},
        {{"--keyword", "k", "--my-items", fifo.string()}, "it is not a plain file"},
        {{"--keyword", "k", "--cookie-file", bigCookie.string()},
         "larger than its limit of 32 KiB"},
        {{"--keywords-file", bigKeywords.string()}, "larger than its limit of 1 MiB"},
    };
    for (const auto& c : cases) {
        // The trace shows the option name and the last argument, for example "--my-items
        // /proc/self/pagemap".
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        std::vector<std::string> args = c.args;
        // Each case gets the same out folder, and it is never created, since each run must end
        // before writing.
        args.insert(args.end(), {"--out", (scratch.Path() / "out").string()});
        ChildProcess child(Batch(args), kNoDisplay);
        ASSERT_TRUE(child.Started());
        // A bound, not a pause: the sanitizer builds read /proc slowly.
        EXPECT_EQ(child.Wait(90s), 2) << child.Err();
        // Exactly one newline is allowed: one message, without a second line or a stack of causes.
        EXPECT_EQ(std::count(child.Err().begin(), child.Err().end(), '\n'), 1) << child.Err();
        EXPECT_NE(child.Err().find(c.says), std::string::npos) << child.Err();
        // The refusal has to be its own message, not the generic wording of a failed system call.
        EXPECT_EQ(child.Err().find("system error"), std::string::npos) << child.Err();
    }
    ::close(listening);
}

TEST(BatchHostile, ACookieFileOthersMayReadIsWarnedOfOnce) {
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    ScratchFolder scratch;
    const fs::path cookie = scratch.Path() / "cookie.txt";
    { std::ofstream(cookie) << "t=1\n"; }
    const std::string host = sim.BaseUrl();
    // 0644 lets group and others read the file, so exactly one warning is expected. 0600 must give
    // none. Both runs write to the same out folder.
    for (const unsigned mode : {0644u, 0600u}) {
        SCOPED_TRACE(mode);
        ::chmod(cookie.c_str(), mode);
        ChildProcess child(
            Batch({"--keyword", "连衣裙", "--pages", "1", "--cookie-file", cookie.string(), "--out",
                   (scratch.Path() / "out").string(), "--search-host", host, "--service-a-host",
                   host, "--service-b-host", host}),
            kNoDisplay);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(60s), 0) << child.Err();
        size_t warnings = 0;
        // Each search starts one past the last hit, so every occurrence is counted once.
        for (size_t at = child.Err().find("others may read it"); at != std::string::npos;
             at = child.Err().find("others may read it", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, mode == 0644u ? 1u : 0u) << child.Err();
        if (mode == 0644u) {
            EXPECT_NE(child.Err().find("others may read it; make it yours alone: chmod 600 " +
                                       cookie.string()),
                      std::string::npos)
                << child.Err();
        }
    }
    sim.Stop();
}

// A run of one keyword against the local marketplace, its store in `data`.
std::vector<std::string> OneKeyword(const std::string& host, const fs::path& out,
                                    const fs::path& data) {
    // Every host option points at the local simulator, so no request leaves the machine.
    return Batch({"--keyword", "连衣裙", "--pages", "1", "--out", out.string(), "--data-dir",
                  data.string(), "--search-host", host, "--service-a-host", host,
                  "--service-b-host", host});
}

TEST(BatchHostile, ClosedOrStalledStandardStreamsStillCollectAndWrite) {
    // `>&- 2>&-` leaves no descriptor 1 and 2: nothing the run opens may
    // take their place. A standard error nobody reads holds up nothing.
    for (const ChildStreams streams : {ChildStreams::Closed, ChildStreams::ErrFull}) {
        // The trace shows the enumerator's value: 1 for Closed and 3 for ErrFull.
        SCOPED_TRACE(static_cast<int>(streams));
        sim::SimMarketplace sim;
        ASSERT_TRUE(sim.Start());
        ScratchFolder scratch;
        const fs::path out = scratch.Path() / "out";
        // With Closed the child starts without descriptors 1 and 2, so the next files it opens
        // would get those numbers. With ErrFull its error pipe is filled before it starts, and the
        // read end stays open unread, so a blocking write there would stall for good.
        ChildProcess child(OneKeyword(sim.BaseUrl(), out, scratch.Path() / "data"), kNoDisplay, {},
                           streams);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(60s), 0);
        // The items file holds rows with item addresses, the grid exists, and one collection is
        // stored: the run did all its work despite the streams.
        EXPECT_NE(ReadFileBytes(out / "连衣裙-items.csv").find("item.htm"), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(out / "连衣裙-grid.csv"));
        auto store = CollectionStore::Open(StoreFileIn(scratch.Path() / "data"));
        ASSERT_TRUE(store.store) << store.message;
        EXPECT_EQ(store.store->List().size(), 1u);
        sim.Stop();
    }
}

TEST(BatchHostile, StopSignalEndsARunWhoseStandardErrorIsFull) {
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    sim.SetLatencyMs(sim::Endpoint::ServiceA, 3000);
    ScratchFolder scratch;
    ChildProcess child(OneKeyword(sim.BaseUrl(), scratch.Path() / "out", scratch.Path() / "data"),
                       kNoDisplay, {}, ChildStreams::ErrFull);
    ASSERT_TRUE(child.Started());
    // Neither pipe is read in ErrFull, so ReadSome polls the process descriptor for up to 100 ms
    // at a time. The predicate is therefore checked about every 100 ms.
    ASSERT_TRUE(child.WaitFor([&] { return Requests(sim, kServiceAPath) > 0; }, 60s));
    child.Signal(SIGTERM);
    // The stop message cannot be written to the full error pipe, yet the handled SIGTERM must
    // still end the run with 143 within 20 s.
    EXPECT_EQ(child.Wait(20s), 143);
    EXPECT_FALSE(child.KilledBySignal());
    sim.Stop();
}

TEST(BatchHostile, NamesInTheOutputFolderAreTheSellersAndBlockNoRun) {
    // The folder is tried with a name of the run's own: a file or a folder
    // under any name the seller chose stays as it is.
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    ScratchFolder scratch;
    const fs::path out = scratch.Path() / "out";
    // A folder and a file under names that look like the program's own probe. Both must be left as
    // they are.
    fs::create_directories(out / ".delist-planner-probe.part-keep");
    { std::ofstream(out / ".delist-planner-probe") << "the seller's"; }
    ChildProcess child(OneKeyword(sim.BaseUrl(), out, scratch.Path() / "data"), kNoDisplay);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(60s), 0) << child.Err();
    EXPECT_EQ(ReadFileBytes(out / ".delist-planner-probe"), "the seller's");
    EXPECT_TRUE(fs::is_directory(out / ".delist-planner-probe.part-keep"));
    EXPECT_TRUE(fs::is_regular_file(out / "连衣裙-items.csv"));
    size_t names = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out))
        ++names;
    // Four names means the run left no probe or temporary of its own behind.
    EXPECT_EQ(names, 4u);  // the two of the seller's and the two results
    sim.Stop();
}

TEST(BatchHostile, AFifoAtTheStoresPathIsRefusedAndTheRunGoesOn) {
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    ScratchFolder scratch;
    const fs::path data = scratch.Path() / "data";
    fs::create_directories(data);
    // The store's path holds a fifo, which reading would wait on.
    ASSERT_EQ(::mkfifo(StoreFileIn(data).c_str(), 0600), 0);
    ChildProcess child(OneKeyword(sim.BaseUrl(), scratch.Path() / "out", data), kNoDisplay);
    ASSERT_TRUE(child.Started());
    // The store is refused, with its path and "not a plain file" in the message, but the run still
    // collects, writes its results and exits 0.
    EXPECT_EQ(child.Wait(20s), 0) << child.Err();
    EXPECT_NE(child.Err().find("not a plain file"), std::string::npos) << child.Err();
    EXPECT_NE(child.Err().find(StoreFileIn(data).string()), std::string::npos) << child.Err();
    EXPECT_TRUE(fs::is_regular_file(scratch.Path() / "out" / "连衣裙-items.csv"));
    sim.Stop();
}

TEST(BatchHostile, AKeywordRepeatedOnEveryLineIsSaidOnce) {
    sim::SimMarketplace sim;
    ASSERT_TRUE(sim.Start());
    ScratchFolder scratch;
    const fs::path keywords = scratch.Path() / "keywords.txt";
    {
        // 100000 lines of 连衣裙 (9 bytes in UTF-8 plus a newline, 10 bytes each) come to 1000000
        // bytes, and the two 半身裙 lines (100001 and 100002) make it 1000020, just under the 1 MiB
        // limit.
        std::ofstream file(keywords, std::ios::binary);
        for (int i = 0; i < 100000; ++i)
            file << "连衣裙\n";
        file << "半身裙\n半身裙\n";
    }
    const std::string host = sim.BaseUrl();
    ChildProcess child(
        Batch({"--keywords-file", keywords.string(), "--pages", "1", "--out",
               (scratch.Path() / "out").string(), "--data-dir", (scratch.Path() / "data").string(),
               "--search-host", host, "--service-a-host", host, "--service-b-host", host}),
        kNoDisplay);
    ASSERT_TRUE(child.Started());
    // Only the first 2000 bytes are shown on failure, to keep a long error text out of the test
    // log.
    EXPECT_EQ(child.Wait(60s), 0) << child.Err().substr(0, 2000);
    // Fewer than 20000 bytes of error output means the duplicates are summed up in one line each,
    // listing the first five line numbers and "…", not one line per repeat.
    EXPECT_LT(child.Err().size(), 20000u);
    EXPECT_NE(
        child.Err().find("the keyword '连衣裙' is named 100000 times (lines 1, 2, 3, 4, 5 …); "
                         "collected once"),
        std::string::npos)
        << child.Err().substr(0, 2000);
    EXPECT_NE(child.Err().find("the keyword '半身裙' is named 2 times (lines 100001, 100002)"),
              std::string::npos)
        << child.Err().substr(0, 2000);
    EXPECT_NE(child.Err().find("Summary: 2 of 2 keywords done"), std::string::npos);
    sim.Stop();
}

}  // namespace
}  // namespace dp::tests
#endif
