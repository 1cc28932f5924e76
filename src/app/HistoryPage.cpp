/*
 * Shows the saved collections in a filterable list and lets the seller open them into the item
 * table, delete them, compare two of the same keyword, or import an exported CSV as new history.
 * Every store access goes through StoreWorker::Run. A job gets the store and returns a function
 * that then updates the page's widgets; an empty function updates nothing. OpenStore must come
 * first, and until it has run the store is null, which each job checks. m_listed mirrors the
 * list's rows, so selected row numbers index it, and Refresh replaces both after each change.
 */
#include "app/HistoryPage.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/BackgroundFileWork.h"
#include "app/Dialogs.h"
#include "app/QtPath.h"
#include "app/QtText.h"
#include "app/StoreWorker.h"
#include "listops/CsvImport.h"
#include "listops/ImportedCollections.h"
#include "text/Clock.h"
#include "text/DateTime.h"
#include "text/MessageBox.h"

namespace dp::app {

namespace {

// Builds a read-only table that selects whole rows and has no row numbers; the name serves as both
// object name and accessible name.
QTableWidget* MakeTable(const QStringList& headers, const char* name, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(U(name));
    table->setAccessibleName(U(name));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Number cells are right-aligned. The table owns the item once it is set.
QTableWidgetItem* Cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The columns follow the item headers: id, title, seller, payments (right-aligned) and delisting
// time. Setting the row count first removes rows left from an earlier fill.
void FillItems(QTableWidget* table, const std::vector<CollectedItem>& items) {
    table->setRowCount(static_cast<int>(items.size()));
    for (int r = 0; r < static_cast<int>(items.size()); ++r) {
        const CollectedItem& it = items[r];
        table->setItem(r, 0, Cell(FromUtf8(it.itemId)));
        table->setItem(r, 1, Cell(FromUtf8(it.title)));
        table->setItem(r, 2, Cell(FromUtf8(it.seller)));
        table->setItem(r, 3, Cell(FromUtf8(it.payments), true));
        table->setItem(r, 4, Cell(FromUtf8(it.delistTime)));
    }
}

// Zero shows nothing, so unchanged cells stay blank. A positive value gets an explicit plus, e.g.
// 3.5 as "+3.5"; -2 stays "-2". Up to 12 significant digits are shown.
QString SignedText(double value) {
    if (value == 0)
        return QString();
    const QString digits = QString::number(value, 'g', 12);
    return value > 0 ? QLatin1Char('+') + digits : digits;
}

}  // namespace

// Shades a difference by its size relative to the largest absolute one: a share of 0 is white and
// a share of 1 is the full end colour.
QColor DivergingColor(double value, double maxAbs) {
    if (value == 0 || maxAbs <= 0)
        return QColor(Qt::white);
    // A value beyond maxAbs is clamped to the full colour.
    const double share = std::min(1.0, std::abs(value) / maxAbs);
    // From white to a clear red (more competition) or blue (less).
    const QColor end = value > 0 ? QColor(0xd7, 0x30, 0x27) : QColor(0x45, 0x75, 0xb4);
    // Each channel moves linearly from 255 toward the end colour. E.g. the red end's green channel
    // of 48 at share 0.5 gives lround(255 - 207 * 0.5) = lround(151.5) = 152.
    auto mix = [share](int to) { return static_cast<int>(std::lround(255 + (to - 255) * share)); };
    return QColor(mix(end.red()), mix(end.green()), mix(end.blue()));
}

HistoryPage::HistoryPage(ItemTable& table, PressRunner& runner, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_table(table), m_runner(runner), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("page4"));
    // Created first, since every later store job goes through it.
    m_worker = new StoreWorker(this);
    auto* layout = new QVBoxLayout(this);
    // The tab strip lies over the top of every page, and the page begins 7
    // pixels left of the window: the content starts and ends where the
    // controls of the first page do.
    layout->setContentsMargins(10, 24, 6, 2);
    layout->setSpacing(4);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(U("关键词筛选："), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(U("历史筛选框"));
    m_filter->setAccessibleName(U("按关键词筛选历史记录"));
    m_filter->setClearButtonEnabled(true);
    bar->addWidget(m_filter, 1);
    m_open = new QPushButton(U("打开（叠加到列表）"), this);
    m_open->setObjectName(U("按钮打开历史"));
    m_delete = new QPushButton(U("删除"), this);
    m_delete->setObjectName(U("按钮删除历史"));
    m_compare = new QPushButton(U("比较两次采集"), this);
    m_compare->setObjectName(U("按钮比较历史"));
    m_import = new QPushButton(U("导入CSV…"), this);
    m_import->setObjectName(U("按钮导入"));
    for (QPushButton* button : {m_open, m_delete, m_compare, m_import}) {
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    // One import at a time: the button waits while a file is read.
    m_reading = new BackgroundFileWork(this);
    connect(m_reading, &BackgroundFileWork::busyChanged, m_import,
            [this](bool busy) { m_import->setEnabled(!busy); });
    layout->addLayout(bar);

    m_state = new QLabel(this);
    m_state->setObjectName(U("历史状态"));
    m_state->hide();
    layout->addWidget(m_state);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(U("历史分隔条"));
    // Columns are time, keyword, source, sort, item count, found count and import file. The last
    // one stretches, so only six widths are set.
    m_list = MakeTable({U("日期时间（北京时间）"), U("关键词"), U("来源"), U("排序"), U("商品数"),
                        U("查到下架时间"), U("导入自")},
                       "历史列表", splitter);
    // Several rows can be selected at once, for opening, deleting or comparing.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const int widths[] = {130, 200, 50, 50, 70, 90};
    for (int c = 0; c < 6; ++c)
        m_list->setColumnWidth(c, widths[c]);
    splitter->addWidget(m_list);
    BuildCompareView();
    // The compare view is the box holding m_compareTabs, added as the splitter's lower pane.
    splitter->addWidget(m_compareTabs->parentWidget());
    // The lower pane grows twice as fast as the list.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    // Each edit of the filter queues a new listing on the worker.
    connect(m_filter, &QLineEdit::textChanged, this, &HistoryPage::Refresh);
    connect(m_open, &QPushButton::clicked, this, &HistoryPage::OpenSelected);
    connect(m_delete, &QPushButton::clicked, this, &HistoryPage::DeleteSelected);
    connect(m_compare, &QPushButton::clicked, this, &HistoryPage::CompareSelected);
    connect(m_import, &QPushButton::clicked, this, &HistoryPage::ImportFile);
    // A double-click opens the current selection, which the click has just set.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { OpenSelected(); });
}

HistoryPage::~HistoryPage() = default;

void HistoryPage::BuildCompareView() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_compareTitle =
        new QLabel(U("选中同一关键词的两次采集后按“比较两次采集”；不选则比较最新的两次。"), box);
    m_compareTitle->setObjectName(U("比较说明"));
    layout->addWidget(m_compareTitle);
    m_compareConditions = new QLabel(box);
    m_compareConditions->setObjectName(U("比较条件"));
    m_compareConditions->setAccessibleName(U("两次采集的条件"));
    m_compareConditions->setWordWrap(true);
    m_compareConditions->setVisible(false);
    layout->addWidget(m_compareConditions);
    m_compareTabs = new QTabWidget(box);
    m_compareTabs->setObjectName(U("比较结果"));
    m_compareTabs->tabBar()->setAccessibleName(U("比较结果"));
    const QStringList itemHeaders = {U("商品ID"), U("标题"), U("卖家账号"), U("付款数/收货数"),
                                     U("下架时间")};
    m_added = MakeTable(itemHeaders, "新增竞品", m_compareTabs);
    m_gone = MakeTable(itemHeaders, "消失竞品", m_compareTabs);
    m_moved = MakeTable({U("商品ID"), U("标题"), U("卖家账号"), U("原下架时间"), U("新下架时间")},
                        "下架时间变动", m_compareTabs);
    for (QTableWidget* t : {m_added, m_gone, m_moved}) {
        t->setColumnWidth(0, 110);
        t->setColumnWidth(1, 260);
        t->setColumnWidth(2, 110);
        t->setColumnWidth(3, 150);
    }
    // A fixed grid of 24 hours by 7 days. Its cells are created once here; later only their text,
    // colour and tip change.
    m_difference = new QTableWidget(24, 7, m_compareTabs);
    m_difference->setObjectName(U("差异表"));
    m_difference->setAccessibleName(U("付款数差异（新减旧）"));
    // These columns are the real weekdays of the delisting times, unlike the
    // analysis grid's fixed headers, so they carry the real days' names.
    const char* const weekdays[] = {"星期一", "星期二", "星期三", "星期四",
                                    "星期五", "星期六", "星期日"};
    for (int d = 0; d < 7; ++d) {
        auto* header = new QTableWidgetItem(U(weekdays[d]));
        const QString description = U("本列：%1（下架时间所在的真实星期）").arg(U(weekdays[d]));
        header->setToolTip(description);
        header->setData(Qt::AccessibleDescriptionRole, description);
        m_difference->setHorizontalHeaderItem(d, header);
    }
    QStringList hours;
    for (int h = 0; h < 24; ++h)
        hours << QStringLiteral("%1-%2").arg(h).arg(h + 1);
    m_difference->setVerticalHeaderLabels(hours);
    m_difference->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_difference->verticalHeader()->setDefaultSectionSize(20);
    m_difference->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int h = 0; h < 24; ++h) {
        for (int d = 0; d < 7; ++d) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            m_difference->setItem(h, d, cell);
        }
    }
    m_compareTabs->addTab(m_added, U("新增竞品"));
    m_compareTabs->addTab(m_gone, U("消失竞品"));
    m_compareTabs->addTab(m_moved, U("下架时间变动"));
    m_compareTabs->addTab(m_difference, U("差异表（新减旧）"));
    layout->addWidget(m_compareTabs, 1);
}

void HistoryPage::Tell(const QString& text) {
    // A box that does not block, with only an OK button; its answer is ignored.
    m_dialogs.OpenMessage({text, U("信息："), kMessageOk}, [](int) {});
}

void HistoryPage::OpenStore(const std::filesystem::path& file,
                            const CollectionStore::Options& options) {
    // The store opens inside the job. The buttons and the filter follow the outcome only when the
    // returned function runs.
    m_worker->Run(this, [this, file, options](std::unique_ptr<CollectionStore>& store) {
        CollectionStore::Opened opened = CollectionStore::Open(file, options);
        store = std::move(opened.store);
        const bool usable = store != nullptr;
        // A read-only store can still open, list and compare collections, but its delete button
        // stays disabled.
        const bool readOnly = usable && store->ReadOnly();
        return [this, usable, readOnly, message = FromUtf8(opened.message)] {
            m_usable = usable;
            m_readOnly = readOnly;
            m_open->setEnabled(usable);
            m_compare->setEnabled(usable);
            m_delete->setEnabled(usable && !readOnly);
            m_filter->setEnabled(usable);
            // Any message, with or without a usable store, goes both to the state line and to a
            // box.
            if (!message.isEmpty()) {
                ShowStoreState(message);
                Tell(message);
            }
        };
    });
    // Queued after the open job; jobs run in order, so the first listing already sees the opened
    // store.
    Refresh();
}

void HistoryPage::ShowStoreState(const QString& text) {
    // Line breaks become spaces, so the one-line state label holds the whole message.
    m_state->setText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    m_state->show();
}

void HistoryPage::NotePress(CollectionInfo info, std::vector<RowId> rows) {
    // A press with no rows leaves nothing to save.
    if (rows.empty())
        return;
    // A start time of 0 is taken as now.
    if (info.startedUnix == 0)
        info.startedUnix = UnixNow();
    m_presses.Begin(std::move(info), std::move(rows));
}

void HistoryPage::SaveEndedPresses() {
    std::vector<Collection> ended = m_presses.TakeEnded(m_table, UnixNow());
    // After a save has failed, ended presses are dropped unsaved.
    if (ended.empty() || m_saveFailed)
        return;
    // Saved in order on the store's thread; the window may close meanwhile,
    // and the worker still saves them before it goes.
    m_worker->Run(this, [this, ended = std::move(ended)](std::unique_ptr<CollectionStore>& store) {
        // With no store, or a read-only one, nothing is saved and no widget changes.
        if (!store || store->ReadOnly())
            return std::function<void()>();
        bool saved = false;
        for (const Collection& collection : ended) {
            const StoreResult result = store->Save(collection);
            // The first failure ends the loop, and the collections after it in this batch are not
            // saved.
            if (!result.ok) {
                return std::function<void()>([this, message = FromUtf8(result.message)] {
                    // Said once; the window works on without saving.
                    if (m_saveFailed)
                        return;
                    m_saveFailed = true;
                    const QString text = message + U("\n这次运行不再保存新的采集结果。");
                    ShowStoreState(text);
                    Tell(text);
                    Refresh();
                });
            }
            saved = true;
        }
        return saved ? std::function<void()>([this] { Refresh(); }) : std::function<void()>();
    });
}

void HistoryPage::Refresh() {
    m_worker->Run(
        this,
        [this, filter = ToUtf8(m_filter->text().trimmed())](
            std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
            if (!store)
                return [this] { ShowListed({}); };
            StoreResult result;
            // Held by a shared pointer so the listing can be moved, not copied, into ShowListed.
            auto listed =
                std::make_shared<std::vector<CollectionInfo>>(store->List(filter, &result));
            return [this, listed, failed = result.ok ? QString() : FromUtf8(result.message)] {
                // A failed listing still shows what came back, with the message in the state line.
                if (!failed.isEmpty())
                    ShowStoreState(failed);
                ShowListed(std::move(*listed));
            };
        });
}

void HistoryPage::ShowListed(std::vector<CollectionInfo> listed) {
    // m_listed is replaced together with the rows, so a row number always indexes the matching
    // entry.
    m_listed = std::move(listed);
    m_list->setRowCount(static_cast<int>(m_listed.size()));
    for (int r = 0; r < static_cast<int>(m_listed.size()); ++r) {
        const CollectionInfo& info = m_listed[r];
        m_list->setItem(r, 0, Cell(MinuteText(info.startedUnix)));
        m_list->setItem(r, 1, Cell(FromUtf8(info.keyword)));
        m_list->setItem(r, 2, Cell(FromUtf8(SourceName(info.source))));
        m_list->setItem(r, 3, Cell(FromUtf8(SortName(info.sort))));
        m_list->setItem(r, 4, Cell(QString::number(info.itemCount), true));
        m_list->setItem(r, 5, Cell(QString::number(info.foundCount), true));
        // An import looks like the collection it was exported from: its
        // file tells it apart.
        m_list->setItem(
            r, 6,
            Cell(info.importedFrom.empty() ? QString()
                                           : U("导入：") + FromUtf8(info.importedFrom)));
    }
}

std::vector<int> HistoryPage::SelectedRows() const {
    std::vector<int> rows;
    // selectedRows lists each fully selected row once. Sorting puts them top to bottom, newest
    // first.
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void HistoryPage::OpenSelected() {
    if (!m_usable)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        Tell(U("请先在列表中选中要打开的历史记录。"));
        return;
    }
    // Oldest first, so the table reads in the order the presses were made.
    std::vector<int64_t> ids;
    // E.g. selected rows 0 and 2 give the id of row 2 first, then that of row 0.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        ids.push_back(m_listed[*it].id);
    m_worker->Run(
        this, [this, ids](std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
            if (!store)
                return {};
            auto loaded = std::make_shared<std::vector<Collection>>();
            StoreResult result;
            for (const int64_t id : ids) {
                std::optional<Collection> collection = store->Load(id, &result);
                // Loading stops at the first collection that fails to load. The ones already
                // loaded are still opened, and the store's message, if any, follows.
                if (!collection)
                    break;
                loaded->push_back(std::move(*collection));
            }
            return [this, loaded, failed = result.ok ? QString() : FromUtf8(result.message)] {
                int appended = 0;
                for (const Collection& collection : *loaded) {
                    // Each collection is appended under a fresh press serial from the runner and
                    // announced with that serial and its start time.
                    const uint64_t press = m_runner.NextPressSerial();
                    appended += AppendCollection(m_table, collection, press);
                    emit collectionOpened(press, collection.info.startedUnix);
                }
                if (appended > 0)
                    emit rowsAdded(appended);
                if (!loaded->empty()) {
                    emit told(U("已打开 %1 次采集，%2 行叠加到列表末尾")
                                  .arg(loaded->size())
                                  .arg(appended));
                }
                if (!failed.isEmpty())
                    Tell(failed);
            };
        });
}

void HistoryPage::DeleteSelected() {
    if (!m_usable || m_readOnly)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        Tell(U("请先在列表中选中要删除的历史记录。"));
        return;
    }
    // The ids go with the text the seller confirms: while the box is open a
    // collection may end and refresh the list under it.
    QString what;
    std::vector<int64_t> ids;
    for (int r : rows) {
        // Each line gives a collection's start minute and keyword, so the box names exactly what
        // will go.
        what += QStringLiteral("\n%1  %2")
                    .arg(MinuteText(m_listed[r].startedUnix), FromUtf8(m_listed[r].keyword));
        ids.push_back(m_listed[r].id);
    }
    const int answer =
        m_dialogs.Message({U("确定删除这%1条历史记录吗？删除后无法恢复。").arg(rows.size()) + what,
                           U("信息："), kMessageOkCancelQuestion});
    // Any answer but OK, closing the box included, deletes nothing.
    if (answer != kMessageResultOk)
        return;
    m_worker->Run(this,
                  [this, ids](std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
                      if (!store)
                          return {};
                      for (const int64_t id : ids) {
                          const StoreResult result = store->Remove(id);
                          // Removal stops at the first failure; the ids removed before it stay
                          // removed.
                          if (!result.ok)
                              return [this, message = FromUtf8(result.message)] { Tell(message); };
                      }
                      return {};
                  });
    // Queued after the removals, so the list shows their outcome.
    Refresh();
}

void HistoryPage::CompareSelected() {
    if (!m_usable)
        return;
    const std::vector<int> rows = SelectedRows();
    std::optional<CollectionInfo> newer;
    std::optional<CollectionInfo> older;
    // The list is newest first, so a later row is an older collection.
    auto olderOfSameKeyword = [this](size_t from, const std::string& keyword) {
        for (size_t r = from + 1; r < m_listed.size(); ++r) {
            if (m_listed[r].keyword == keyword)
                return std::optional<CollectionInfo>(m_listed[r]);
        }
        return std::optional<CollectionInfo>();
    };
    // Three or more rows are refused. Two must share a keyword. One row or none is compared with
    // the next older collection of the same keyword.
    if (rows.size() >= 3) {
        Tell(U("请只选中两次采集来比较。"));
        return;
    }
    if (rows.size() == 2) {
        // Sorted rows put the upper row, the newer collection, first.
        newer = m_listed[rows[0]];
        older = m_listed[rows[1]];
        if (newer->keyword != older->keyword) {
            Tell(U("只能比较同一关键词的两次采集。"));
            return;
        }
    } else if (m_listed.empty()) {
        Tell(U("还没有历史记录可以比较。"));
        return;
    } else {
        // No selection takes the newest collection, row 0. E.g. with rows A (keyword x), B
        // (keyword y), C (keyword x), selecting A compares A with C.
        const size_t first = rows.empty() ? 0 : static_cast<size_t>(rows[0]);
        newer = m_listed[first];
        older = olderOfSameKeyword(first, newer->keyword);
        if (!older) {
            Tell(U("关键词“%1”只有一次采集，还不能比较。").arg(FromUtf8(newer->keyword)));
            return;
        }
    }
    m_worker->Run(
        this,
        [this, older = *older, newer = *newer,
         ownIds = m_ownIds ? m_ownIds() : std::unordered_set<std::string>()](
            std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
            if (!store)
                return {};
            StoreResult result;
            const std::optional<Collection> a = store->Load(older.id, &result);
            // The newer one is loaded only if the older one loaded, so result holds the first
            // failure.
            const std::optional<Collection> b = a ? store->Load(newer.id, &result) : std::nullopt;
            if (!a || !b)
                return [this, message = FromUtf8(result.message)] { Tell(message); };
            // An import of the same rows would only show an empty comparison.
            const std::string nothing = NothingToCompareText(*a, *b);
            if (!nothing.empty())
                return [this, message = FromUtf8(nothing)] { Tell(message); };
            auto comparison =
                std::make_shared<CollectionComparison>(CompareCollections(*a, *b, ownIds));
            return [this, older, newer, comparison] { ShowComparison(older, newer, *comparison); };
        });
}

void HistoryPage::ShowComparison(const CollectionInfo& older, const CollectionInfo& newer,
                                 const CollectionComparison& comparison) {
    // Reads newer first: keyword, newer time, then older time.
    m_compareTitle->setText(U("“%1”：%2 比 %3")
                                .arg(FromUtf8(newer.keyword), MinuteText(newer.startedUnix),
                                     MinuteText(older.startedUnix)));
    // Other pages or another order list other items, which is no change of
    // the market; the seller reads that before the result.
    const QString conditions = FromUtf8(ConditionsDifferText(older, newer));
    m_compareConditions->setText(conditions);
    m_compareConditions->setAccessibleName(U("两次采集的条件：") + conditions);
    // The conditions line shows only when ConditionsDifferText finds a difference between the two
    // collections.
    m_compareConditions->setVisible(!conditions.isEmpty());
    FillItems(m_added, comparison.added);
    FillItems(m_gone, comparison.gone);
    // A moved item shows the newer record's id, title and seller, with both delisting times.
    m_moved->setRowCount(static_cast<int>(comparison.moved.size()));
    for (int r = 0; r < static_cast<int>(comparison.moved.size()); ++r) {
        const MovedItem& m = comparison.moved[r];
        m_moved->setItem(r, 0, Cell(FromUtf8(m.newer.itemId)));
        m_moved->setItem(r, 1, Cell(FromUtf8(m.newer.title)));
        m_moved->setItem(r, 2, Cell(FromUtf8(m.newer.seller)));
        m_moved->setItem(r, 3, Cell(FromUtf8(m.older.delistTime)));
        m_moved->setItem(r, 4, Cell(FromUtf8(m.newer.delistTime)));
    }
    m_compareTabs->setTabText(0, U("新增竞品（%1）").arg(comparison.added.size()));
    m_compareTabs->setTabText(1, U("消失竞品（%1）").arg(comparison.gone.size()));
    m_compareTabs->setTabText(2, U("下架时间变动（%1）").arg(comparison.moved.size()));
    // The scale is symmetric: the week's largest absolute difference sets the full red and the
    // full blue alike.
    double maxAbs = 0;
    for (const auto& day : comparison.difference) {
        for (double v : day)
            maxAbs = std::max(maxAbs, std::abs(v));
    }
    for (int d = 0; d < 7; ++d) {
        for (int h = 0; h < 24; ++h) {
            // difference is indexed by day then hour, but the table by hour then day, hence the
            // swapped indices.
            const double v = comparison.difference[d][h];
            QTableWidgetItem* cell = m_difference->item(h, d);
            cell->setText(SignedText(v));
            cell->setBackground(DivergingColor(v, maxAbs));
            // The tip gives the newer and the older sums behind the difference.
            cell->setToolTip(
                U("新：%1  旧：%2").arg(comparison.newer[d][h]).arg(comparison.older[d][h]));
        }
    }
}

void HistoryPage::ImportFile() {
    // A second import while a file is still being read is refused with a message.
    if (m_reading->Busy()) {
        Tell(U("正在读取另一个文件，请等它读完再导入。"));
        return;
    }
    const std::optional<QString> path =
        AskOpenPath(m_dialogs, this,
                    {U("导出的商品表"), QStringLiteral("*.csv"), QString(), FolderKind::Imports});
    if (!path)
        return;
    const std::filesystem::path file = ToPath(*path);
    emit told(U("正在读取 %1…").arg(QFileInfo(*path).fileName()));
    // A file of 64 MiB takes a while to read and check: the window stays
    // usable meanwhile.
    m_reading->Start([this, file, path = *path] {
        // Held by a shared pointer so the result moves into TakeImport without being copied.
        auto result = std::make_shared<ImportResult>(ImportItemCsv(file));
        return [this, path, result] { TakeImport(path, std::move(*result)); };
    });
}

void HistoryPage::KeepImported(std::vector<Collection> collections) {
    // Saves the imported collections in order. The first failure stops the rest and is told in a
    // box.
    m_worker->Run(this,
                  [this, collections = std::move(collections)](
                      std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
                      if (!store)
                          return {};
                      for (const Collection& collection : collections) {
                          const StoreResult saved = store->Save(collection);
                          if (!saved.ok)
                              return [this, message = FromUtf8(saved.message)] { Tell(message); };
                      }
                      // When all are saved, the list is refreshed to show them.
                      return [this] { Refresh(); };
                  });
}

void HistoryPage::TakeImport(const QString& path, ImportResult result) {
    // A failed read leaves the table unchanged.
    if (!result.ok) {
        emit told(U("没有导入 %1").arg(QFileInfo(path).fileName()));
        Tell(U("没有导入：%1\n%2\n列表没有改动。").arg(path, FromUtf8(result.message)));
        return;
    }
    if (result.rows.empty()) {
        // Blank rows and rows without an item are read and passed over.
        emit told(U("没有导入 %1").arg(QFileInfo(path).fileName()));
        Tell(U("文件中没有商品行，列表没有改动：%1").arg(path));
        return;
    }
    // The window's own export names each row's keyword and collection: those
    // become history entries as they were.
    std::vector<Collection> collections =
        ImportedCollections(result.rows, ToUtf8(QFileInfo(path).fileName()));
    // All rows of one file share a single press serial, however many collections they name.
    const uint64_t press = m_runner.NextPressSerial();
    const int appended = AppendImportedRows(m_table, std::move(result.rows), press);
    // The import is announced as an opened collection, with its start time, only when the file
    // holds exactly one collection.
    if (collections.size() == 1)
        emit collectionOpened(press, collections.front().info.startedUnix);
    // Rows are appended even when they form no collection, but only collections are saved to
    // history.
    if (!collections.empty())
        KeepImported(std::move(collections));
    emit rowsAdded(appended);
    emit told(U("已导入 %1 行（%2）").arg(appended).arg(QFileInfo(path).fileName()));
}

}  // namespace dp::app
