// "登录 Cookie": the dialog refuses what a header cannot carry, "记住" keeps
// the cookie in a file only the user can read and unticking it removes the
// file, the kept cookie is taken at start, and a press sends the cookie.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <fstream>

#include "SimWindowFixture.h"
#include "WindowFixture.h"
#include "app/CookieDialog.h"
#include "app/LoginCookieButton.h"
#include "app/ProgressPanel.h"
#include "app/program/PressCollect.h"
#include "store/RememberedCookie.h"
#include "support/OwnerOnly.h"

namespace dp::tests {
namespace {

// Fixture for the login cookie button. The file it keeps is deleted before and after each test, so
// no test starts with a cookie kept by an earlier one.
class LoginCookieTest : public WindowFixture {
  protected:
    void SetUp() override {
        MakeWindow();
        button = window->LoginCookie();
        std::filesystem::remove(button->KeptFile());
    }
    void TearDown() override {
        std::filesystem::remove(button->KeptFile());
        WindowFixture::TearDown();
    }

    // Events are processed after the click so the dialog gets shown. The last dialog found is
    // used, because dialogs opened earlier in the same test can still be children of the window.
    app::CookieDialog* Open() {
        Find<QPushButton>("按钮Cookie")->click();
        QCoreApplication::processEvents();
        auto* dialog = window->findChildren<app::CookieDialog*>().last();
        EXPECT_TRUE(dialog->isVisible());
        return dialog;
    }
    // Only fills in the dialog; nothing is applied until the test calls `accept()`.
    static void Type(app::CookieDialog* dialog, const QString& text, bool remember) {
        dialog->findChild<QPlainTextEdit*>(U("编辑框Cookie"))->setPlainText(text);
        dialog->findChild<QCheckBox*>(U("选择框记住"))->setChecked(remember);
    }
    std::string Cookie() const { return window->Cookie().Get(); }
    bool Kept() const { return std::filesystem::exists(button->KeptFile()); }

    app::LoginCookieButton* button = nullptr;
};

// The strip beside the tabs holds the progress line, "登录 Cookie" and, after
// 标签1, the stop button, with three tabs and with the history's fourth.
TEST_F(LoginCookieTest, TheButtonsAndTheProgressLineFitBesideTheTabsWithoutMovingAControl) {
    auto* found = Find<QPushButton>("按钮Cookie");
    ASSERT_EQ(found, button);
    EXPECT_EQ(button->text(), U("登录 Cookie"));
    // The folder name includes the process id, so runs in separate processes don't share a history
    // folder.
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("dp_strip_" + std::to_string(ProcessId()));
    // The checks run twice: first with three tabs, then after opening the history adds a fourth.
    for (bool history : {false, true}) {
        SCOPED_TRACE(history ? "four tabs" : "three tabs");
        if (history) {
            window->OpenHistory(dataDir);
            QApplication::processEvents();
        }
        EXPECT_EQ(Find<QLabel>("标签1")->geometry(), QRect(735, 6, 64, 16));
        // Every pair among these eight controls must not overlap, which makes 28 pairs.
        const char* names[] = {"按钮Cookie", "按钮停止", "进度",    "标签1",
                               "分组框4",    "分组框2",  "分组框3", "分组框1"};
        for (const char* name : {"按钮Cookie", "按钮停止"}) {
            auto* control = Find<QPushButton>(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(control->isVisible()) << name;
            // A button narrower than its text would clip its caption.
            EXPECT_GE(control->width(), control->fontMetrics().horizontalAdvance(control->text()))
                << name;
        }
        for (size_t a = 0; a < std::size(names); ++a) {
            for (size_t b = a + 1; b < std::size(names); ++b) {
                QWidget* first = Find<QWidget>(names[a]);
                QWidget* second = Find<QWidget>(names[b]);
                ASSERT_TRUE(first && second) << names[a] << " " << names[b];
                EXPECT_FALSE(first->geometry().intersects(second->geometry()))
                    << names[a] << " " << names[b];
            }
        }
        // The buttons beside the captions; the progress line below the tabs.
        const QRect strip = window->findChild<QTabBar*>()->geometry();
        EXPECT_GT(button->geometry().left(), strip.right());
        auto* line = Find<QWidget>("进度");
        EXPECT_GT(line->geometry().top(), Find<QWidget>("高级选择夹1")->geometry().bottom());
        // At least the short form of a running press fits the line.
        ProgressFigures busy;
        busy.pagesAsked = busy.pagesDone = 3;
        busy.lookupsAsked = 136;
        busy.lookupsDone = 99;
        EXPECT_GE(line->width(),
                  line->fontMetrics().horizontalAdvance(app::ProgressPanel::ShortText(busy)));
    }
    RemoveAfterWindow(dataDir);
}

TEST_F(LoginCookieTest, ATextAHeaderCannotCarryIsRefusedAndTheDialogStaysOpen) {
    const struct {
        QString text;
        const char* says;
    } cases[] = {
        {U("a=1\nb=2"), "换行"},
        {U("a=1\rb=2"), "换行"},
        {U("a=1") + QChar(0) + U("b=2"), "NUL"},
        {U("a=1\x1b"), "控制字符"},
    };
    // Each case opens a new dialog and rejects it at the end, so one case's text never carries
    // over to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        app::CookieDialog* dialog = Open();
        Type(dialog, c.text, true);
        // Clearing first means the check below counts only the message raised by this `accept()`.
        dialogs->messages.clear();
        dialog->accept();
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_TRUE(dialogs->messages[0].text.contains(U(c.says)))
            << dialogs->messages[0].text.toStdString();
        // The refusal names what is wrong without repeating the cookie text.
        EXPECT_FALSE(dialogs->messages[0].text.contains(U("a=1")));
        EXPECT_TRUE(dialog->isVisible());
        // Even with "记住" ticked, a refused text is neither used nor written to the file.
        EXPECT_EQ(Cookie(), "");
        EXPECT_FALSE(Kept());
        dialog->reject();
        QCoreApplication::processEvents();
    }
}

TEST_F(LoginCookieTest, RememberKeepsAPrivateFileAndUntickingRemovesIt) {
    app::CookieDialog* dialog = Open();
    // "记住" starts unticked.
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(U("选择框记住"))->isChecked());
    // The "Cookie: " prefix and the trailing newline are removed, leaving "cookie2=abc; t=1". A
    // newline at the end is accepted, while a newline inside the text is refused in the previous
    // test.
    Type(dialog, U("Cookie: cookie2=abc; t=1\n"), true);
    dialog->accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(Cookie(), "cookie2=abc; t=1");
    ASSERT_TRUE(Kept());
    // An empty result from `OwnerOnlyProblem` means the file's permissions pass its check.
    EXPECT_EQ(OwnerOnlyProblem(button->KeptFile()), "");
    EXPECT_EQ(button->KeptFile().parent_path(), DefaultConfigDir());
    EXPECT_TRUE(dialogs->messages.empty());

    // Opened again: the cookie in use, "记住" ticked; unticked, the file goes
    // and the cookie stays for this run.
    dialog = Open();
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(U("编辑框Cookie"))->toPlainText(),
              U("cookie2=abc; t=1"));
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(U("选择框记住"))->isChecked());
    dialog->findChild<QCheckBox*>(U("选择框记住"))->setChecked(false);
    dialog->accept();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Kept());
    EXPECT_EQ(Cookie(), "cookie2=abc; t=1");

    // Kept again, then cleared: no cookie, no file.
    dialog = Open();
    // The text box still holds the cookie in use, so only ticking "记住" is needed to keep it again.
    dialog->findChild<QCheckBox*>(U("选择框记住"))->setChecked(true);
    dialog->accept();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Kept());
    // A `QPointer` is used because clearing may delete the dialog; `isNull()` covers that case.
    const QPointer<app::CookieDialog> cleared = Open();
    cleared->findChild<QPushButton*>(U("按钮清除Cookie"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(cleared.isNull() || !cleared->isVisible());
    EXPECT_EQ(Cookie(), "");
    EXPECT_FALSE(Kept());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(LoginCookieTest, TheKeptCookieIsTakenAtStartAndABrokenOneIsNamedAndLeftAlone) {
    // Saving the file and then calling `LoadKept` repeats what happens at start.
    ASSERT_TRUE(SaveRememberedCookie(button->KeptFile(), "kept=1"));
    button->LoadKept();
    EXPECT_EQ(Cookie(), "kept=1");
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(Open()->findChild<QCheckBox*>(U("选择框记住"))->isChecked());

    // The cookie is cleared first, so the check below shows that the broken file set nothing.
    window->Cookie().Set("");
    { std::ofstream(button->KeptFile(), std::ios::binary) << "kept=1\nother=2\n"; }
    // The file holds two lines, which a header cannot carry. It is refused with a message naming
    // the newline, and the file's text is not shown.
    button->LoadKept();
    EXPECT_EQ(Cookie(), "");
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.contains(U("换行")));
    EXPECT_FALSE(dialogs->messages[0].text.contains(U("kept=1")));
    EXPECT_TRUE(Kept());  // the seller's file is not thrown away
}

using LoginCookieSimTest = SimWindowFixture;

TEST_F(LoginCookieSimTest, APressSendsTheCookieWithTheSearchPages) {
    // Only one dialog exists in this fixture, so `findChild` is enough to find it.
    window->LoginCookie()->OpenDialog();
    auto* dialog = window->findChild<app::CookieDialog*>();
    dialog->findChild<QPlainTextEdit*>(U("编辑框Cookie"))->setPlainText(U("cookie2=abc"));
    dialog->accept();
    app::PressCollect(*window, U("abc"));
    // The press is finished once the flag reads "已结束"; only then is the request log complete.
    ASSERT_TRUE(WaitForFlag("已结束"));
    int searches = 0;
    // Only `/search` requests are checked, and each one must carry exactly this Cookie header.
    for (const sim::RequestRecord& request : sim.RequestLog()) {
        if (request.path != "/search")
            continue;
        ++searches;
        bool sent = false;
        for (const auto& [name, value] : request.headers)
            sent = sent || (name == "Cookie" && value == "cookie2=abc");
        EXPECT_TRUE(sent) << request.raw;
    }
    // Three searches match the default page choice, "前3页".
    EXPECT_EQ(searches, 3);
}

}  // namespace
}  // namespace dp::tests
