#pragma once
// A real MainWindow with scripted dialogs, shown on the offscreen platform.
#include <gtest/gtest.h>
#include <QTest>
#include <memory>

#include "ScriptedDialogs.h"
#include "app/BackgroundFileWork.h"
#include "app/MainWindow.h"

namespace dp::tests {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class WindowFixture : public testing::Test {
  protected:
    void TearDown() override { window.reset(); }

    void MakeWindow(Endpoints endpoints = {}) {
        window = std::make_unique<app::MainWindow>(std::move(endpoints), dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <class T>
    T* Find(const char* name) const {
        return window->findChild<T*>(U(name));
    }

    // Exports and imports run off the UI thread: true once every file job
    // of the window has ended and told its outcome.
    [[nodiscard]] bool FileWorkDone(int timeoutMs = 10000) const {
        return QTest::qWaitFor(
            [&] {
                for (const app::BackgroundFileWork* work :
                     window->findChildren<app::BackgroundFileWork*>()) {
                    if (work->Busy())
                        return false;
                }
                return true;
            },
            timeoutMs);
    }

    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<app::MainWindow> window;
};

}  // namespace dp::tests
