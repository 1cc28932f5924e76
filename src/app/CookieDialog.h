#pragma once
// The seller's login cookie: the Cookie header text of their logged-in
// browser, pasted into a small dialog, with "记住" to keep it between runs
// and a button that forgets it. The text is checked as the batch command
// checks a cookie file; a refused text keeps the dialog open with the reason.
#include <QDialog>
#include <QString>
#include <memory>
#include <string>

#include "net/CookieText.h"

class QCheckBox;
class QPlainTextEdit;

namespace dp::app {

class Dialogs;

class CookieDialog final : public QDialog {
    Q_OBJECT
  public:
    // current: the cookie in use, "" for none; remembered: it is kept.
    CookieDialog(const std::string& current, bool remembered, std::shared_ptr<Dialogs> dialogs,
                 QWidget* parent = nullptr);

    // After accept(): the cookie to use, "" for none, and whether to
    // keep it.
    const std::string& Cookie() const { return m_cookie; }
    bool Remember() const { return m_remember; }

    void accept() override;

    // The reason a pasted text is refused, for the seller.
    static QString RefusalText(CookieRefusal refusal);

  private:
    void Clear();

    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_rememberBox = nullptr;
    std::shared_ptr<Dialogs> m_dialogs;
    std::string m_cookie;
    bool m_remember = false;
};

}  // namespace dp::app
