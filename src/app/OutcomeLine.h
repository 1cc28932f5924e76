#pragma once
// The line under the tabs, above the status bar, that says in whole words how
// the last piece of work ended: the completion of a press ("完成：N 件商品，M 个
// 下架时间，F 个失败"), a stop, or a short confirmation after an export, an import
// or an opening from the history. It never asks anything and blocks nothing.
#include <QLabel>

namespace dp::app {

class OutcomeLine final : public QLabel {
    Q_OBJECT
  public:
    explicit OutcomeLine(QWidget* parent = nullptr);

    // Shows the text in place of the last one; screen readers hear it.
    void Show(const QString& text);
    // Shows the text with a link to the report file, reachable by Tab, until
    // the next Show; the window opens it (QLabel::linkActivated).
    void ShowWithReport(const QString& text, const QString& reportPath);
    // The report of the text shown with it was opened: the line empties, if
    // it still shows that text.
    void ReportDone();
    // True when the whole text fits without being cut.
    bool TextFits() const;
};

}  // namespace dp::app
