// The analysis page's build in the window, as the UI thread runs it: the
// table read, the analysis, the 168 cells' texts, colours and tooltips, the
// list and the line set on the widgets, and the repaint that follows (offscreen
// platform). Separate from bench_analysis because it needs Qt.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSpinBox>
#include <QStandardPaths>
#include <memory>

#include "BenchTable.h"
#include "app/AnalysisPage.h"
#include "app/Dialogs.h"
#include "press/PressRunner.h"
#include "support/TestClock.h"
#include "text/Clock.h"

namespace {

// A page at about the size it has in a 1280 x 800 window, shown, on a table
// of `rows` rows, with the clock on the table's first day.
struct Page {
    explicit Page(int rows) {
        dp::bench::FillTable(table, rows);
        page.resize(1270, 740);
        page.show();
        QCoreApplication::processEvents();
    }
    dp::ScopedClockOverride clock{[] {
        return std::chrono::system_clock::time_point(std::chrono::seconds(
            dp::UnixSecondsFromMarketTime(dp::MakeDateTime(2025, 12, 16, 10, 0))));
    }};
    dp::ItemTable table;
    dp::LoginCookie cookie;
    dp::PressRunner runner{table, dp::Endpoints{}, cookie};
    dp::app::AnalysisPage page{table, runner, std::make_shared<dp::app::QtDialogs>()};
};

// Opening the page: Build() and the events it leaves, the repaint among them.
void BM_PageBuildInWindow(benchmark::State& state) {
    Page p(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        p.page.Build();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A change of k: the analysis again from the rows already read, and the widgets.
void BM_PageRecomputeInWindow(benchmark::State& state) {
    Page p(static_cast<int>(state.range(0)));
    p.page.Build();
    auto* picks = p.page.findChild<QSpinBox*>(QStringLiteral("推荐个数"));
    int k = 3;
    for (auto _ : state) {
        k = k == 3 ? 4 : 3;
        picks->setValue(k);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PageBuildInWindow)->Arg(136)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRecomputeInWindow)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The page reads the buying-activity profile from the settings: never the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
