/*
 * Shows the login-cookie dialog: an explanation, a text box preset with the cookie in use, a "记住"
 * box and OK, cancel and clear buttons. accept passes the pasted text through ParseCookieText; any
 * refusal other than Empty shows its reason and keeps the dialog open, otherwise the parsed cookie
 * and the remember choice are stored for Cookie() and Remember() before the dialog closes. Clear
 * empties both controls and then accepts, so the caller reads an empty cookie that is not to be
 * kept.
 */
#include "app/CookieDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "app/QtText.h"
#include "text/MessageBox.h"

namespace dp::app {

CookieDialog::CookieDialog(const std::string& current, bool remembered,
                           std::shared_ptr<Dialogs> dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(std::move(dialogs)) {
    setObjectName(U("登录Cookie对话框"));
    setWindowTitle(U("登录 Cookie"));
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(U("淘宝只向已登录的访客显示搜索结果。请在已登录淘宝的浏览器里打开开发者工具，"
                     "从搜索页请求的请求标头中复制 Cookie 一行，粘贴在下面。\n"
                     "它只发送给淘宝搜索页和同一域名下的商品页，不发给查询服务或其他网站。"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(U("编辑框Cookie"));
    m_text->setAccessibleName(U("Cookie"));
    // Tab moves on to the check box instead of putting a tab character into the cookie.
    m_text->setTabChangesFocus(true);
    m_text->setPlainText(FromUtf8(current));
    m_text->setMinimumSize(420, 90);
    layout->addWidget(m_text);
    m_rememberBox = new QCheckBox(U("记住"), this);
    m_rememberBox->setObjectName(U("选择框记住"));
    m_rememberBox->setToolTip(U("保存在本机用户的配置文件夹中，只有你的账户能读取"));
    m_rememberBox->setChecked(remembered);
    layout->addWidget(m_rememberBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A reset-role button does not close the dialog by itself; the clicked connection runs Clear,
    // which accepts.
    auto* clear = buttons->addButton(U("清除"), QDialogButtonBox::ResetRole);
    clear->setObjectName(U("按钮清除Cookie"));
    clear->setToolTip(U("不再使用 Cookie，并删除保存的 Cookie"));
    connect(clear, &QPushButton::clicked, this, &CookieDialog::Clear);
    connect(buttons, &QDialogButtonBox::accepted, this, &CookieDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// None and Empty get no text because accept lets both through; an empty paste simply means no
// cookie. The length limit is shown in whole kilobytes, kMaxCookieBytes divided by 1024 and
// rounded down.
QString CookieDialog::RefusalText(CookieRefusal refusal) {
    switch (refusal) {
        case CookieRefusal::None:
        case CookieRefusal::Empty:
            return {};
        case CookieRefusal::LineBreak:
            return U("Cookie 只能是一行，这段文字里有换行。请只复制 Cookie 请求头的值。");
        case CookieRefusal::Nul:
            return U("Cookie 里有空字符（NUL），无法发送。请从浏览器重新复制。");
        case CookieRefusal::ControlCharacter:
        case CookieRefusal::NotUtf8:
            return U("Cookie 里有控制字符，无法发送。请从浏览器重新复制。");
        case CookieRefusal::TooLong:
            return U("Cookie 太长（超过 %1 KB），不像是浏览器的 Cookie 请求头。")
                .arg(kMaxCookieBytes / 1024);
    }
    return {};
}

void CookieDialog::accept() {
    // toStdString encodes the text as UTF-8 before it is checked.
    const CookieText text = ParseCookieText(m_text->toPlainText().toStdString());
    if (text.refusal != CookieRefusal::None && text.refusal != CookieRefusal::Empty) {
        // The reason only; the dialog stays open with the text as pasted.
        m_dialogs->Message({RefusalText(text.refusal), U("登录 Cookie"), kMessageOk});
        return;
    }
    m_cookie = text.cookie;
    // Nothing to keep without a cookie.
    m_remember = !m_cookie.empty() && m_rememberBox->isChecked();
    QDialog::accept();
}

void CookieDialog::Clear() {
    m_text->clear();
    m_rememberBox->setChecked(false);
    // Going through accept sends the empty text the same way as a paste: Empty is not refused, so
    // the cookie becomes "" and remember false.
    accept();
}

}  // namespace dp::app
