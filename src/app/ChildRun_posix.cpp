#include <QCoreApplication>
#include <QProcess>

#include "app/ChildRun.h"

namespace dp::app {

QString ChildRunProgram() {
    return QCoreApplication::applicationFilePath();
}

void PrepareChildRun(QProcess&) {}

// SIGTERM: the run's stop signals end it as a stopped run.
void AskChildToStop(QProcess& process) {
    process.terminate();
}

}  // namespace dp::app
