#include "app/MainWindow.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "app/AnalysisPage.h"
#include "app/BackgroundFileWork.h"
#include "app/Dialogs.h"
#include "app/HistoryPage.h"
#include "app/ItemActions.h"
#include "app/ItemTableModel.h"
#include "app/KeyboardNavigation.h"
#include "app/LoginCookieButton.h"
#include "app/OutcomeLine.h"
#include "app/OwnItemLookups.h"
#include "app/OwnItemsPage.h"
#include "app/ProgressPanel.h"
#include "app/QtPath.h"
#include "app/QtText.h"
#include "app/QtWindowPort.h"
#include "app/SlotGridView.h"
#include "app/UiFont.h"
#include "listops/ColumnSort.h"
#include "listops/CsvExport.h"
#include "listops/XlsxExport.h"
#include "text/Version.h"
#include "update/UpdateCheck.h"

namespace dp::app {

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct StatusPart {
    int width;
    const char* text;
};
constexpr std::array<StatusPart, MainWindow::kStatusParts> kStatusPartsData{{
    {65, "当前版本："},
    {80, kVersion},
    {65, "最新版本："},
    {110, ""},
    {450, "小提示：多次查询后若数据采集为空，说明淘宝屏蔽你的IP了，换个IP试下。"},
}};

// Gives the control its name and its place at the window's smallest size;
// the name also serves screen readers as the control's description.
template <class W>
W* Named(W* widget, const char* name, const QRect& place) {
    widget->setObjectName(U(name));
    widget->setAccessibleDescription(U(name));
    widget->setGeometry(place);
    return widget;
}

// The progress line's share of the row below the tabs; the outcome line
// takes the rest.
constexpr int kProgressWidth = 420;

// Draws the drop-down list's items as usual, one pixel taller.
class TallerItemDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(size.height() + 1);
        return size;
    }
};

}  // namespace

// ---- TabControl -------------------------------------------------------------

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
    // Every caption whole, without scroll arrows: the window is never
    // narrower than the five captions need.
    tabBar()->setUsesScrollButtons(false);
    tabBar()->setElideMode(Qt::ElideNone);
}

bool TabControl::event(QEvent* event) {
    // The control places its strip and pages itself. QTabWidget's own
    // placement, run on a layout request, would move them back and repaint
    // the whole control, whose placement here would then ask for a layout
    // again: a loop that kept the window busy at rest.
    if (event->type() == QEvent::LayoutRequest) {
        PlacePages();
        return QWidget::event(event);
    }
    const bool handled = QTabWidget::event(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        PlacePages();
    return handled;
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    PlacePages();
}

void TabControl::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    PlacePages();
}

void TabControl::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    PlacePages();
}

void TabControl::PlacePages() {
    // The control starts 7 pixels left of the window; the strip is moved in
    // so the first caption is not cut. Only a change is applied: setting a
    // place asks for nothing when it stays the same.
    constexpr int kStripInset = 9;
    QTabBar* bar = tabBar();
    const QSize strip = bar->sizeHint();
    const QRect stripPlace(kStripInset, 0, std::min(strip.width(), width() - kStripInset),
                           strip.height());
    if (bar->geometry() != stripPlace)
        bar->setGeometry(stripPlace);
    if (auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (stack->geometry() != rect())
            stack->setGeometry(rect());
        stack->lower();
    }
    bar->raise();
}

// ---- MainWindow -------------------------------------------------------------

MainWindow::MainWindow(Endpoints endpoints, std::shared_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent),
      m_dialogs(std::move(dialogs)),
      m_port(std::make_shared<QtWindowPort>()),
      m_endpoints(std::move(endpoints)),
      m_cookie(m_endpoints.searchHost),
      m_runner(std::make_unique<PressRunner>(m_table, m_endpoints, m_cookie)) {
    m_runner->AddListener(m_port.get());
    m_sorter = std::make_unique<ColumnSorter>();

    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(Caption());
    setFont(UiFont(12));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth, kMinimumHeight);
    move(50, 50);

    m_tabs = Named(new TabControl(this), "高级选择夹1", QRect(-7, 2, 871, 454));
    QFont captionFont = UiFont(12);
    m_tabs->tabBar()->setFont(captionFont);
    auto* page1 = new QWidget;
    m_analysis = new AnalysisPage(m_table, *m_runner, m_dialogs);
    auto* page2 = m_analysis;
    auto* page3 = new QWidget;
    page1->setObjectName(QStringLiteral("page1"));
    page3->setObjectName(QStringLiteral("page3"));
    m_tabs->addTab(page1, U("  【1】市场数据采集  "));
    m_tabs->addTab(page2, U("  【2】上下架时间分析  "));
    // The help page scrolls (arrow keys too) where the window is too small
    // for the help text and the guide below it.
    auto* helpScroll = new QScrollArea;
    helpScroll->setObjectName(QStringLiteral("帮助滚动区"));
    helpScroll->setAccessibleName(U("优化帮助"));
    helpScroll->setFrameShape(QFrame::NoFrame);
    helpScroll->setFocusPolicy(Qt::StrongFocus);
    m_tabs->addTab(helpScroll, U("  【3】优化帮助"));
    m_ownItems = new OwnItemsPage(m_dialogs);
    m_tabs->addTab(m_ownItems, U("  【5】我的宝贝  "));
    // The plan rests on the grid the analysis page shows, built now if the
    // seller has not opened it yet.
    m_ownItems->SetCompetitors([this] {
        if (!m_analysis->Built())
            m_analysis->Build();
        return m_analysis->Analysis();
    });
    m_ownItems->SetBasis([this] { return m_analysis->BasisText(); });
    m_ownItems->SetKeyword([this] { return m_keyword->text(); });
    m_ownItems->SetBusy([this] {
        if (m_ownLookups->Running())
            return U("正在查询我的宝贝的下架时间：查询结束后再生成计划。");
        if (m_runner->Running())
            return U("正在采集数据：采集结束后再生成计划。");
        return QString();
    });
    m_ownLookups = std::make_unique<OwnItemLookups>(m_endpoints, m_cookie, m_ownItems);
    m_ownItems->SetLookUp([this](const std::vector<OwnItem>& items, LookUpWhich which) {
        return !m_closing && m_ownLookups->Start(items, which);
    });
    connect(m_ownItems, &OwnItemsPage::itemsChanged, this,
            [this] { m_analysis->SetOwnItems(m_ownItems->Items()); });
    connect(m_analysis, &AnalysisPage::rebuilt, m_ownItems, &OwnItemsPage::GridChanged);
    BuildPage1(page1);
    ConnectOwnItemsStop();
    BuildPage3(page3);
    helpScroll->setWidget(page3);
    BuildStatusBar();
    m_outcome = new OutcomeLine(this);
    connect(m_progress, &ProgressPanel::finished, m_outcome, &OutcomeLine::Show);
    connect(m_analysis, &AnalysisPage::told, m_outcome, &OutcomeLine::Show);
    connect(m_ownItems, &OwnItemsPage::told, m_outcome, &OutcomeLine::Show);
    SetUpTabOrder();

    page1->installEventFilter(this);
    LayOut();

    m_port->Attach(this);
    m_table.SetListener(&m_port->TableRelay());
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::OnPageChanged);
    InstallKeyboardNavigation(this, m_tabs);
    new ItemActions(m_itemView, m_dialogs, kColAddress, kColItemId);
    m_keyword->setFocus();
}

MainWindow::~MainWindow() {
    BeginClosing();
    // An export may still be reading the table: its job ends first.
    delete m_fileWork;
    m_fileWork = nullptr;
    // Views go before the model; the model detaches itself from the relay.
    delete m_itemView;
    m_itemView = nullptr;
    delete m_itemModel;
    m_itemModel = nullptr;
    // The pages hold the table, the runner and the cookie, which go with
    // the window's members, before the widgets' own clean-up.
    delete m_tabs;
    m_tabs = nullptr;
    m_table.SetListener(nullptr);
}

QString MainWindow::Caption() {
    return U("淘宝宝贝上下架时间优化分析 V") + U(kVersion) + U(" —— 店铺助手工作室 出品");
}

QString MainWindow::HelpText() {
    static const char* const kLines[] = {
        "", "作者是个懒人，基础的东西就不在这里一一解释了，有不懂的请自己上搜索引擎查一查。",
        "", "软件分析的表格内，是你的某个宝贝所针对的某个/些（如果选择叠加的话）关键词",
        "", "在特定时间段内，所获取数据中所有商家宝贝的付款数/收货数的总和。",
        "", "",
        "", "关于上下架时间的几点共识：",
        "", "1.安排在行业的流量高峰期；",
        "", "2.让每个时间段都有流量；",
        "", "3.避开竞争。",
        "", "",
        "", "ps",
        "", "懒人版：找到空白的或者数值小的热卖时间段下架。",
        "",
    };
    QStringList lines;
    for (const char* line : kLines)
        lines << U(line);
    return lines.join(QStringLiteral("\r\n"));
}

void MainWindow::ConnectOwnItemsStop() {
    // The one stop button also stops the own items' lookups, and is there
    // to press while they run, whatever the collection does.
    QPushButton* stop = m_progress->StopButton();
    connect(stop, &QPushButton::clicked, this, [this] {
        if (m_ownLookups->Stop())
            m_ownItems->LookupsStopping();
    });
    connect(m_ownItems, &OwnItemsPage::lookupsRunning, this, [this](bool running) {
        if (!m_closing)
            m_progress->StopButton()->setEnabled(running || m_runner->Running());
    });
    // The window's progress line follows them too, whichever tab is open.
    connect(m_ownLookups.get(), &OwnItemLookups::progress, this, [this](int done, int asked) {
        if (!m_closing)
            m_progress->ShowSideWork(U("我的宝贝：查询下架时间 %1/%2").arg(done).arg(asked),
                                     U("我的宝贝 %1/%2").arg(done).arg(asked), true);
    });
    connect(m_ownItems, &OwnItemsPage::lookupsEnded, this, [this](const QString& text) {
        if (!m_closing)
            m_progress->ShowSideWork(U("我的宝贝：") + text, text, false);
    });
    // The collection's end turns the button off; the lookups may still run.
    connect(m_progress, &ProgressPanel::finished, this, [this] {
        if (!m_closing && m_ownLookups->Running())
            m_progress->StopButton()->setEnabled(true);
    });
}

void MainWindow::BuildPage1(QWidget* page) {
    m_page1 = page;
    // The progress line below the tabs, the stop button, "登录 Cookie" and
    // 标签1 beside the captions: in sight on every tab.
    m_progress = new ProgressPanel(*m_runner, m_table, this);
    m_progress->StopButton()->setParent(m_tabs);
    connect(m_progress, &ProgressPanel::shortTextChanged, this, [this](const QString& text) {
        setWindowTitle(text.isEmpty() ? Caption() : text + QStringLiteral(" — ") + Caption());
    });
    m_loginCookie = new LoginCookieButton(m_cookie, m_dialogs, m_tabs);
    m_flag = Named(new QLabel(m_tabs), "标签1", QRect(735, 6, 64, 16));
    // The five captions end at 642; "登录 Cookie ✓" needs 84 pixels, and the
    // stop button stands after 标签1.
    m_loginCookie->setGeometry(644, 1, 84, 20);
    m_progress->StopButton()->setGeometry(803, 1, 52, 20);
    ShowState(m_runner->State());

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
    connect(m_fileWork, &BackgroundFileWork::told, this, [this](const QString& text) {
        if (!m_closing)
            m_outcome->Show(text);
    });
    connect(m_fileWork, &BackgroundFileWork::failed, this, [this](const QString& text) {
        if (!m_closing)
            m_dialogs->Message({text, U("信息："), kMessageOk});
    });
    m_fileDialog->setObjectName(U("通用对话框1"));
    m_fileDialog->filter = U("EXCEL文件（*.csv）");
    m_fileDialog->defaultSuffix = QStringLiteral("csv");
    for (QPushButton* button : {m_collect, m_clear, m_export})
        button->setAutoDefault(false);

    auto* sourceBox = Named(new QGroupBox(U("数据来源"), page), "分组框2", QRect(504, 24, 129, 55));
    m_wholeMarket =
        Named(new QRadioButton(U("全网"), sourceBox), "单选框全网", QRect(10, 18, 50, 24));
    m_tmall = Named(new QRadioButton(U("天猫"), sourceBox), "单选框天猫", QRect(69, 18, 50, 24));
    m_wholeMarket->setAccessibleName(U("来源：全网"));
    m_tmall->setAccessibleName(U("来源：天猫"));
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
    m_pages->addItems({U("前3页"), U("前2页"), U("前1页")});
    m_pages->setItemDelegate(new TallerItemDelegate(m_pages));
    m_pages->setCurrentIndex(0);
    m_pages->setAccessibleName(U("采集页数"));

    m_itemModel = new ItemTableModel(m_table, m_port->TableRelay(), this);
    m_itemView = Named(new QTableView(page), "超级列表框1", QRect(4, 80, 866, 374));
    m_itemView->setModel(m_itemModel);
    m_itemView->setAccessibleName(U("商品列表"));
    m_itemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_itemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    for (int c = 0; c < kTableColumnCount; ++c) {
        m_itemView->setColumnWidth(c, ItemTableModel::HeaderWidth(c));
    }
    connect(header, &QHeaderView::sectionClicked, this, &MainWindow::OnHeaderClicked);

    connect(m_collect, &QPushButton::clicked, this, &MainWindow::OnCollect);
    connect(m_keyword, &QLineEdit::returnPressed, m_collect, &QPushButton::click);
    connect(m_clear, &QPushButton::clicked, this, &MainWindow::OnClear);
    connect(m_export, &QPushButton::clicked, this, &MainWindow::OnExport);
}

QString MainWindow::GuideText() {
    static const char* const kParagraphs[] = {
        "使用指南",
        "热力图：【2】页表格的每一格，是采集到的竞品中在这一天、这一小时下架的宝贝的付款数/"
        "收货数之和，"
        "右下角的小字是件数。第一列是今天，表头写着每一列真实的星期几，第一行写着日期（如“星期日/"
        "12-13”）。颜色从深紫"
        "（少）到黄色（多），灰色格表示没有竞品在这一小时下架。鼠标停在格上可看卖得最好的几件，双击"
        "或按"
        "回车列出这一格的全部宝贝。",
        "推荐：右侧列出最适合安排下架的时段，先每天一个，再每天第二个，表格中用黑白框和序号标出。每"
        "条写明星期几、钟点和这个时段下一次到来的日期（如“星期日 21时（下次 12-20）”），理由"
        "说明本时段及前两小时的买家活跃度在一天24个这样的三小时中排第几，这三小时内下架的竞品件数和"
        "付款数"
        "合计，以及它们占全周付款数的比例；三小时的平均比例是3/168，约1.8%，低于平均说明竞争少。",
        "集中度：最拥挤的24个时段占全部付款数的比例（均匀分布时约14%）。不超过25%"
        "说明竞争分散，下架时间"
        "影响不大；达到50%说明竞争集中，下架时间很重要，要避开列出的最拥挤的几天。",
        "怎么做：宝贝上架7天后下架，之后每周都在同一时刻下架。所以在推荐的星期几和钟点上架（或重新"
        "上架）"
        "宝贝，它以后每周都会在这个时间下架。有几件宝贝，就把“要安排的宝贝数”设为几，把它们分别安排"
        "在"
        "列出的时段。",
        "【5】我的宝贝：粘贴自己店里宝贝的商品ID或网址（或用“导入…”读入文件），点“查询下架时间”"
        "查出每件宝贝现在的下架时间，再点“生成计划”。计划表的“操作”一栏：“保持”表示这件宝贝已经"
        "在推荐时段下架，不用动；“重新上架”表示它换到“建议下架时间”更好，“重新上架时刻”就是操作的"
        "时间：宝贝在这一刻上架，7天后就在建议的时间下架，以后每周都在这个时间。",
        "怎样在重新上架时刻上架：在卖家后台（千牛卖家工作台）“出售中的宝贝”里把这件宝贝下架，"
        "放入仓库；再到“仓库中的宝贝”里编辑它，发布时选择“定时上架”（或“放入仓库，定时上架”），"
        "填上计划表中的“重新上架时刻”。也可以在那一刻手动点“立刻上架”。计划可用“导出计划”存为"
        "表格，照表逐件操作。",
        "得分规则：宝贝在临近下架的几个小时里排名靠前，这时只有比它先下架的竞品排在它前面。所以每个"
        "时段的"
        "得分是本时段及前两小时的买家活跃度，除以这三小时内下架的竞品付款数占全周的比例加3/"
        "168；买家活跃度"
        "不到每小时平均一半的深夜时段不推荐。",
    };
    QStringList paragraphs;
    for (const char* paragraph : kParagraphs)
        paragraphs << U(paragraph);
    return paragraphs.join(QStringLiteral("\n\n"));
}

void MainWindow::BuildPage3(QWidget* page) {
    m_help = Named(new QLabel(page), "透明标签2", QRect(15, 30, 864, 328));
    m_help->setTextFormat(Qt::PlainText);
    m_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_help->setText(HelpText());
    // Reachable by Tab, so the text can be read and copied without a mouse.
    m_help->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_help->setFocusPolicy(Qt::StrongFocus);
    // A screen reader reads the text itself, as the seller does.
    m_help->setAccessibleName(m_help->text());
    // The guide follows the help text, whose place stays as it is.
    m_guide = new QLabel(page);
    m_guide->setObjectName(QStringLiteral("使用指南"));
    m_guide->setTextFormat(Qt::PlainText);
    m_guide->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_guide->setWordWrap(true);
    m_guide->setText(GuideText());
    m_guide->setAccessibleName(m_guide->text());
    constexpr int kGuideWidth = 820;
    const int guideTop = 30 + std::max(328, m_help->sizeHint().height()) + 12;
    m_guide->setGeometry(15, guideTop, kGuideWidth, m_guide->heightForWidth(kGuideWidth));
    // As wide as the guide, so at the opening size nothing lies past the
    // right edge (the help text's label is wider than its lines).
    page->setFixedSize(15 + kGuideWidth + 12, m_guide->geometry().bottom() + 16);
    m_guide->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_guide->setFocusPolicy(Qt::StrongFocus);
}

void MainWindow::BuildStatusBar() {
    // Placed by hand like every other control, not as the main window's own
    // status bar, so it keeps its own width at the smallest size.
    m_statusBar = Named(new QStatusBar(this), "状态条1", QRect(0, height() - 20, 830, 20));
    m_statusBar->setSizeGripEnabled(false);
    for (int i = 0; i < kStatusParts; ++i) {
        auto* part = new QLabel(U(kStatusPartsData[i].text));
        part->setObjectName(QStringLiteral("状态条1_%1").arg(i));
        part->setAccessibleDescription(U("状态条1"));
        part->setFixedWidth(kStatusPartsData[i].width);
        part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_statusBar->addWidget(part);
        m_statusParts[i] = part;
    }
}

void MainWindow::SetUpTabOrder() {
    const QList<QWidget*> order = {m_keyword, m_collect,    m_clear, m_export, m_wholeMarket,
                                   m_tmall,   m_popularity, m_sales, m_pages,  m_itemView};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

CollectRequest MainWindow::RequestOfChoices() const {
    CollectRequest request;
    request.keyword = ToGbk(m_keyword->text());
    request.source = m_wholeMarket->isChecked() ? 1 : 2;
    request.sort = m_popularity->isChecked() ? 1 : 2;
    request.pages = PagesOfChoice(ToGbk(m_pages->currentText()));
    return request;
}

QString MainWindow::FlagCaption() const {
    return m_flag->text();
}

void MainWindow::ShowState(PressState state) {
    // A posted change that a later one has overtaken shows nothing; the
    // later one shows the state as it stands.
    if (!m_runner || state != m_runner->State())
        return;
    const bool finished = state == PressState::Finished;
    m_flag->setText(finished ? U("已结束") : U("未结束"));
    // Finished reads green, anything else amber, so the state shows at a
    // glance from across the window.
    QPalette palette = m_flag->palette();
    palette.setColor(QPalette::WindowText,
                     finished ? QColor(0x2e, 0x7d, 0x32) : QColor(0xb0, 0x60, 0x00));
    m_flag->setPalette(palette);
    // The work of every press has ended: keep what they found.
    if (finished && m_history && !m_closing)
        m_history->SaveEndedPresses();
    // Completion while the analysis page is shown builds the grid at once.
    if (finished && m_analysis && m_tabs && m_tabs->currentWidget() == m_analysis)
        m_analysis->Build();
}

void MainWindow::OnPressStarted(uint64_t serial, const CollectRequest& request,
                                const std::vector<RowId>& rows) {
    m_progress->Follow();
    m_analysis->NotePressTime(serial, Now());
    if (m_history && !m_closing)
        m_history->Recorder().PressStarted(serial, request, rows);
}

QString MainWindow::StatusText(int part) const {
    return part >= 0 && part < kStatusParts ? m_statusParts[part]->text() : QString();
}

void MainWindow::SetStatusText(int part, const QString& text) {
    if (part >= 0 && part < kStatusParts)
        m_statusParts[part]->setText(text);
    // The completion message words a changed page by whether this version is
    // the newest; the runner is told, it never reads the status bar.
    if (part == kStatusNewestVersion)
        m_runner->NoteLatestVersion(text == U("已是最新版"));
}

void MainWindow::OnCollect() {
    if (m_closing)
        return;
    // The keyword and the choices are taken once, now; the page jobs search
    // for what the seller had typed when the button went down.
    if (m_runner->Press(RequestOfChoices()) == PressRunner::PressResult::EmptyKeyword)
        m_dialogs->Message({U("请检查是关键词是否为空！"), U("信息："), kMessageOk});
}

HistoryPage* MainWindow::OpenHistory(const std::filesystem::path& dataDir) {
    if (!m_history) {
        m_history = new HistoryPage(m_table, *m_runner, *m_dialogs);
        m_tabs->insertTab(m_tabs->indexOf(m_ownItems), m_history, U("  【4】历史记录  "));
        connect(m_history, &HistoryPage::rowsAdded, this, &MainWindow::OnRowsAdded);
        connect(m_history, &HistoryPage::told, m_outcome, &OutcomeLine::Show);
        connect(m_history, &HistoryPage::collectionOpened, m_analysis,
                [this](quint64 press, qint64 t) {
                    m_analysis->NotePressTime(press, MarketTimeFromUnixSeconds(t));
                });
    }
    LetTabLeaveViews(m_history);
    m_history->OpenStore(StoreFileIn(dataDir));
    m_ownItems->SetStore(&m_history->Worker());
    return m_history;
}

void MainWindow::OnRowsAdded() {
    // Rows from the history or a file come complete: with no work running,
    // the analysis page may build its grid from them at once.
    m_runner->RowsArrivedComplete();
}

void MainWindow::OnClear() {
    if (m_closing)
        return;
    m_table.DeleteAllRows();
}

std::optional<QString> FileDialogSettings::AskSavePath(Dialogs& dialogs, QWidget* parent) {
    std::optional<QString> path = dialogs.SaveFileName(parent, {filter, defaultSuffix, fileName});
    if (path)
        fileName = *path;
    return path;
}

void MainWindow::OnExport() {
    if (m_closing)
        return;
    if (m_fileWork->Busy()) {
        m_dialogs->Message({U("正在读写另一个文件，请等它完成再导出。"), U("信息："), kMessageOk});
        return;
    }
    const std::optional<QString> path = m_fileDialog->AskSavePath(*m_dialogs, this);
    if (!path)
        return;
    // The table is read on the job's thread as it stands then; the window
    // joins the job before the table goes.
    const std::filesystem::path file = ToPath(*path);
    m_fileWork->Export(
        *path,
        [this, file] {
            return IsXlsxPath(file) ? ExportItemsXlsx(m_table, file) : ExportCsv(m_table, file);
        },
        U("已导出 %1 行到 %2").arg(m_table.RowCount()).arg(QFileInfo(*path).fileName()));
}

void MainWindow::OnHeaderClicked(int column) {
    if (m_closing)
        return;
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

void MainWindow::OnPageChanged(int index) {
    if (m_closing)
        return;
    if (m_tabs->widget(index) == m_analysis)
        m_analysis->Open();
}

void MainWindow::StartUpdateCheck() {
    if (m_closing || m_updateCheck.joinable())
        return;
    try {
        m_updateCheck =
            std::thread([this] { UpdateCheck(m_endpoints.versionHost, *m_port, m_closeToken); });
    } catch (const std::system_error&) {
        // No thread: the status bar keeps its empty part.
    }
}

void MainWindow::BeginClosing() {
    if (m_closing)
        return;
    // Work stopped by the close is kept as it stood.
    if (m_history)
        m_history->SaveEndedPresses();
    m_closing = true;
    if (m_progress)
        m_progress->Halt();
    // Everything is cancelled first, then every waiting caller released,
    // then every thread joined: none of them waits for this thread any more.
    m_closeToken.Cancel();
    m_runner->BeginClose();
    m_ownLookups->BeginClose();
    m_port->Shutdown();
    m_dialogs->CloseAll();
    m_runner->Close();
    m_ownLookups->Close();
    if (m_updateCheck.joinable())
        m_updateCheck.join();
}

void MainWindow::LayOut() {
    // At the smallest size every control keeps the place it was built at; the tab
    // control and the status bar take whatever the window gains.
    const int dw = width() - kMinimumWidth;
    const int dh = height() - kMinimumHeight;
    m_tabs->setGeometry(-7, 2, 871 + dw, 454 + dh);
    m_statusBar->setGeometry(0, height() - 20, 830 + dw, 20);
    // Between the tab control and the status bar, the width of the window.
    // The progress line and the outcome of the last work share the row.
    const int row = width() - 12;
    const int progressWidth = std::min(kProgressWidth, row / 2);
    m_progress->setGeometry(6, 458 + dh, progressWidth, 22);
    m_outcome->setGeometry(6 + progressWidth + 8, 458 + dh, row - progressWidth - 8, 22);
}

void MainWindow::LayOutPage1() {
    // The controls above the table keep their places; the table grows.
    m_itemView->setGeometry(4, 80, std::max(866, m_page1->width() - 5),
                            std::max(374, m_page1->height() - 80));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayOut();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page1 && event->type() == QEvent::Resize)
        LayOutPage1();
    return QMainWindow::eventFilter(watched, event);
}

// Settings keys: the window's frame, then each named splitter and table
// header. The grid is left out: it shares its room by itself.
namespace {

QSettings LayoutSettings() {
    return QSettings(QStringLiteral("delist-planner"), QStringLiteral("delist-planner"));
}

QString GeometryKey() {
    return QStringLiteral("window/geometry");
}

// A part of the window whose state is kept: a splitter or a table's header.
struct RememberedPart {
    QString key;
    std::function<QByteArray()> save;
    std::function<void(const QByteArray&)> restore;
};

std::vector<RememberedPart> RememberedParts(QWidget* window) {
    std::vector<RememberedPart> parts;
    for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
        if (splitter->objectName().isEmpty())
            continue;
        parts.push_back({QStringLiteral("window/splitter/") + splitter->objectName(),
                         [splitter] { return splitter->saveState(); },
                         [splitter](const QByteArray& state) { splitter->restoreState(state); }});
    }
    for (QTableView* view : window->findChildren<QTableView*>()) {
        if (view->objectName().isEmpty() || qobject_cast<SlotGridView*>(view) ||
            qobject_cast<SlotGridView*>(view->parentWidget()))
            continue;
        QHeaderView* header = view->horizontalHeader();
        parts.push_back({QStringLiteral("window/columns/") + view->objectName(),
                         [header] { return header->saveState(); },
                         [header](const QByteArray& state) { header->restoreState(state); }});
    }
    return parts;
}

}  // namespace

void MainWindow::RestoreLayout() {
    m_remembersLayout = true;
    const QSettings settings = LayoutSettings();
    const QByteArray frame = settings.value(GeometryKey()).toByteArray();
    if (!frame.isEmpty())
        restoreGeometry(frame);
    for (const RememberedPart& part : RememberedParts(this)) {
        const QByteArray state = settings.value(part.key).toByteArray();
        if (!state.isEmpty())
            part.restore(state);
    }
}

void MainWindow::SaveLayout() {
    if (!m_remembersLayout)
        return;
    QSettings settings = LayoutSettings();
    settings.setValue(GeometryKey(), saveGeometry());
    for (const RememberedPart& part : RememberedParts(this))
        settings.setValue(part.key, part.save());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    SaveLayout();
    BeginClosing();
    event->accept();
    emit closed();
}

}  // namespace dp::app
