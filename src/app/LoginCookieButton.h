#pragma once
// "登录 Cookie" on page 1 ("按钮Cookie"): opens the cookie dialog, gives the
// session the seller's cookie, and keeps it in the user's config folder only
// while "记住" is ticked. Its tooltip says whether a cookie is in use; the
// cookie itself is never shown outside the dialog.
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <string>

#include "net/LoginCookie.h"

namespace dp::app {

class CookieDialog;
class Dialogs;

class LoginCookieButton final : public QPushButton {
    Q_OBJECT
  public:
    LoginCookieButton(LoginCookie& cookie, std::shared_ptr<Dialogs> dialogs,
                      QWidget* parent = nullptr);

    // The file of the kept cookie; by default the one in the user's config
    // folder.
    void SetKeptFile(std::filesystem::path file) { m_keptFile = std::move(file); }
    const std::filesystem::path& KeptFile() const { return m_keptFile; }
    // At start: the kept cookie, if any, goes into the session. A file that
    // cannot be used is named in a message that does not block, and is left
    // as it is.
    void LoadKept();
    // The dialog (window-modal, never blocking the caller).
    CookieDialog* OpenDialog();

  private:
    void Apply(const std::string& cookie, bool remember);
    void ShowState();

    LoginCookie& m_cookie;
    std::shared_ptr<Dialogs> m_dialogs;
    std::filesystem::path m_keptFile;
    bool m_kept = false;
};

}  // namespace dp::app
