// GoogleTest main with the QApplication every GUI test needs.
#include <gtest/gtest.h>
#include <QApplication>

#include "app/QtTsanSuppressions.h"
#include "app/UiFont.h"

#if defined(__SANITIZE_THREAD__)
// Some tests start the built program with QProcess. ThreadSanitizer counts
// that as a fork of a multi-threaded process and, in a run of every test in
// one process, stopped this process at a later thread start although the
// child only execs the program.
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}
#endif

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(dp::app::UiFont(12));
    return RUN_ALL_TESTS();
}
