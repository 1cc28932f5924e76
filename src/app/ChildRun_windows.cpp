#include <windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "app/ChildRun.h"

namespace dp::app {

// The window is a GUI program without a console, and so would be its own
// program started again: console events reach only a console program. The
// console build beside it is the same program.
QString ChildRunProgram() {
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QString console = self.dir().filePath(self.completeBaseName() + QStringLiteral(".com"));
    return QFileInfo::exists(console) ? console : self.filePath();
}

// A process group of its own, so a Ctrl+Break sent to it reaches it alone;
// a console of its own without a window, so it has a console to hear it in.
void PrepareChildRun(QProcess& process) {
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW;
    });
}

namespace {

// The event comes to every process attached to the console, on a thread of
// its own and perhaps after the window left the console again: the window
// keeps this handler, or the default one would end it. A program without a
// console never hears another event.
BOOL WINAPI IgnoreConsoleEvent(DWORD) {
    return TRUE;
}

}  // namespace

// QProcess::terminate posts WM_CLOSE, which a console program never reads.
// The window joins the child's console for a moment and sends Ctrl+Break to
// the child's group.
void AskChildToStop(QProcess& process) {
    const DWORD pid = static_cast<DWORD>(process.processId());
    if (pid == 0)
        return;
    SetConsoleCtrlHandler(IgnoreConsoleEvent, TRUE);
    if (!AttachConsole(pid)) {
        process.kill();
        return;
    }
    const BOOL sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pid);
    FreeConsole();
    if (!sent)
        process.kill();
}

}  // namespace dp::app
