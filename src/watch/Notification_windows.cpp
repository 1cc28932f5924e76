// windows.h before shellapi.h, which needs its types.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string>

#include "text/PathText.h"
#include "watch/Notification.h"

namespace dp {

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"DelistPlannerWatchNotification";
// A run in a terminal keeps its balloon this long, so it is seen and can be
// clicked, then takes its icon down.
constexpr std::chrono::milliseconds kShownAtLeast{6000};

std::wstring Wide(const std::string& utf8) {
    return PathFromUtf8(utf8).wstring();
}

// Copies as much of the text as the field holds, its end always a NUL.
template <size_t N>
void Put(wchar_t (&field)[N], const std::wstring& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.data(), n, field);
    field[n] = L'\0';
}

// What the tray said about the balloon, kept on the window.
struct TrayState {
    bool clicked = false;
    bool ended = false;
};

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTrayMessage) {
        auto* state = reinterpret_cast<TrayState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // With NOTIFYICON_VERSION_4 the event is the low word.
        switch (LOWORD(lParam)) {
            case NIN_BALLOONUSERCLICK:
            case WM_LBUTTONUP:
                state->clicked = true;
                state->ended = true;
                break;
            case NIN_BALLOONTIMEOUT:
            case NIN_BALLOONHIDE:
                state->ended = true;
                break;
            default:
                break;
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

OpenFile DesktopOpener() {
    return [](const std::string& path) {
        ShellExecuteW(nullptr, L"open", PathFromUtf8(path).c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
    };
}

// The tray's balloon belongs to a window: a message-only one of this
// process, which gets the tray's messages while the run waits for a click.
NotificationOutcome NotifyRun(const RunNotification& notification,
                              std::chrono::milliseconds waitForClick, const OpenFile& open) {
    NotificationOutcome outcome;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TrayProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        instance, nullptr);
    if (!window) {
        outcome.error =
            "no window for the system tray (error " + std::to_string(GetLastError()) + ")";
        return outcome;
    }
    TrayState state;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));

    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    icon.uCallbackMessage = kTrayMessage;
    // The program's own icon (resource 1), else the system's information one.
    icon.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!icon.hIcon)
        icon.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));  // IDI_INFORMATION
    Put(icon.szTip, Wide(notification.summary));
    Put(icon.szInfoTitle, Wide(notification.summary));
    Put(icon.szInfo, Wide(notification.body));
    icon.dwInfoFlags = NIIF_INFO;
    if (!Shell_NotifyIconW(NIM_ADD, &icon)) {
        outcome.error = "the system tray did not take the notification";
        DestroyWindow(window);
        return outcome;
    }
    icon.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &icon);
    outcome.shown = true;

    const ULONGLONG wait = static_cast<ULONGLONG>(std::max(waitForClick, kShownAtLeast).count());
    const ULONGLONG until = GetTickCount64() + wait;
    while (!state.ended) {
        const ULONGLONG now = GetTickCount64();
        if (now >= until)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    Shell_NotifyIconW(NIM_DELETE, &icon);
    DestroyWindow(window);
    if (state.clicked) {
        outcome.clicked = true;
        open(notification.reportPath);
    }
    return outcome;
}

}  // namespace dp
