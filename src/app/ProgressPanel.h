#pragma once
// The progress line of page 1 ("进度"): how far the running presses have
// come, over a thin bar, and the stop button ("按钮停止", placed by the window). It reads the
// runner's counters at most ten times a second while work runs; the work itself never waits for
// it. The window's title shows the same in short.
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>

#include "press/PressRunner.h"
#include "table/ItemTable.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace dp::app {

class ProgressLine;

class ProgressPanel final : public QWidget {
    Q_OBJECT
  public:
    ProgressPanel(PressRunner& runner, const ItemTable& table, QWidget* parent = nullptr);

    // A press started work: follow it until it ends.
    void Follow();
    // Ends the following (the window closes).
    void Halt();
    QString Text() const;
    // Other work that reports here (the own items' lookups) while no press
    // is followed; `running` keeps its short form in the title bar.
    void ShowSideWork(const QString& text, const QString& shortText, bool running);
    QPushButton* StopButton() const { return m_stop; }

    // The texts of the line (UTF-8 in the source, as the seller reads them).
    static QString IdleText();     // 就绪
    static QString DoneText();     // 完成
    static QString StoppedText();  // 已停止
    static QString RunningText(const ProgressFigures& f);
    static QString ShortText(const ProgressFigures& f);  // for the title bar
    // 完成：N 件商品，M 个下架时间，F 个失败 of the table as it stands, and
    // its short form for a narrow line, from one count of the rows.
    static std::pair<QString, QString> CompletionTexts(const ItemTable& table,
                                                       const ProgressFigures& f);

  signals:
    // The short form while work runs; empty once it has ended.
    void shortTextChanged(const QString& text);
    // The work ended: the whole completion line ("完成：…"), or "已停止：" with
    // what the table holds.
    void finished(const QString& text);

  private:
    void SetLine(const QString& text, const QString& shortText = QString());
    void OnTick();
    void OnStop();

    PressRunner& m_runner;
    const ItemTable& m_table;
    ProgressLine* m_line = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_stop = nullptr;
    QTimer* m_timer = nullptr;
    bool m_halted = false;
};

}  // namespace dp::app
