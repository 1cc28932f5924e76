/*
 * Connects the login cookie button to the session's LoginCookie and the kept-cookie file. At
 * start, LoadKept reads the file and puts a usable cookie into the session. When the seller
 * accepts the dialog, Apply sets the cookie, then saves or deletes the file depending on the "记住"
 * choice. ShowState runs after each change so the caption, accessible name and tooltip match the
 * cookie in use and whether it is kept.
 */
#include "app/LoginCookieButton.h"

#include <QFile>

#include "app/CookieDialog.h"
#include "app/Dialogs.h"
#include "app/QtPath.h"
#include "app/QtText.h"
#include "store/RememberedCookie.h"
#include "text/MessageBox.h"

namespace dp::app {

namespace {

QString PathText(const std::filesystem::path& path) {
    return FromPath(path);
}

// The remembered cookie's reasons are UTF-8 on every platform.
QString Detail(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

LoginCookieButton::LoginCookieButton(LoginCookie& cookie, std::shared_ptr<Dialogs> dialogs,
                                     QWidget* parent)
    : QPushButton(U("登录 Cookie"), parent),
      m_cookie(cookie),
      m_dialogs(std::move(dialogs)),
      m_keptFile(CookieFileIn(DefaultConfigDir())) {
    setObjectName(U("按钮Cookie"));
    setAccessibleDescription(U("按钮Cookie"));
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { OpenDialog(); });
    // Before LoadKept runs, this shows whatever cookie the session already holds.
    ShowState();
}

void LoginCookieButton::LoadKept() {
    const RememberedCookie kept = LoadRememberedCookie(m_keptFile);
    if (!kept.present)
        return;
    QString reason;
    // A read error outranks a refusal of the text; an empty file gets its own wording, and other
    // refusals reuse the dialog's text.
    if (!kept.error.empty())
        reason = Detail(kept.error);
    else if (kept.text.refusal != CookieRefusal::None)
        reason = kept.text.refusal == CookieRefusal::Empty
                     ? U("文件是空的")
                     : CookieDialog::RefusalText(kept.text.refusal);
    if (!reason.isEmpty()) {
        // The empty callback makes this a notice only: the file stays as it is and m_kept stays
        // false.
        m_dialogs->OpenMessage(
            {U("保存的登录 Cookie 无法使用，这次不发送 Cookie：") + PathText(m_keptFile) + U("\n") +
                 reason + U("\n可以在“登录 Cookie”里重新粘贴。"),
             U("登录 Cookie"), kMessageOk},
            [](int) {});
        return;
    }
    m_cookie.Set(kept.text.cookie);
    m_kept = true;
    ShowState();
}

CookieDialog* LoginCookieButton::OpenDialog() {
    auto* dialog = new CookieDialog(m_cookie.Get(), m_kept, m_dialogs, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only acceptance applies the result; a cancelled dialog changes nothing.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { Apply(dialog->Cookie(), dialog->Remember()); });
    dialog->open();
    return dialog;
}

void LoginCookieButton::Apply(const std::string& cookie, bool remember) {
    // The cookie is set before saving, so a failed save still leaves it in use for this run.
    m_cookie.Set(cookie);
    std::string error;
    if (remember) {
        m_kept = SaveRememberedCookie(m_keptFile, cookie, &error);
        if (!m_kept) {
            m_dialogs->Message({U("无法保存登录 Cookie：") + Detail(error) +
                                    U("\n这次运行仍然使用它；下次启动时需要重新粘贴。"),
                                U("登录 Cookie"), kMessageOk});
        }
    } else if (ForgetRememberedCookie(m_keptFile, &error)) {
        m_kept = false;
    } else {
        // If deleting fails, m_kept keeps its old value, so the tooltip still reports the cookie
        // as kept.
        m_dialogs->Message(
            {U("无法删除保存的登录 Cookie：") + Detail(error) + U("\n请手动删除这个文件。"),
             U("登录 Cookie"), kMessageOk});
    }
    ShowState();
}

void LoginCookieButton::ShowState() {
    // An empty cookie string counts as no cookie sent.
    const bool inUse = !m_cookie.Get().empty();
    // The caption itself says whether a cookie is sent, not only the tooltip.
    setText(inUse ? U("登录 Cookie ✓") : U("登录 Cookie"));
    setAccessibleName(inUse ? U("登录 Cookie（使用中）") : U("登录 Cookie"));
    setToolTip(!inUse   ? U("未使用登录 Cookie：粘贴已登录浏览器的 Cookie")
               : m_kept ? U("正在使用登录 Cookie（已记住）")
                        : U("正在使用登录 Cookie（只在本次运行中）"));
}

}  // namespace dp::app
