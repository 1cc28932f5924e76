// CPU time of the window's UI thread: 10 s at rest after it has settled, and
// a whole press (3 pages, 136 lookups) against the simulated marketplace on
// 127.0.0.1 with a latency per request, as a share of the press's wall time.
// Prints one line per figure; see bench/README.md.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/UiFont.h"
#include "sim/SimMarketplace.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs the event loop for `ms` milliseconds.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Answers every box at once, so the press's end opens nothing that waits.
class QuietDialogs final : public dp::app::Dialogs {
  public:
    int Message(const dp::app::MessageRequest&) override { return 1; }
    void OpenMessage(const dp::app::MessageRequest&, std::function<void(int)> answer) override {
        answer(1);
    }
    std::optional<QString> SaveFileName(QWidget*, const dp::app::SaveFileRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> OpenFileName(QWidget*, const dp::app::OpenFileRequest&) override {
        return std::nullopt;
    }
    void OpenUrl(const QUrl&) override {}
    void CloseAll() override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(dp::app::UiFont(12));
    dp::sim::SimMarketplace sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "the simulated marketplace did not start\n");
        return 1;
    }
    // About 20 s for the press: slow pages and slower lookups.
    sim.SetLatencyMs(dp::sim::Endpoint::Search, 1000);
    sim.SetLatencyMs(dp::sim::Endpoint::ServiceA, 1200);
    sim.SetLatencyMs(dp::sim::Endpoint::ServiceB, 1200);
    sim.SetLatencyMs(dp::sim::Endpoint::ItemPage, 1200);
    dp::Endpoints urls;
    urls.searchHost = urls.serviceAHost = urls.serviceBHost = urls.versionHost = sim.BaseUrl();

    auto window = std::make_unique<dp::app::MainWindow>(urls, std::make_shared<QuietDialogs>());
    window->show();
    RunFor(3000);  // settled

    for (int run = 0; run < 3; ++run) {
        const double before = ThreadCpuSeconds();
        RunFor(10000);
        std::printf("at rest: %.3f s UI-thread CPU in 10 s\n", ThreadCpuSeconds() - before);
    }

    window->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(QStringLiteral("dress"));
    QElapsedTimer wall;
    wall.start();
    const double before = ThreadCpuSeconds();
    window->findChild<QPushButton*>(QString::fromUtf8("按钮采集"))->click();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (window->FlagCaption() == QString::fromUtf8("已结束"))
            loop.quit();
    });
    poll.start(250);
    loop.exec();
    const double cpu = ThreadCpuSeconds() - before;
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    std::printf("press: %.1f s wall, %.3f s UI-thread CPU (%.1f %%), %d rows\n", seconds, cpu,
                100.0 * cpu / seconds, window->Table().RowCount());
    window.reset();
    sim.Stop();
    return 0;
}
