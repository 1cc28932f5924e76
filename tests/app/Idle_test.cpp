// A window at rest does nothing: once it has settled, turning the event loop
// neither asks for a new layout nor paints, on any tab. A control that asked
// for a layout from its own layout would show here as events in every turn.

#include <QApplication>
#include <QTabWidget>
#include <filesystem>

#include "WindowFixture.h"

namespace dp::tests {
namespace {

// Counts the layout requests and paints of the window's widgets.
class RedrawCounter final : public QObject {
  public:
    explicit RedrawCounter(QWidget* window) : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RedrawCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    int layouts = 0;
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == m_window || m_window->isAncestorOf(widget))) {
            if (event->type() == QEvent::LayoutRequest)
                ++layouts;
            else if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
                ++paints;
        }
        return false;
    }

  private:
    QWidget* m_window;
};

void TurnEventLoop(int turns) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class IdleTest : public WindowFixture {
  protected:
    void SetUp() override {
        // The text cursor's blinking is the one thing that would paint.
        m_flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        dataDir =
            std::filesystem::temp_directory_path() / ("dp_idle_" + std::to_string(ProcessId()));
    }
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setCursorFlashTime(m_flashTime);
        std::filesystem::remove_all(dataDir);
    }

    std::filesystem::path dataDir;

  private:
    int m_flashTime = 0;
};

TEST_F(IdleTest, ASettledWindowNeitherLaysOutNorPaintsOnAnyTab) {
    MakeWindow();
    window->OpenHistory(dataDir);
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    for (const QSize size : {QSize(867, 503), QSize(1920, 1080)}) {
        window->resize(size);
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << "x" << size.height() << " tab " << i);
            tabs->setCurrentIndex(i);
            TurnEventLoop(50);
            RedrawCounter counter(window.get());
            TurnEventLoop(300);
            EXPECT_EQ(counter.layouts, 0);
            EXPECT_EQ(counter.paints, 0);
        }
    }
}

}  // namespace
}  // namespace dp::tests
