// The watch command's options: each command takes its own options, and a
// mistyped one is refused with the reason.
#include <gtest/gtest.h>

#include "batch/WatchOptions.h"
#include "cli/BatchWords.h"

namespace dp::tests {
namespace {

using batch::ParseWatchOptions;
using batch::WatchOptions;
using Command = WatchOptions::Command;

// Each command's own options are parsed into their fields; on a failure the streamed message says
// why the command was not the expected one.
TEST(WatchOptions, EachCommandTakesItsOwnOptions) {
    cli::SetBatchLanguage(cli::Language::English);
    // The keyword comes back without its surrounding spaces, and --order=sales shows that an
    // option's value may follow '=' as well as come in the next argument, as with --pages 2.
    const WatchOptions add =
        ParseWatchOptions({"add", " 连衣裙 ", "--source", "tmall", "--order=sales", "--pages", "2",
                           "--my-items", "mine.txt", "--data-dir", "d"});
    EXPECT_EQ(add.command, Command::Add) << add.message;
    EXPECT_EQ(add.keyword, "连衣裙");
    EXPECT_EQ(add.source, 2);
    EXPECT_EQ(add.sort, 2);
    EXPECT_EQ(add.pages, 2);
    EXPECT_EQ(add.myItemsFile, "mine.txt");
    EXPECT_EQ(add.dataDir, "d");

    const WatchOptions schedule =
        ParseWatchOptions({"schedule", "--weekday", "1", "--time", "09:30"});
    EXPECT_EQ(schedule.command, Command::Schedule) << schedule.message;
    EXPECT_EQ(schedule.weekday, 1);
    EXPECT_EQ(schedule.hour, 9);
    EXPECT_EQ(schedule.minute, 30);
    // With no option, schedule keeps its defaults. Packed as weekday*10000 + hour*100 + minute
    // they must make 10900, which is weekday 1, hour 9 and minute 0.
    const WatchOptions byDefault = ParseWatchOptions({"schedule"});
    EXPECT_EQ(byDefault.weekday * 10000 + byDefault.hour * 100 + byDefault.minute, 10900);

    // --no-notify and --demo take no value: the first clears notify, the second sets hosts.demo.
    const WatchOptions run = ParseWatchOptions({"run", "--out", "o", "--no-notify", "--demo"});
    EXPECT_EQ(run.command, Command::Run) << run.message;
    EXPECT_EQ(run.outDir, "o");
    EXPECT_FALSE(run.notify);
    EXPECT_TRUE(run.hosts.demo);
}

TEST(WatchOptions, MistakesAreRefusedWithTheirReason) {
    // English, because each expected reason below is matched against English message text.
    cli::SetBatchLanguage(cli::Language::English);
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"watchh"}, "unknown watch command 'watchh'"},
        {{"add"}, "no keyword"},
        {{"remove", "a", "b"}, "unexpected argument 'b'"},
        {{"list", "--out", "o"}, "unknown option '--out' for watch list"},
        {{"add", "k", "--pages", "4"}, "--pages must be 1, 2 or 3"},
        {{"schedule", "--weekday", "8"}, "--weekday must be 1 (Monday) to 7 (Sunday)"},
        {{"schedule", "--time", "24:00"}, "--time must be HH:MM"},
        {{"schedule", "--time", "9:30"}, "--time must be HH:MM"},
        {{"run", "--no-notify=1"}, "--no-notify takes no value"},
    };
    // A reason passes when it appears anywhere in the message, so the wording around it may
    // change. The first argument is printed when the command comes back as anything but Error.
    for (const auto& c : cases) {
        const WatchOptions options = ParseWatchOptions(c.arguments);
        EXPECT_EQ(options.command, Command::Error) << c.arguments[0];
        EXPECT_NE(options.message.find(c.says), std::string::npos) << options.message;
    }
}

}  // namespace
}  // namespace dp::tests
