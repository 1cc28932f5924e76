/*
 * Builds the collection page: a keyword field, source, sort and page-count choices, collect, clear
 * and export buttons, and a table view over the shared ItemTable. Collect turns the current
 * choices into one CollectRequest for the PressRunner, clear empties the table, and export asks
 * for a save path and hands a CSV or XLSX writer to BackgroundFileWork, whose outcome comes back
 * as the told signal or a message box. Header clicks reorder the ItemTable itself through a
 * ColumnSorter, while the view's own sorting stays off. Once m_closing is set, by BeginClosing or
 * the destructor, every handler and every file-work message does nothing.
 */
#include "app/CollectPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/BackgroundFileWork.h"
#include "app/Dialogs.h"
#include "app/ItemActions.h"
#include "app/ItemTableModel.h"
#include "app/Named.h"
#include "app/QtPath.h"
#include "app/QtText.h"
#include "app/QtWindowPort.h"
#include "listops/ColumnSort.h"
#include "listops/CsvExport.h"
#include "listops/XlsxExport.h"
#include "press/PressRunner.h"
#include "table/ItemTable.h"
#include "text/MessageBox.h"

namespace dp::app {

namespace {

// Draws the drop-down list's items as usual, one pixel taller.
class TallerItemDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the height grows; the width stays what the style gives, so the drop-down keeps its
    // usual width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(size.height() + 1);
        return size;
    }
};

}  // namespace

// Every control gets a fixed rectangle inside its group box or the page; the Qt parents own the
// widgets, except the file work, view and model, which the destructor deletes in its own order.
CollectPage::CollectPage(ItemTable& table, PressRunner& runner, QtWindowPort& port,
                         std::shared_ptr<Dialogs> dialogs, QWidget* parent)
    : QWidget(parent),
      m_table(table),
      m_runner(runner),
      m_dialogs(std::move(dialogs)),
      m_sorter(std::make_unique<ColumnSorter>()) {
    setObjectName(QStringLiteral("page1"));
    QWidget* page = this;
    auto* collectBox = Named(new QGroupBox(U("数据采集"), page), "分组框4", QRect(10, 24, 490, 55));
    Named(new QLabel(U("关键词："), collectBox), "透明标签1", QRect(8, 21, 48, 24));
    m_keyword = Named(new QLineEdit(collectBox), "编辑框1", QRect(59, 21, 161, 24));
    m_keyword->setAccessibleName(U("关键词"));
    m_collect =
        Named(new QPushButton(U("采集（可叠加）"), collectBox), "按钮采集", QRect(231, 18, 95, 24));
    m_clear = Named(new QPushButton(U("清空重查"), collectBox), "按钮清空", QRect(337, 18, 75, 24));
    m_export = Named(new QPushButton(U("导出"), collectBox), "按钮导出", QRect(424, 18, 56, 24));
    m_fileDialog = new FileDialogSettings(collectBox);
    m_fileWork = new BackgroundFileWork(this);
    // Both file-work messages are dropped once the page is closing, so an export that ends during
    // shutdown shows nothing.
    connect(m_fileWork, &BackgroundFileWork::told, this, [this](const QString& text) {
        if (!m_closing)
            emit told(text);
    });
    connect(m_fileWork, &BackgroundFileWork::failed, this, [this](const QString& text) {
        if (!m_closing)
            m_dialogs->Message({text, U("信息："), kMessageOk});
    });
    m_fileDialog->setObjectName(U("通用对话框1"));
    m_fileDialog->filter = U("EXCEL文件（*.csv）");
    m_fileDialog->defaultSuffix = QStringLiteral("csv");
    // None of the three buttons becomes a default button when focused; Enter in the keyword
    // reaches collect only through the returnPressed connection further down.
    for (QPushButton* button : {m_collect, m_clear, m_export})
        button->setAutoDefault(false);

    auto* sourceBox = Named(new QGroupBox(U("数据来源"), page), "分组框2", QRect(504, 24, 129, 55));
    m_wholeMarket =
        Named(new QRadioButton(U("全网"), sourceBox), "单选框全网", QRect(10, 18, 50, 24));
    m_tmall = Named(new QRadioButton(U("天猫"), sourceBox), "单选框天猫", QRect(69, 18, 50, 24));
    m_wholeMarket->setAccessibleName(U("来源：全网"));
    m_tmall->setAccessibleName(U("来源：天猫"));
    // The group keeps the two sources exclusive and whole-market starts checked, so
    // RequestOfChoices always finds one of them; it reads 1 for whole-market and 2 otherwise.
    m_sourceGroup = new QButtonGroup(sourceBox);
    m_sourceGroup->addButton(m_wholeMarket);
    m_sourceGroup->addButton(m_tmall);
    m_wholeMarket->setChecked(true);

    auto* sortBox = Named(new QGroupBox(U("数据筛选"), page), "分组框3", QRect(636, 24, 127, 55));
    m_popularity = Named(new QRadioButton(U("人气"), sortBox), "单选框人气", QRect(9, 19, 50, 24));
    m_sales = Named(new QRadioButton(U("销量"), sortBox), "单选框销量", QRect(68, 22, 50, 16));
    m_popularity->setAccessibleName(U("排序：人气"));
    m_sales->setAccessibleName(U("排序：销量"));
    m_sortGroup = new QButtonGroup(sortBox);
    m_sortGroup->addButton(m_popularity);
    m_sortGroup->addButton(m_sales);
    m_popularity->setChecked(true);

    auto* countBox = Named(new QGroupBox(U("数据个数"), page), "分组框1", QRect(767, 24, 98, 55));
    m_pages = Named(new QComboBox(countBox), "组合框2", QRect(13, 22, 78, 20));
    m_pages->setEditable(false);
    // Index 0, "前3页", is the default. RequestOfChoices passes the current text, not the index, to
    // PagesOfChoice, so changing these texts changes what is requested.
    m_pages->addItems({U("前3页"), U("前2页"), U("前1页")});
    m_pages->setItemDelegate(new TallerItemDelegate(m_pages));
    m_pages->setCurrentIndex(0);
    m_pages->setAccessibleName(U("采集页数"));

    m_itemModel = new ItemTableModel(m_table, port.TableRelay(), this);
    m_itemView = Named(new QTableView(page), "超级列表框1", QRect(4, 80, 866, 374));
    m_itemView->setModel(m_itemModel);
    m_itemView->setAccessibleName(U("商品列表"));
    m_itemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_itemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view never sorts on its own; a header click reorders the ItemTable through
    // OnHeaderClicked instead.
    m_itemView->setSortingEnabled(false);
    m_itemView->setWordWrap(false);
    m_itemView->setShowGrid(false);
    m_itemView->setAlternatingRowColors(true);
    m_itemView->setTextElideMode(Qt::ElideRight);
    m_itemView->verticalHeader()->hide();
    m_itemView->verticalHeader()->setDefaultSectionSize(20);
    QHeaderView* header = m_itemView->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    const QFontMetrics cellMetrics(m_itemView->font());
    // Starting widths come from the model's FittedWidth for each column, measured with the view's
    // font; FitTitleColumn later widens only the title column.
    for (int c = 0; c < kTableColumnCount; ++c)
        m_itemView->setColumnWidth(c, ItemTableModel::FittedWidth(c, cellMetrics));
    connect(header, &QHeaderView::sectionClicked, this, &CollectPage::OnHeaderClicked);
    // The actions object is parented to the view, so it lives and dies with it; it is told which
    // columns hold the address and the item id.
    new ItemActions(m_itemView, m_dialogs, kColAddress, kColItemId);

    connect(m_collect, &QPushButton::clicked, this, &CollectPage::OnCollect);
    // Enter in the keyword clicks the collect button, so it runs the same OnCollect path,
    // including its closing check.
    connect(m_keyword, &QLineEdit::returnPressed, m_collect, &QPushButton::click);
    connect(m_clear, &QPushButton::clicked, this, &CollectPage::OnClear);
    connect(m_export, &QPushButton::clicked, this, &CollectPage::OnExport);
}

// m_closing is set first so that anything the ending export still reports through told or failed
// is dropped instead of reaching a half-destroyed page.
CollectPage::~CollectPage() {
    m_closing = true;
    delete m_fileWork;
    m_fileWork = nullptr;
    delete m_itemView;
    m_itemView = nullptr;
    delete m_itemModel;
    m_itemModel = nullptr;
}

void CollectPage::PutInTabOrderAfter(QWidget* before) {
    const QList<QWidget*> order = {before,   m_keyword,     m_collect, m_clear,
                                   m_export, m_wholeMarket, m_tmall,   m_popularity,
                                   m_sales,  m_pages,       m_itemView};
    // Each pair of neighbours is linked in turn: 11 widgets give 10 setTabOrder calls, from
    // `before` to the keyword and on to the table last.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// With the defaults untouched this gives source 1, sort 1 and the page count read from "前3页"; the
// keyword is converted to UTF-8 as typed, without trimming.
CollectRequest CollectPage::RequestOfChoices() const {
    CollectRequest request;
    request.keyword = ToUtf8(m_keyword->text());
    request.source = m_wholeMarket->isChecked() ? 1 : 2;
    request.sort = m_popularity->isChecked() ? 1 : 2;
    request.pages = PagesOfChoice(ToUtf8(m_pages->currentText()));
    return request;
}

QString CollectPage::Keyword() const {
    return m_keyword->text();
}

void CollectPage::FocusKeyword() {
    m_keyword->setFocus();
}

void CollectPage::OnCollect() {
    if (m_closing)
        return;
    // The keyword and the choices are taken once, now; the page jobs search
    // for what the seller had typed when the button went down.
    if (m_runner.Press(RequestOfChoices()) == PressRunner::PressResult::EmptyKeyword)
        m_dialogs->Message({U("请检查是关键词是否为空！"), U("信息："), kMessageOk});
}

void CollectPage::OnClear() {
    if (m_closing)
        return;
    // Rows from every earlier collection go; the next collect starts from an empty table.
    m_table.DeleteAllRows();
}

void CollectPage::OnExport() {
    if (m_closing)
        return;
    // One file job at a time: a second export while one runs is refused with a message rather than
    // queued.
    if (m_fileWork->Busy()) {
        m_dialogs->Message({U("正在读写另一个文件，请等它完成再导出。"), U("信息："), kMessageOk});
        return;
    }
    const std::optional<QString> path = m_fileDialog->AskSavePath(*m_dialogs, window());
    // A cancelled save dialog ends the export with nothing written.
    if (!path)
        return;
    // The table is read on the job's thread as it stands then; the page
    // joins the job before the table goes.
    const std::filesystem::path file = ToPath(*path);
    m_fileWork->Export(
        *path,
        [this, file, times = m_pressTimes ? m_pressTimes() : std::map<uint64_t, DateTime>()] {
            // The file's extension decides the format: an xlsx path goes to the workbook writer,
            // any other path to CSV.
            return IsXlsxPath(file) ? ExportItemsXlsx(m_table, file, times)
                                    : ExportCsvWithOrigins(m_table, file, times);
        },
        U("已导出 %1 行到 %2").arg(m_table.RowCount()).arg(QFileInfo(*path).fileName()));
}

void CollectPage::OnHeaderClicked(int column) {
    if (m_closing)
        return;
    // The sorter decides the column and direction; Last() may be empty, and then the header's
    // indicator is left as it was.
    m_sorter->OnHeaderClicked(m_table, column);
    // The header shows the column and direction of the last sort; the view
    // itself never sorts (sorting stays off), so the indicator only informs.
    if (const auto last = m_sorter->Last()) {
        QHeaderView* header = m_itemView->horizontalHeader();
        header->setSortIndicatorShown(true);
        header->setSortIndicator(last->column,
                                 last->ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void CollectPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The controls above the table keep their places; the table grows.
    m_itemView->setGeometry(4, 80, std::max(866, width() - 5), std::max(374, height() - 80));
    // Called after every resize so the title column takes up or gives back the width just changed.
    FitTitleColumn();
}

void CollectPage::FitTitleColumn() {
    // The room a wider window gives goes to the titles, which are cut first;
    // a narrower one takes it back, down to the title's usual width.
    QHeaderView* header = m_itemView->horizontalHeader();
    const QScrollBar* vertical = m_itemView->verticalScrollBar();
    // Room is the viewport's width less a visible vertical scroll bar, the width the columns can
    // fill without a horizontal bar.
    const int room =
        m_itemView->contentsRect().width() - (vertical->isVisible() ? vertical->width() : 0);
    const int title = header->sectionSize(kColTitle);
    // header->length() is the sum of all section widths. With room 900, columns totalling 850 and
    // a title of 200, the title becomes 250; with room 800 it would be 150, but never less than
    // the title's header width.
    const int wanted =
        std::max(ItemTableModel::HeaderWidth(kColTitle), title + room - header->length());
    // Resizing only on change avoids a needless relayout on every resize event.
    if (wanted != title)
        header->resizeSection(kColTitle, wanted);
}

}  // namespace dp::app
