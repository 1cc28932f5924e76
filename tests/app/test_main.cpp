// GoogleTest main with the QApplication every GUI test needs.
#include <gtest/gtest.h>
#include <QApplication>

#include "app/QtTsanSuppressions.h"
#include "app/UiFont.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(dp::app::UiFont(12));
    return RUN_ALL_TESTS();
}
