#include "app/ProgressPanel.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/QtText.h"
#include "table/LookupFailure.h"

namespace dp::app {

namespace {

// At most ten updates a second.
constexpr int kTickMs = 100;

struct TableCounts {
    int items = 0;     // rows with an item
    int times = 0;     // of them with a delisting time
    int failures = 0;  // of them whose lookup ended in a failure text
};

// One pass under the table's lock, without copying a cell.
TableCounts CountRows(const ItemTable& table) {
    TableCounts counts;
    table.ReadRows([&](RowId, const ItemRow& row, const RowOrigin&) {
        if (row[kColItemId].empty() && row[kColAddress].empty())
            return;
        ++counts.items;
        const std::string& t = row[kColDelist];
        if (IsLookupFailure(t)) {
            ++counts.failures;
        } else if (!t.empty()) {
            ++counts.times;
        }
    });
    return counts;
}

}  // namespace

// Its text is always the whole line (what a screen reader and the tooltip
// give); where the line is too narrow for it, it paints the short form.
class ProgressLine final : public QLabel {
  public:
    using QLabel::QLabel;
    void SetShortText(const QString& text) {
        m_short = text;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        const QFontMetrics metrics = fontMetrics();
        QString shown = text();
        if (metrics.horizontalAdvance(shown) > room.width() && !m_short.isEmpty())
            shown = m_short;
        shown = metrics.elidedText(shown, Qt::ElideRight, room.width());
        style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                              shown, foregroundRole());
    }

  private:
    QString m_short;
};

ProgressPanel::ProgressPanel(PressRunner& runner, const ItemTable& table, QWidget* parent)
    : QWidget(parent), m_runner(runner), m_table(table) {
    setObjectName(U("进度"));
    setAccessibleName(U("进度"));
    // The line over a thin bar, so the text has the whole width.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_line = new ProgressLine(IdleText(), this);
    m_line->setObjectName(U("进度文字"));
    m_line->setTextFormat(Qt::PlainText);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(U("进度条"));
    m_bar->setAccessibleName(U("进度"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    layout->addWidget(m_line, 1);
    layout->addWidget(m_bar);
    // The stop button stands on the page itself; the window places it.
    m_stop = new QPushButton(U("停止"), parent);
    m_stop->setObjectName(U("按钮停止"));
    m_stop->setAccessibleDescription(U("按钮停止"));
    m_stop->setAutoDefault(false);
    m_stop->setEnabled(false);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &ProgressPanel::OnTick);
    connect(m_stop, &QPushButton::clicked, this, &ProgressPanel::OnStop);
}

QString ProgressPanel::IdleText() {
    return U("就绪");
}

QString ProgressPanel::DoneText() {
    return U("完成");
}

QString ProgressPanel::StoppedText() {
    return U("已停止");
}

QString ProgressPanel::RunningText(const ProgressFigures& f) {
    QString text = U("采集中：页面 %1/%2").arg(f.pagesDone).arg(f.pagesAsked);
    // Login, verification or refusal pages: the completion message says more.
    if (f.pagesBlocked > 0)
        text += U("（%1 页受阻）").arg(f.pagesBlocked);
    text += U("，商品 %1").arg(f.itemsFound);
    if (f.alreadyInTable > 0)
        text += U("（%1 件已在表中）").arg(f.alreadyInTable);
    text +=
        U("，下架时间 %1/%2，失败 %3").arg(f.lookupsFound).arg(f.lookupsAsked).arg(f.lookupsFailed);
    return text;
}

QString ProgressPanel::ShortText(const ProgressFigures& f) {
    return U("页 %1/%2 · 时间 %3/%4")
        .arg(f.pagesDone)
        .arg(f.pagesAsked)
        .arg(f.lookupsDone)
        .arg(f.lookupsAsked);
}

std::pair<QString, QString> ProgressPanel::CompletionTexts(const ItemTable& table,
                                                           const ProgressFigures& f) {
    const TableCounts counts = CountRows(table);
    QString text = U("完成：%1 件商品，%2 个下架时间，%3 个失败")
                       .arg(counts.items)
                       .arg(counts.times)
                       .arg(counts.failures);
    // What the last presses found that the table already held.
    if (f.alreadyInTable > 0)
        text += U("（本次 %1 件已在表中）").arg(f.alreadyInTable);
    if (f.pagesBlocked > 0)
        text += U("（本次 %1 页受阻）").arg(f.pagesBlocked);
    const QString shortText = U("完成 %1 件 · 时间 %2 · 失败 %3")
                                  .arg(counts.items)
                                  .arg(counts.times)
                                  .arg(counts.failures);
    return {text, shortText};
}

QString ProgressPanel::Text() const {
    return m_line->text();
}

void ProgressPanel::ShowSideWork(const QString& text, const QString& shortText, bool running) {
    // A press's line goes first; its end shows the press's outcome.
    if (m_halted || m_timer->isActive())
        return;
    SetLine(text, shortText);
    emit shortTextChanged(running ? shortText : QString());
}

void ProgressPanel::Follow() {
    if (m_halted)
        return;
    if (!m_timer->isActive())
        m_timer->start();
    OnTick();
}

void ProgressPanel::Halt() {
    m_halted = true;
    m_timer->stop();
    m_stop->setEnabled(false);
}

void ProgressPanel::SetLine(const QString& text, const QString& shortText) {
    // Where the line is narrow it shows the short form; the tooltip has all of it.
    m_line->setText(text);
    m_line->SetShortText(shortText);
    m_line->setToolTip(text);
}

void ProgressPanel::OnTick() {
    const ProgressFigures f = m_runner.Progress();
    const bool running = m_runner.Running();
    const int total = std::max(1, f.pagesAsked + f.lookupsAsked);
    m_bar->setRange(0, total);
    if (running) {
        m_stop->setEnabled(!f.stopped);
        SetLine(f.stopped ? U("正在停止…") : RunningText(f), f.stopped ? QString() : ShortText(f));
        m_bar->setValue(std::min(total, f.pagesDone + f.lookupsDone));
        emit shortTextChanged(ShortText(f));
        return;
    }
    m_timer->stop();
    m_stop->setEnabled(false);
    // The line says only that the work ended, over its bar; the outcome line
    // beside it carries the whole sentence, so nothing is read twice.
    auto [text, shortText] = CompletionTexts(m_table, f);
    if (f.stopped)
        text = StoppedText() + U("：") + text.mid(text.indexOf(U("：")) + 1);
    SetLine(f.stopped ? StoppedText() : DoneText());
    m_line->setToolTip(text);
    m_bar->setValue(f.stopped ? std::min(total, f.pagesDone + f.lookupsDone) : total);
    emit shortTextChanged(QString());
    emit finished(text);
}

void ProgressPanel::OnStop() {
    if (m_runner.Stop())
        SetLine(U("正在停止…"));
    m_stop->setEnabled(false);
}

}  // namespace dp::app
