#pragma once
// Page 3, 【3】优化帮助: the help text and, below it, the program's guide.
#include <QScrollArea>
#include <QString>

class QLabel;

namespace dp::app {

// The page scrolls (arrow keys too) where the window is too small for the
// help text and the guide below it.
class HelpPage final : public QScrollArea {
    Q_OBJECT
  public:
    explicit HelpPage(QWidget* parent = nullptr);

    // Tab reaches the page's texts right after `before`.
    void PutInTabOrderAfter(QWidget* before);
    // The rule in use now: a press may have switched to another.
    void ShowRuleInUse();

    static QString HelpText();  // lines separated by CR LF
    // The program's own guide below the help text: reading the analysis page
    // and acting on it; paragraphs separated by an empty line.
    static QString GuideText();

  private:
    QLabel* m_help = nullptr;
    QLabel* m_guide = nullptr;
    QLabel* m_rule = nullptr;  // the page rule in use
};

}  // namespace dp::app
