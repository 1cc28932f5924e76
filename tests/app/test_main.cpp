// GoogleTest main with the QApplication every GUI test needs.
#include <gtest/gtest.h>
#include <QApplication>
#include <QSettings>

#include <filesystem>
#include <string>

#include "app/QtTsanSuppressions.h"
#include "app/UiFont.h"
#include "support/ProcessId.h"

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
    // The programs these tests start keep their history in a scratch folder,
    // never in the user's own.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() /
        ("dp_app_test_data_" + std::to_string(dp::tests::ProcessId()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
    // And their config (the kept login cookie) there too.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((data / "config").string()));
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(dp::app::UiFont(12));
    // Settings too: ctest runs several of these test processes at once, and
    // one that clears the settings must not meet another that reads them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((data / "config").string()));
    const int code = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return code;
}
