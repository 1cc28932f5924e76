#pragma once
// A real MainWindow with scripted dialogs, shown on the offscreen platform.
#include <gtest/gtest.h>
#include <QTest>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "ScriptedDialogs.h"
#include "app/BackgroundFileWork.h"
#include "app/MainWindow.h"
#include "app/StoreWorker.h"
#include "support/ProcessId.h"

namespace dp::tests {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class WindowFixture : public testing::Test {
  protected:
    void TearDown() override { CloseWindow(); }

    // Closes the window, then removes the folders given to RemoveAfterWindow:
    // Windows removes no file the window's history store still holds open.
    void CloseWindow() {
        window.reset();
        for (const std::filesystem::path& folder : foldersToRemove) {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
            EXPECT_FALSE(error) << folder.string() << ": " << error.message();
        }
        foldersToRemove.clear();
    }

    // A scratch folder the window may hold a file of; it goes once the
    // window has closed.
    void RemoveAfterWindow(const std::filesystem::path& folder) {
        foldersToRemove.push_back(folder);
    }

    void MakeWindow(Endpoints endpoints = {}) {
        window = std::make_unique<app::MainWindow>(std::move(endpoints), dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <class T>
    T* Find(const char* name) const {
        return window->findChild<T*>(U(name));
    }

    // Exports, imports and the history store run off the UI thread: true
    // once every file job and store job of the window has ended and its
    // outcome has been taken.
    [[nodiscard]] bool FileWorkDone(int timeoutMs = 10000) const {
        return QTest::qWaitFor(
            [&] {
                for (const app::BackgroundFileWork* work :
                     window->findChildren<app::BackgroundFileWork*>()) {
                    if (work->Busy())
                        return false;
                }
                for (const app::StoreWorker* worker : window->findChildren<app::StoreWorker*>()) {
                    if (!worker->Idle())
                        return false;
                }
                return true;
            },
            timeoutMs);
    }

    // Runs `use` with the history store on the store's own thread, and
    // waits for it: what the test does to the store happens in order with
    // the window's own jobs.
    template <class Use>
    void WithStore(app::StoreWorker& worker, Use use) {
        bool done = false;
        worker.Run(&worker, [&](std::unique_ptr<CollectionStore>& store) {
            use(store.get());
            return std::function<void()>([&done] { done = true; });
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }

    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<app::MainWindow> window;
    std::vector<std::filesystem::path> foldersToRemove;
};

}  // namespace dp::tests
