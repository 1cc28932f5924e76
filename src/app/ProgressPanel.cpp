#include "app/ProgressPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "model/LookupFailure.h"

namespace dp::app {

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// At most ten updates a second.
constexpr int kTickMs = 100;

}  // namespace

ProgressPanel::ProgressPanel(std::shared_ptr<Session> session, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)) {
    setObjectName(U("进度"));
    setAccessibleName(U("进度"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_line = new QLabel(IdleText(), this);
    m_line->setObjectName(U("进度文字"));
    m_line->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(U("进度条"));
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(90);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_stop = new QPushButton(U("停止"), this);
    m_stop->setObjectName(U("按钮停止"));
    m_stop->setAccessibleDescription(U("按钮停止"));
    m_stop->setAutoDefault(false);
    m_stop->setEnabled(false);
    m_stop->setFixedWidth(48);
    layout->addWidget(m_line, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_stop);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &ProgressPanel::OnTick);
    connect(m_stop, &QPushButton::clicked, this, &ProgressPanel::OnStop);
}

QString ProgressPanel::IdleText() {
    return U("就绪");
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

QString ProgressPanel::CompletionText(const ItemTable& table, const ProgressFigures& f) {
    int items = 0;
    int times = 0;
    int failures = 0;
    for (const ItemRow& row : table.Snapshot()) {
        if (row[kColItemId].empty() && row[kColAddress].empty())
            continue;
        ++items;
        const std::string& t = row[kColDelist];
        if (IsLookupFailure(t)) {
            ++failures;
        } else if (!t.empty()) {
            ++times;
        }
    }
    QString text =
        U("完成：%1 件商品，%2 个下架时间，%3 个失败").arg(items).arg(times).arg(failures);
    // What the last presses found that the table already held.
    if (f.alreadyInTable > 0)
        text += U("（本次 %1 件已在表中）").arg(f.alreadyInTable);
    if (f.pagesBlocked > 0)
        text += U("（本次 %1 页受阻）").arg(f.pagesBlocked);
    return text;
}

QString ProgressPanel::Text() const {
    return m_line->text();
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

void ProgressPanel::SetLine(const QString& text) {
    // At the window's smallest size the line may be cut; the tooltip has all of it.
    m_line->setText(text);
    m_line->setToolTip(text);
}

void ProgressPanel::OnTick() {
    const ProgressFigures f = m_session->Progress().Figures();
    const bool running = m_session->Work().Outstanding() > 0;
    const int total = std::max(1, f.pagesAsked + f.lookupsAsked);
    m_bar->setRange(0, total);
    if (running) {
        m_stop->setEnabled(!f.stopped);
        SetLine(f.stopped ? U("正在停止…") : RunningText(f));
        m_bar->setValue(std::min(total, f.pagesDone + f.lookupsDone));
        emit shortTextChanged(ShortText(f));
        return;
    }
    m_timer->stop();
    m_stop->setEnabled(false);
    SetLine(f.stopped ? StoppedText() : CompletionText(m_session->Table(), f));
    m_bar->setValue(f.stopped ? std::min(total, f.pagesDone + f.lookupsDone) : total);
    emit shortTextChanged(QString());
}

void ProgressPanel::OnStop() {
    if (m_session->StopWork())
        SetLine(U("正在停止…"));
    m_stop->setEnabled(false);
}

}  // namespace dp::app
