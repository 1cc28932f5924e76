#pragma once
// Types a keyword into 编辑框1 and presses the collect button, as a seller
// would; the tests and the program with test hooks press through it.
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace dp::app {

inline void PressCollect(QWidget& window, const QString& keyword) {
    window.findChild<QLineEdit*>(QString::fromUtf8("编辑框1"))->setText(keyword);
    window.findChild<QPushButton*>(QString::fromUtf8("按钮采集"))->click();
}

}  // namespace dp::app
