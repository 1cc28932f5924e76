#include "app/OwnItemsPage.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>

#include "app/BackgroundFileWork.h"
#include "app/Dialogs.h"
#include "app/Named.h"
#include "app/QtPath.h"
#include "app/QtText.h"
#include "app/StoreWorker.h"
#include "cli/SafeFileName.h"
#include "ownitems/OwnItemTally.h"
#include "plan/OwnItemImport.h"
#include "plan/OwnItemRows.h"
#include "plan/PlanCalendar.h"
#include "plan/PlanExport.h"
#include "store/CollectionStore.h"
#include "text/DateTime.h"
#include "text/MessageBox.h"

namespace dp::app {

namespace {

// An item's line in the list box: its id, then two blanks and its title.
QString ListLine(const std::string& itemId, const std::string& title) {
    return FromUtf8(itemId) + (title.empty() ? QString() : U("  ") + FromUtf8(title)) + U("\n");
}

constexpr int kIdColumn = 0;
constexpr int kTitleColumn = 1;
constexpr int kCurrentColumn = 2;
constexpr int kSuggestedColumn = 3;
constexpr int kRelistColumn = 4;
constexpr int kReasonColumn = 6;
constexpr int kSortRole = Qt::UserRole + 1;     // the key the column sorts by
constexpr int kPlanRowRole = Qt::UserRole + 2;  // the row's index in the plan

// A cell that sorts by its key: ids as numbers, times in week order. A row
// without a key (a kept row's relist moment) goes last in either order.
class PlanCell final : public QTableWidgetItem {
  public:
    PlanCell(const QString& text, const QString& key) : QTableWidgetItem(text) {
        setData(kSortRole, key);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        const QString a = data(kSortRole).toString();
        const QString b = other.data(kSortRole).toString();
        if (a.isEmpty() != b.isEmpty()) {
            const bool ascending =
                !tableWidget() ||
                tableWidget()->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
            return a.isEmpty() ? !ascending : ascending;
        }
        return a < b;
    }
};

QString Padded(int64_t n, int width) {
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Weekday and time in the order of the grid's columns, which start today.
QString WeekKey(const DateTime& today, int dayOfWeek, int hour, int minute, int second) {
    return Padded(ColumnOfWeekday(today, dayOfWeek), 1) + Padded(hour, 2) + Padded(minute, 2) +
           Padded(second, 2);
}

QString CurrentKey(const DateTime& today, const std::string& delistText) {
    const DateTime t = TextToDateTime(delistText);
    if (t == EarliestDateTime())
        return {};
    return WeekKey(today, DayOfWeek(t), t.hour, t.minute, t.second);
}

// A label that carries content is read with it: its fixed name, then what
// it says now.
void Speak(QLabel* label, const QString& name, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text.isEmpty() ? name : name + U("：") + text);
    label->setAccessibleDescription(text);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(label, text);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

OwnItemsPage::OwnItemsPage(std::shared_ptr<Dialogs> dialogs, QWidget* parent)
    : QWidget(parent), m_dialogs(std::move(dialogs)) {
    setObjectName(QStringLiteral("page5"));
    // Tab leaves the box, so the title follows two blanks.
    auto* hint =
        new QLabel(U("我的宝贝（每行一个或几个商品ID或宝贝网址，ID后隔两个空格可写标题）："), this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(U("我的宝贝列表"));
    m_text->setAccessibleName(U("我的宝贝列表"));
    m_text->setTabChangesFocus(true);
    m_text->setPlaceholderText(
        U("https://item.taobao.com/item.htm?id=620000000001\n"
          "620000000002  连衣裙 夏季"));
    hint->setBuddy(m_text);

    m_import = Button("导入…", "按钮导入我的宝贝", this);
    // One file job at a time, off the UI thread: the import button waits
    // while a file is read or written.
    m_fileWork = new BackgroundFileWork(this);
    connect(m_fileWork, &BackgroundFileWork::busyChanged, m_import,
            [this](bool busy) { m_import->setEnabled(!busy); });
    connect(m_fileWork, &BackgroundFileWork::told, this, &OwnItemsPage::told);
    connect(m_fileWork, &BackgroundFileWork::failed, this, &OwnItemsPage::Tell);
    m_lookUpButton = Button("查询下架时间", "按钮查询我的宝贝", this);
    m_lookUpButton->setToolTip(U("查询还没有下架时间的宝贝，和下架时间已过期的宝贝（%"
                                 "1天前查到的，或查于计划的重新上架时刻之前而这一刻已过）")
                                   .arg(kTimeFreshDays));
    m_lookUpAllButton = Button("全部重新查询", "按钮重新查询我的宝贝", this);
    m_lookUpAllButton->setToolTip(U("所有宝贝的下架时间都重新查询一遍"));
    m_planButton = Button("生成计划", "按钮生成计划", this);
    m_export = Button("导出计划", "按钮导出计划", this);
    m_calendar = Button("导出日历", "按钮导出日历", this);
    m_calendar->setToolTip(U("把要重新上架的宝贝写成日历提醒（.ics），可导入手机或电脑的日历"));
    m_status = new QLabel(this);
    m_status->setObjectName(U("我的宝贝状态"));
    m_status->setAccessibleName(U("我的宝贝状态"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary = new QLabel(this);
    m_summary->setObjectName(U("计划摘要"));
    m_summary->setAccessibleName(U("计划摘要"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_table = new QTableWidget(0, kPlanColumnCount, this);
    m_table->setObjectName(U("计划表"));
    m_table->setAccessibleName(U("我的宝贝计划"));
    QStringList headers;
    for (const std::string& h : PlanHeader())
        headers << FromUtf8(h);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setTabKeyNavigation(false);
    // The items' own order until the seller sorts by a column.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);

    m_fileDialog = new FileDialogSettings(this);
    m_fileDialog->setObjectName(U("通用对话框计划"));
    m_fileDialog->filter = U("EXCEL文件（*.csv）;;EXCEL工作簿（*.xlsx）");
    m_fileDialog->defaultSuffix = QStringLiteral("csv");
    m_calendarDialog = new FileDialogSettings(this);
    m_calendarDialog->setObjectName(U("通用对话框日历"));
    m_calendarDialog->filter = U("日历文件（*.ics）");
    m_calendarDialog->defaultSuffix = QStringLiteral("ics");
    m_calendarDialog->kind = FolderKind::Calendar;

    // The list is read as it is pasted or typed, once the typing pauses: the
    // lines it leaves out are named then, not at the next button.
    m_readTimer = new QTimer(this);
    m_readTimer->setSingleShot(true);
    m_readTimer->setInterval(400);
    connect(m_readTimer, &QTimer::timeout, this, &OwnItemsPage::ReadListAsTyped);
    connect(m_text, &QPlainTextEdit::textChanged, m_readTimer, qOverload<>(&QTimer::start));

    m_dueTimer = new QTimer(this);
    m_dueTimer->setSingleShot(true);
    connect(m_dueTimer, &QTimer::timeout, this, &OwnItemsPage::CheckPlan);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b :
         {m_import, m_lookUpButton, m_lookUpAllButton, m_planButton, m_export, m_calendar})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // The list above, the plan below, their border where the seller puts it
    // (the window remembers it); the plan gets most of the room at first.
    auto* listPart = new QWidget(this);
    auto* top = new QHBoxLayout(listPart);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_text, 1);
    top->addLayout(buttons);
    auto* planPart = new QWidget(this);
    auto* bottom = new QVBoxLayout(planPart);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_status);
    bottom->addWidget(m_summary);
    bottom->addWidget(m_table, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(U("我的宝贝分隔条"));
    splitter->setAccessibleName(U("宝贝列表与计划的分隔条"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(listPart);
    splitter->addWidget(planPart);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    // The tab control lays its pages over its tab strip and starts 7
    // pixels left of the window.
    layout->setContentsMargins(12, 26, 6, 4);
    layout->addWidget(hint);
    layout->addWidget(splitter, 1);

    connect(m_import, &QPushButton::clicked, this, &OwnItemsPage::ImportFile);
    connect(m_lookUpButton, &QPushButton::clicked, this, &OwnItemsPage::LookUp);
    connect(m_lookUpAllButton, &QPushButton::clicked, this, &OwnItemsPage::LookUpAll);
    connect(m_planButton, &QPushButton::clicked, this, &OwnItemsPage::MakePlan);
    connect(m_export, &QPushButton::clicked, this, &OwnItemsPage::Export);
    connect(m_calendar, &QPushButton::clicked, this, &OwnItemsPage::ExportCalendar);
    setTabOrder(m_text, m_import);
    setTabOrder(m_import, m_lookUpButton);
    setTabOrder(m_lookUpButton, m_lookUpAllButton);
    setTabOrder(m_lookUpAllButton, m_planButton);
    setTabOrder(m_planButton, m_export);
    setTabOrder(m_export, m_calendar);
    setTabOrder(m_calendar, m_table);
}

std::unordered_set<std::string> OwnItemsPage::ItemIds() const {
    std::unordered_set<std::string> ids;
    for (const OwnItem& item : m_items)
        ids.insert(item.itemId);
    return ids;
}

void OwnItemsPage::SetStore(StoreWorker* worker) {
    m_worker = worker;
    worker->Run(this, [this](std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
        if (!store)
            return {};
        auto saved = std::make_shared<std::vector<SavedOwnItem>>(store->LoadOwnItems());
        return [this, saved] { Restore(*saved); };
    });
}

void OwnItemsPage::Restore(const std::vector<SavedOwnItem>& saved) {
    // What the seller typed or imported meanwhile stays.
    if (saved.empty() || !m_items.empty() || !m_text->toPlainText().trimmed().isEmpty())
        return;
    m_items.clear();
    QString text;
    for (const SavedOwnItem& s : saved) {
        OwnItem item(s.itemId, s.title, s.delistTime);
        item.foundAt = s.foundAt;
        item.failure = s.failure;
        item.plannedRelist = s.plannedRelist;
        m_items.push_back(std::move(item));
        text += ListLine(s.itemId, s.title);
    }
    m_text->setPlainText(text);
    ShowItems();
    SetStatus(U("已恢复上次的%1件宝贝。").arg(m_items.size()));
    emit itemsChanged();
}

void OwnItemsPage::SetStatus(const QString& text) {
    Speak(m_status, U("我的宝贝状态"), text);
}

void OwnItemsPage::SetSummary(const QString& text) {
    Speak(m_summary, U("计划摘要"), text);
}

void OwnItemsPage::Tell(const QString& text) {
    m_dialogs->Message({text, U("信息："), kMessageOk});
}

bool OwnItemsPage::ReadList() {
    const OwnItemParse parse = ParseOwnItemText(ToUtf8(m_text->toPlainText()));
    if (!parse.ok) {
        Tell(FromUtf8(parse.message));
        return false;
    }
    TakeList(parse, false);
    return true;
}

void OwnItemsPage::ReadListAsTyped() {
    const OwnItemParse parse = ParseOwnItemText(ToUtf8(m_text->toPlainText()));
    if (!parse.ok) {
        SetStatus(FromUtf8(parse.message));
        return;
    }
    // Said when the list changed or has lines left out; a list put in the
    // box by a restore or an import keeps the line that told of it.
    TakeList(parse, parse.ignoredLines.empty() && parse.shortLinkLines.empty());
}

void OwnItemsPage::ReadListQuietly() {
    const OwnItemParse parse = ParseOwnItemText(ToUtf8(m_text->toPlainText()));
    if (parse.ok)
        TakeList(parse, true);
}

void OwnItemsPage::TakeList(const OwnItemParse& parse, bool quiet) {
    // An id already listed keeps its time, when it was found and what
    // was planned for it.
    std::unordered_map<std::string, const OwnItem*> known;
    for (const OwnItem& item : m_items)
        known[item.itemId] = &item;
    std::vector<OwnItem> items;
    for (const OwnItemEntry& e : parse.items) {
        const auto it = known.find(e.itemId);
        OwnItem item = it == known.end() ? OwnItem(e.itemId) : *it->second;
        item.title = e.title;
        items.push_back(std::move(item));
    }
    const bool changed = items.size() != m_items.size() ||
                         !std::equal(items.begin(), items.end(), m_items.begin(),
                                     [](const OwnItem& a, const OwnItem& b) {
                                         return a.itemId == b.itemId && a.title == b.title;
                                     });
    m_items = std::move(items);
    if (changed || !quiet)
        SetStatus(FromUtf8(OwnItemParseSummary(parse)));
    if (changed) {
        // The table shows the list; a plan made before is out of date.
        ShowItems();
        CheckPlan();
        Keep();
        emit itemsChanged();
    }
}

void OwnItemsPage::SetTimes(const std::vector<std::pair<std::string, std::string>>& times) {
    std::vector<OwnItem> items = WithTimes(m_items, times, Now());
    const bool changed = items != m_items;
    m_items = std::move(items);
    if (!changed)
        return;
    // A plan stays in sight with the new times in its rows, marked out of date.
    if (m_planned) {
        for (const auto& [id, text] : times)
            ShowLookedUp(id, text);
        CheckPlan();
    } else {
        ShowItems();
    }
    Keep();
    emit itemsChanged();
}

void OwnItemsPage::ShowProgress(int done, int asked) {
    // The window's stop button shows on every page.
    SetStatus(U("正在查询下架时间：%1 / %2（可点“停止”）").arg(done).arg(asked));
}

void OwnItemsPage::ShowLookedUp(const std::string& itemId, const std::string& delistText) {
    const QString id = FromUtf8(itemId);
    const DateTime today = m_planned ? m_plan.today : DatePart(Now());
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QTableWidgetItem* idCell = m_table->item(r, kIdColumn);
        QTableWidgetItem* timeCell = m_table->item(r, kCurrentColumn);
        if (idCell && timeCell && idCell->text() == id) {
            // A failure never hides a time the item has.
            OwnItem item(itemId);
            for (const OwnItem& listed : m_items)
                if (listed.itemId == itemId)
                    item = listed;
            item = WithTimes({item}, {{itemId, delistText}}, Now()).front();
            ShowCurrentTime(timeCell, item, today);
            return;
        }
    }
}

void OwnItemsPage::ShowCurrentTime(QTableWidgetItem* cell, const OwnItem& item,
                                   const DateTime& today) {
    // "星期日 22:05", with a failed lookup's reason beside it; the tooltip
    // has the whole time, when it was found and the failure.
    QString text = FromUtf8(WeekTimeText(item.delistText));
    QString tip = FromUtf8(item.delistText);
    if (const std::string found = FoundAtText(item.foundAt); !found.empty())
        tip += U("\n") + FromUtf8(found);
    if (!item.failure.empty()) {
        text += U("（%1）").arg(FromUtf8(item.failure));
        tip += U("\n最近一次查询失败：%1").arg(FromUtf8(item.failure));
    }
    cell->setText(text);
    cell->setToolTip(tip);
    cell->setData(kSortRole, CurrentKey(today, item.delistText));
}

void OwnItemsPage::LookupsStopping() {
    SetStatus(U("正在停止查询…"));
}

void OwnItemsPage::SetLookupsRunning(bool running) {
    // What cannot act while the lookups run waits for them.
    for (QPushButton* button : {m_lookUpButton, m_lookUpAllButton, m_planButton})
        button->setEnabled(!running);
}

void OwnItemsPage::LookupsEnded(const OwnLookupsEnd& end) {
    SetLookupsRunning(false);
    SetTimes(end.found);
    // The list may have changed while they ran: the tally is of the list now.
    OwnLookupsEnd shown = end;
    shown.tally = TallyOwnItems(m_items);
    SetStatus(FromUtf8(OwnLookupsEndText(shown)));
    emit lookupsRunning(false);
    emit lookupsEnded(m_status->text());
}

void OwnItemsPage::GridChanged() {
    CheckPlan();
}

void OwnItemsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    CheckPlan();
}

void OwnItemsPage::CheckPlan() {
    if (!m_planned)
        return;
    const GridKey grid = m_gridKey ? m_gridKey() : m_plan.gridKey;
    const PlanChange change = PlanChangeSince(m_plan, grid, m_items, Now());
    if (change != m_change) {
        m_change = change;
        ShowSummary();
    }
    // Until its first relist moment comes within the lead; a wait longer
    // than a timer takes is taken in parts.
    m_dueTimer->stop();
    const DateTime due = PlanDueAt(m_plan);
    if (m_change == PlanChange::None && !(due == EarliestDateTime())) {
        const int64_t ms = (ToSerialSeconds(due) - ToSerialSeconds(Now())) * 1000;
        m_dueTimer->start(static_cast<int>(std::clamp<int64_t>(ms, 0, INT_MAX)));
    }
}

void OwnItemsPage::ShowSummary() {
    if (!m_planned) {
        SetSummary({});
        return;
    }
    QString text = FromUtf8(PlanSummaryText(m_plan));
    if (m_noCompetitors)
        text += U("（还没有竞品的下架时间，计划只按买家活跃度排时段。）");
    if (m_change != PlanChange::None)
        text = U("【计划已过期：%1，请重新点“生成计划”】").arg(FromUtf8(PlanChangeText(m_change))) +
               text;
    SetSummary(text);
}

void OwnItemsPage::ImportFile() {
    if (m_fileWork->Busy()) {
        Tell(U("正在读写另一个文件，请等它完成再导入。"));
        return;
    }
    const std::optional<QString> path = AskOpenPath(
        *m_dialogs, this,
        {U("商品表或文本"), QStringLiteral("*.csv *.xlsx *.txt"), QString(), FolderKind::Imports});
    if (!path)
        return;
    const std::filesystem::path file = ToPath(*path);
    SetStatus(U("正在读取 %1…").arg(*path));
    // A workbook takes a while to unpack and check: the window stays usable.
    m_fileWork->Start([this, file, path = *path] {
        auto parse = std::make_shared<OwnItemParse>(ImportOwnItems(file));
        return [this, path, parse] { TakeImport(path, *parse); };
    });
}

void OwnItemsPage::TakeImport(const QString& path, const OwnItemParse& parse) {
    if (!parse.ok) {
        SetStatus(U("没有导入：%1").arg(path));
        Tell(U("没有导入：%1\n%2\n列表没有改动。").arg(path, FromUtf8(parse.message)));
        return;
    }
    if (parse.items.empty()) {
        SetStatus(U("没有导入：%1").arg(path));
        Tell(U("文件中没有找到商品ID：%1\n列表没有改动。").arg(path));
        return;
    }
    // A list already there is the seller's work: add to it or replace it.
    bool add = false;
    const QString before = m_text->toPlainText();
    if (!before.trimmed().isEmpty()) {
        const size_t listed = ParseOwnItemText(ToUtf8(before)).items.size();
        const int answer = m_dialogs->Message(
            {U("列表里已有%1件宝贝。文件里的%2件宝贝要加到列表后面，还是替换整个列表？")
                 .arg(listed)
                 .arg(parse.items.size()),
             U("导入："), kMessageTwoChoicesQuestion, U("加到后面"), U("替换列表")});
        if (answer == kMessageResultCancel) {
            SetStatus(U("没有导入：%1，列表没有改动。").arg(path));
            return;
        }
        add = answer == kMessageResultOk;
    }
    QString text;
    if (add)
        text = before.endsWith(U("\n")) ? before : before + U("\n");
    for (const OwnItemEntry& e : parse.items) {
        text += ListLine(e.itemId, e.title);
    }
    m_text->setPlainText(text);
    // The lines the file's reading left out are named here: the list box
    // holds only what was taken.
    if (ReadList()) {
        SetStatus(U("从文件导入：") + FromUtf8(OwnItemParseSummary(parse)) +
                  (add ? U("已加到原有列表后面，共%1件。").arg(m_items.size()) : QString()));
    }
}

void OwnItemsPage::LookUp() {
    StartLookups(LookUpWhich::WithoutTime);
}

void OwnItemsPage::LookUpAll() {
    StartLookups(LookUpWhich::All);
}

void OwnItemsPage::StartLookups(LookUpWhich which) {
    if (!ReadList())
        return;
    if (m_items.empty()) {
        Tell(U("请先粘贴或导入商品ID或宝贝网址。"));
        return;
    }
    const int asked = static_cast<int>(ItemsToLookUp(m_items, which).size());
    if (asked == 0) {
        Tell(U("所有宝贝的下架时间都是%1天内查到的，也还没到计划的重新上架时刻。"
               "要全部重新查询，请点“全部重新查询”。")
                 .arg(kTimeFreshDays));
        return;
    }
    if (!m_lookUp || !m_lookUp(m_items, which)) {
        Tell(U("上一次查询还没有结束，请等它结束后再查询。"));
        return;
    }
    SetLookupsRunning(true);
    ShowProgress(0, asked);
    emit lookupsRunning(true);
}

void OwnItemsPage::MakePlan() {
    if (const QString busy = m_busy ? m_busy() : QString(); !busy.isEmpty()) {
        Tell(busy);
        return;
    }
    if (!ReadList())
        return;
    if (m_items.empty()) {
        Tell(U("请先粘贴或导入商品ID或宝贝网址。"));
        return;
    }
    const SlotAnalysis competitors = m_competitors ? m_competitors() : SlotAnalysis{};
    // The stored relist moments are the last plan's targets: a plan made
    // again keeps them unless the market moved by more than the guard.
    m_plan = MakeDelistPlan(m_items, competitors, Now(), PlanTargetsOf(m_items));
    m_basis = m_basisOf ? m_basisOf() : std::string();
    // A time found before its item's relist moment is due once that comes.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const PlanRow& row = m_plan.rows[i];
        m_items[i].plannedRelist =
            row.action == PlanAction::Relist ? row.relistAt : EarliestDateTime();
    }
    Keep();
    m_planned = true;
    m_change = PlanChange::None;
    m_noCompetitors = competitors.countedItems == 0;
    ShowPlan();
    ShowSummary();
    CheckPlan();
}

bool OwnItemsPage::ReadyToExport() {
    if (m_fileWork->Busy()) {
        Tell(U("正在读写另一个文件，请等它完成再导出。"));
        return false;
    }
    if (!m_planned) {
        Tell(U("还没有计划：请先点“生成计划”。"));
        return false;
    }
    // What the box holds now and the data as it stands decide, not what
    // was last shown.
    ReadListQuietly();
    CheckPlan();
    if (m_change != PlanChange::None) {
        Tell(U("计划已过期（%1）：请先重新点“生成计划”。").arg(FromUtf8(PlanChangeText(m_change))));
        return false;
    }
    return true;
}

void OwnItemsPage::SuggestName(FileDialogSettings& settings, const QString& defaultSuffix) const {
    // "<keyword>-plan.csv" in the folder chosen last, as the batch names it.
    const QString keyword = m_keyword ? m_keyword().trimmed() : QString();
    const QString last = QFileInfo(settings.fileName).suffix();
    const QString name =
        (keyword.isEmpty() ? QStringLiteral("plan")
                           : QString::fromStdString(cli::SafeFileStem(keyword.toStdString())) +
                                 QStringLiteral("-plan")) +
        QStringLiteral(".") + (last.isEmpty() ? defaultSuffix : last);
    settings.fileName =
        settings.fileName.isEmpty() ? name : QFileInfo(settings.fileName).dir().filePath(name);
}

void OwnItemsPage::Export() {
    if (!ReadyToExport())
        return;
    SuggestName(*m_fileDialog, QStringLiteral("csv"));
    const std::optional<QString> path = m_fileDialog->AskSavePath(*m_dialogs, this);
    if (!path)
        return;
    const size_t rows = static_cast<size_t>(m_table->rowCount());
    m_fileWork->Export(
        *path,
        [shown = PlanAsShown(), file = ToPath(*path), basis = m_basis] {
            return ExportPlan(shown, file, basis);
        },
        U("已导出计划（%1件宝贝和依据）到 %2").arg(rows).arg(QFileInfo(*path).fileName()));
}

void OwnItemsPage::ExportCalendar() {
    if (!ReadyToExport())
        return;
    if (m_plan.summary.relist + m_plan.summary.placed == 0) {
        Tell(U("计划里没有要重新上架的宝贝，不需要日历提醒。"));
        return;
    }
    SuggestName(*m_calendarDialog, QStringLiteral("ics"));
    const std::optional<QString> path = m_calendarDialog->AskSavePath(*m_dialogs, this);
    if (!path)
        return;
    m_fileWork->Export(
        *path,
        [shown = PlanAsShown(), file = ToPath(*path)] { return ExportPlanCalendar(shown, file); },
        U("已导出日历：%1个重新上架提醒（提前%2分钟）到 %3")
            .arg(m_plan.summary.relist + m_plan.summary.placed)
            .arg(kReminderMinutes)
            .arg(QFileInfo(*path).fileName()));
}

DelistPlan OwnItemsPage::PlanAsShown() const {
    DelistPlan shown = m_plan;
    shown.rows.clear();
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const int index = m_table->item(r, kIdColumn)->data(kPlanRowRole).toInt();
        shown.rows.push_back(m_plan.rows[static_cast<size_t>(index)]);
    }
    return shown;
}

void OwnItemsPage::ShowItems() {
    DelistPlan listed;
    for (const OwnItem& item : m_items) {
        PlanRow row;
        row.itemId = item.itemId;
        row.title = item.title;
        row.currentText = item.delistText;
        row.foundAt = item.foundAt;
        listed.rows.push_back(std::move(row));
    }
    const DelistPlan keep = std::move(m_plan);
    m_plan = std::move(listed);
    ShowPlan();
    m_plan = keep;
}

void OwnItemsPage::ShowPlan() {
    const DateTime today = m_planned ? m_plan.today : DatePart(Now());
    std::unordered_map<std::string, std::string> failures;
    for (const OwnItem& item : m_items)
        if (!item.failure.empty())
            failures[item.itemId] = item.failure;
    m_table->setSortingEnabled(false);
    m_table->setRowCount(static_cast<int>(m_plan.rows.size()));
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const PlanRow& row = m_plan.rows[static_cast<size_t>(r)];
        PlanCells cells = PlanRowCells(row);
        cells[kCurrentColumn] = WeekTimeText(row.currentText);
        for (int c = 0; c < kPlanColumnCount; ++c) {
            const QString text = FromUtf8(cells[static_cast<size_t>(c)]);
            QString key = text;
            if (c == kIdColumn) {
                key = QString(20 - std::min<qsizetype>(20, text.size()), QLatin1Char('0')) + text;
            } else if (c == kCurrentColumn) {
                key = CurrentKey(today, row.currentText);
            } else if (c == kSuggestedColumn) {
                key = row.action == PlanAction::Unknown
                          ? QString()
                          : WeekKey(today, row.dayOfWeek, row.hour, row.minute, row.second);
            } else if (c == kRelistColumn && row.action == PlanAction::Relist) {
                key = Padded(ToSerialSeconds(row.relistAt), 14);
            }
            auto* item = new PlanCell(text, key);
            if (c == kIdColumn)
                item->setData(kPlanRowRole, r);
            if (c == kCurrentColumn) {
                OwnItem shown(row.itemId, row.title, row.currentText);
                shown.foundAt = row.foundAt;
                if (const auto it = failures.find(row.itemId); it != failures.end())
                    shown.failure = it->second;
                ShowCurrentTime(item, shown, today);
            }
            if (c == kReasonColumn)
                item->setToolTip(item->text());
            m_table->setItem(r, c, item);
        }
    }
    m_table->setSortingEnabled(true);
    // Each column fits its cells, which a later plan may make wider than the
    // first one did. A width the seller set, or the window restored, is kept
    // where it is wider; a title column the seller set stays as it is (the
    // titles are the one column cut on purpose). A column at the default
    // width, or at the last fit's, is the page's own and fits exactly.
    QHeaderView* header = m_table->horizontalHeader();
    for (int c = 0; c < kPlanColumnCount - 1; ++c) {
        const int width = header->sectionSize(c);
        const bool fitted = width == header->defaultSectionSize() || width == m_fittedWidths[c];
        if (c == kTitleColumn && !fitted)
            continue;
        m_table->resizeColumnToContents(c);
        if (!fitted && header->sectionSize(c) < width)
            header->resizeSection(c, width);
        m_fittedWidths[c] = header->sectionSize(c);
    }
}

void OwnItemsPage::Keep() {
    if (!m_worker)
        return;
    std::vector<SavedOwnItem> saved;
    for (const OwnItem& item : m_items) {
        SavedOwnItem s(item.itemId, item.title, item.delistText);
        s.foundAt = item.foundAt;
        s.failure = item.failure;
        s.plannedRelist = item.plannedRelist;
        saved.push_back(std::move(s));
    }
    m_worker->Run(this,
                  [this, saved = std::move(saved)](
                      std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
                      if (!store)
                          return {};
                      const StoreResult result = store->SaveOwnItems(saved);
                      if (result.ok)
                          return {};
                      // The list stays in the window; the seller learns it will not come back.
                      return [this, message = FromUtf8(result.message)] {
                          SetStatus(m_status->text() + U(" ") + message);
                          emit told(message);
                      };
                  });
}

}  // namespace dp::app
