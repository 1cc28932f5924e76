/*
 * Builds and runs the analysis page: a heat-coloured slot grid with its legend, a side panel of
 * recommended delisting slots with a pick count and a count-once option, and a selectable basis
 * line. Open refuses until the runner has finished; Build then takes the analysis rows, their
 * origins and the build time once. Recompute reruns SellerAnalysis over those stored rows whenever
 * the options, the activity profile or the seller's own items change. ShowAnalysis pushes the
 * result into the grid, the list and the concentration label, and emits rebuilt. Opening a cell,
 * Export and Picture all read the last m_analysis.
 */
#include "app/AnalysisPage.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <map>

#include "analysis/AnalysisBasis.h"
#include "analysis/HeatScale.h"
#include "analysis/SlotGrid.h"
#include "analysis/TimeText.h"
#include "app/BackgroundFileWork.h"
#include "app/CellItemsDialog.h"
#include "app/Dialogs.h"
#include "app/HeatLegend.h"
#include "app/ProfileDialog.h"
#include "app/QtPath.h"
#include "app/QtText.h"
#include "app/SettingsFile.h"
#include "app/SlotGridView.h"
#include "app/UiFont.h"
#include "listops/CsvExport.h"
#include "listops/GridExport.h"
#include "listops/GridXlsx.h"
#include "ownitems/SellerAnalysis.h"
#include "run/AnalysisSettings.h"
#include "store/UserFolders.h"
#include "text/MessageBox.h"
#include "text/Number.h"

namespace dp::app {

namespace {

// The panel's width at the opening page size; FitPanel only widens it from here, never below.
constexpr int kPanelWidth = 200;

// The places "要安排的宝贝数" offers at least.
constexpr int kPicksOffered = 200;

}  // namespace

// Reads the kept analysis settings once: the profile is copied here and the pick count below,
// while the count-once box always starts checked.
AnalysisPage::AnalysisPage(ItemTable& table, PressRunner& runner, std::shared_ptr<Dialogs> dialogs,
                           QWidget* parent)
    : QWidget(parent), m_table(table), m_runner(runner), m_dialogs(std::move(dialogs)) {
    setObjectName(QStringLiteral("page2"));
    // The analysis' settings as the batch command and the watch read them.
    const AnalysisSettings kept = ReadAnalysisSettings(SettingsFileIn(DefaultConfigDir()));
    m_profile = kept.profile;

    m_grid = new SlotGridView(this);
    m_grid->setObjectName(U("超级列表框2"));
    m_grid->setAccessibleName(U("上下架时间分析表"));
    m_grid->setAccessibleDescription(U("超级列表框2"));
    m_legend = new HeatLegend(this);

    auto* panel = new QWidget(this);
    m_panel = panel;
    panel->setObjectName(QStringLiteral("推荐面板"));
    panel->setFixedWidth(kPanelWidth);
    auto* side = new QVBoxLayout(panel);
    // The heading keeps a little air above it.
    side->setContentsMargins(0, 6, 0, 0);
    auto* heading = new QLabel(U("推荐下架时段"), panel);
    QFont headingFont = UiFont(14);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    side->addWidget(heading);

    auto* countRow = new QHBoxLayout;
    auto* countLabel = new QLabel(U("要安排的宝贝数："), panel);
    m_picks = new QSpinBox(panel);
    m_picks->setObjectName(U("推荐个数"));
    m_picks->setAccessibleName(U("推荐个数"));
    m_picks->setRange(1, kPicksOffered);
    // Set before valueChanged is connected, so restoring the kept value neither writes settings
    // back nor recomputes; a kept count above 200 is cut to the spin box's starting maximum.
    m_picks->setValue(std::min(kept.picks, kPicksOffered));
    countLabel->setBuddy(m_picks);
    countRow->addWidget(countLabel);
    countRow->addWidget(m_picks);
    countRow->addStretch();
    side->addLayout(countRow);

    m_countOnce = new QCheckBox(U("同一商品只计一次"), panel);
    m_countOnce->setObjectName(U("同一商品只计一次"));
    m_countOnce->setChecked(true);
    side->addWidget(m_countOnce);

    m_list = new QListWidget(panel);
    m_list->setObjectName(U("推荐列表"));
    m_list->setAccessibleName(U("推荐下架时段"));
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setFont(UiFont(12));
    m_concentration = new QLabel(panel);
    m_concentration->setObjectName(U("集中度"));
    m_concentration->setWordWrap(true);
    m_concentration->setFont(UiFont(12));
    m_concentration->setTextFormat(Qt::PlainText);
    m_concentration->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Stretch factor 1 gives the list the panel's spare height; the concentration label below it
    // sizes itself through SetConcentration.
    side->addWidget(m_list, 1);
    side->addWidget(m_concentration);

    auto* buttons = new QHBoxLayout;
    m_profileButton = new QPushButton(U("买家活跃度…"), panel);
    m_profileButton->setObjectName(U("按钮活跃度"));
    m_export = new QPushButton(U("导出分析"), panel);
    m_export->setObjectName(U("按钮导出分析"));
    for (QPushButton* b : {m_profileButton, m_export})
        b->setAutoDefault(false);
    buttons->addWidget(m_profileButton);
    buttons->addWidget(m_export);
    side->addLayout(buttons);

    m_basis = new QLabel(this);
    m_basis->setObjectName(U("分析依据"));
    m_basis->setTextFormat(Qt::PlainText);
    m_basis->setWordWrap(true);
    m_basis->setFont(UiFont(12));
    m_basis->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until ShowBasis has non-empty text, which happens only after a build.
    m_basis->hide();

    // The tab strip lies over the page's top (the pages cover the whole tab
    // control), so the content starts below it, where the grid always stood.
    // The tab control stands 7 pixels left of the window's edge: the left
    // margin brings the grid's frame and the basis line's first character
    // into the window.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 22, 5, 2);
    layout->setSpacing(4);
    auto* gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(2);
    gridColumn->addWidget(m_grid, 1);
    gridColumn->addWidget(m_basis);
    layout->addLayout(gridColumn, 1);
    layout->addWidget(m_legend);
    layout->addWidget(panel);

    m_fileDialog = new FileDialogSettings(this);
    m_fileWork = new BackgroundFileWork(this);
    connect(m_fileWork, &BackgroundFileWork::told, this, &AnalysisPage::told);
    // A failed file job is reported in a message box; success goes out through the page's told
    // signal.
    connect(m_fileWork, &BackgroundFileWork::failed, this, [this](const QString& text) {
        m_dialogs->Message({text, U("信息："), 0});
    });
    m_fileDialog->setObjectName(U("通用对话框2"));
    // The chosen name's extension decides the format in Export: .png draws a picture, a path
    // IsXlsxPath accepts writes a workbook, and anything else writes CSV.
    m_fileDialog->filter = U("EXCEL文件（*.csv）;;EXCEL工作簿（*.xlsx）;;PNG图片（*.png）");
    m_fileDialog->defaultSuffix = QStringLiteral("csv");

    connect(m_grid, &SlotGridView::cellOpened, this, &AnalysisPage::OpenCell);
    // The new count is saved even before a build, when Recompute returns without doing anything.
    connect(m_picks, &QSpinBox::valueChanged, this, [this](int picks) {
        // Kept for the next start, the batch command and the watch.
        OpenSettings().setValue(QStringLiteral("analysis/picks"), picks);
        Recompute();
    });
    connect(m_countOnce, &QCheckBox::toggled, this, [this] { Recompute(); });
    connect(m_profileButton, &QPushButton::clicked, this, &AnalysisPage::EditProfile);
    connect(m_export, &QPushButton::clicked, this, &AnalysisPage::Export);
    // List rows line up with m_analysis.picks by index, and the bounds check skips the -1 of a
    // cleared list. The grid row is hour + 1 because row 0 is the date row.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(m_analysis.picks.size())) {
            const Recommendation& pick = m_analysis.picks[row];
            m_grid->setCurrentCell(pick.hour + 1, pick.column);
        }
    });

    // An analysis of an empty input at the current time gives the column headers real days before
    // any data is built.
    m_analysis = AnalyseSlots({}, Now());
    ShowColumnDays();
    SetConcentration(U("数据采集完毕后，打开本页即生成推荐。"));
}

// Each column gets a header from ColumnHeader and a weekday plus month-day line, both taken from
// m_analysis, so they follow the last build's day.
void AnalysisPage::ShowColumnDays() {
    QStringList headers;
    QStringList days;
    for (int j = 1; j <= kGridDays; ++j) {
        headers << FromUtf8(ColumnHeader(m_analysis, j));
        days << FromUtf8(ColumnWeekday(m_analysis, j) + " " + ColumnMonthDay(m_analysis, j));
    }
    m_grid->SetColumnDays(headers, days);
}

void AnalysisPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPanel();
}

// Grows the panel by 3/10 of the width past the opening size, clamped to 200..470: a page 1071
// wide gives 200 + 200 × 3 / 10 = 260, and one 2371 wide gives 650, held at 470. Setting the
// concentration text again recomputes its height for the new width; the early return skips that
// when the width is unchanged.
void AnalysisPage::FitPanel() {
    // The page's width at the opening size; a wider window gives the
    // reasons room, up to about two lines each on a full-HD screen.
    constexpr int kOpeningPageWidth = 871;
    constexpr int kWidestPanel = 470;
    const int panelWidth =
        std::clamp(kPanelWidth + (width() - kOpeningPageWidth) * 3 / 10, kPanelWidth, kWidestPanel);
    if (m_panel->width() == panelWidth)
        return;
    m_panel->setFixedWidth(panelWidth);
    SetConcentration(m_concentration->text());
}

void AnalysisPage::Open() {
    // Refused until the runner's work has finished (标签1 reads "已结束").
    if (!m_runner.Finished()) {
        m_dialogs->Message({U("太心急啦！数据还没采集完毕！"), U("信息："), kMessageOk});
        return;
    }
    Build();
}

// Order matters: ReadOrigins pairs origins with m_rows, so the rows come first, and m_built must
// be true before Recompute, or it returns at once. m_builtAt stays fixed until the next Build, so
// later recomputes keep the same day columns.
void AnalysisPage::Build() {
    m_rows = AnalysisRowsOf(m_table);
    ReadOrigins();
    m_builtAt = Now();
    m_today = DatePart(m_builtAt);
    m_built = true;
    Recompute();
}

// Maps every table row's origin by id, then lists one origin per analysis row in m_rows order, so
// m_origins[i] belongs to m_rows[i]; a row gone from the table gets a default RowOrigin. With
// duplicate ids, emplace keeps the first.
void AnalysisPage::ReadOrigins() {
    std::map<RowId, RowOrigin> byId;
    m_table.ReadRows(
        [&byId](RowId id, const ItemRow&, const RowOrigin& origin) { byId.emplace(id, origin); });
    m_origins.clear();
    m_origins.reserve(m_rows.size());
    for (const AnalysisRow& row : m_rows) {
        const auto it = byId.find(row.id);
        m_origins.push_back(it == byId.end() ? RowOrigin{} : it->second);
    }
}

// Press 0 is ignored, and noting the same press again replaces its time. The map feeds the basis
// line.
void AnalysisPage::NotePressTime(uint64_t press, DateTime collected) {
    if (press != 0)
        m_pressTimes[press] = collected;
}

// Empty before the first build, which hides the basis label and leaves the picture without a
// basis.
std::string AnalysisPage::BasisText() const {
    if (!m_built)
        return {};
    return AnalysisBasisLine(m_analysis, m_origins, m_pressTimes);
}

void AnalysisPage::ShowBasis() {
    const QString text = FromUtf8(BasisText());
    m_basis->setText(text);
    m_basis->setAccessibleName(text);
    m_basis->setVisible(!text.isEmpty());
}

AnalysisOptions AnalysisPage::Options() const {
    AnalysisOptions options;
    options.countOnce = m_countOnce->isChecked();
    options.picks = m_picks->value();
    options.profile = m_profile;
    return options;
}

// The spin box's maximum becomes the number of own items, but never below 200 nor above kMaxPicks:
// 50 items keep 200, and 300 items allow 300 if kMaxPicks permits.
void AnalysisPage::SetOwnItems(std::vector<OwnItem> items) {
    m_ownItems = std::move(items);
    // One place for each of the seller's items, however many they list.
    m_picks->setMaximum(std::clamp(static_cast<int>(m_ownItems.size()), kPicksOffered, kMaxPicks));
    Recompute();
}

// Does nothing until Build has run. It analyses the stored rows at m_builtAt with the current
// options and own items, then redraws and emits rebuilt, so listeners see the new m_analysis.
void AnalysisPage::Recompute() {
    if (!m_built)
        return;
    m_analysis = SellerAnalysis(m_rows, m_builtAt, Options(), m_ownItems);
    ShowAnalysis();
    ShowBasis();
    emit rebuilt();
}

void AnalysisPage::ShowAnalysis() {
    const SlotAnalysis& a = m_analysis;
    // Titles come from the table by row identity: only the few the tooltips
    // name are read.
    const ItemTable& table = m_table;
    const auto titleOf = [&table](RowId id) { return table.CellById(id, kColTitle); };
    // Updates are held off while the grid's cells are rewritten and turned on again afterwards, so
    // the view is not repainted cell by cell.
    m_grid->setUpdatesEnabled(false);
    for (int j = 1; j <= kGridDays; ++j) {
        m_grid->item(0, j)->setText(FromUtf8(ColumnWeekday(a, j) + "/" + ColumnMonthDay(a, j)));
        for (int h = 0; h < kGridHours; ++h) {
            const SlotCell& cell = a.cells[j - 1][h];
            QTableWidgetItem* item = m_grid->item(h + 1, j);
            // Cells with counted data take a heat colour from their sum against the largest sum,
            // and the others take the empty colour. The text colour is chosen from the background
            // so the sum stays readable.
            const Rgb background =
                cell.counted ? HeatColour(HeatPosition(cell.sum, a.maxSum)) : EmptyCellColour();
            // A positive rank marks a recommended slot; the rank > 0 checks below treat anything
            // else as not recommended.
            const int rank = PickRank(a, j, h);
            item->setText(FromUtf8(SumText(cell)));
            item->setBackground(ToQColor(background));
            item->setForeground(ToQColor(TextColourOn(background)));
            item->setData(kCountRole, cell.count);
            item->setData(kPickRole, rank);
            const int own = a.ownCount[j - 1][h];
            item->setData(kOwnRole, own);
            QString tip = FromUtf8(CellToolTip(a, m_rows, j, h, titleOf));
            // The tooltip names the seller's own items whose delisting weekday and hour fall in
            // this cell: the weekday maps to a column through m_today, and a dayOfWeek of 0 skips
            // the item.
            if (own > 0) {
                tip += U("\n我的宝贝%1件：").arg(own);
                for (const OwnItem& mine : m_ownItems) {
                    const WeekSlot slot = WeekSlotOf(TextToDateTime(mine.delistText));
                    if (slot.dayOfWeek != 0 && slot.hour == h &&
                        ColumnOfWeekday(m_today, slot.dayOfWeek) == j)
                        tip += U("\n") + FromUtf8(mine.itemId + "  " + mine.title);
                }
            }
            item->setToolTip(tip);
            QString description = U("%1件").arg(cell.count);
            if (rank > 0)
                description += U("，推荐第%1").arg(rank);
            if (own > 0)
                description += U("，我的宝贝%1件").arg(own);
            item->setData(Qt::AccessibleDescriptionRole, description);
            // Heard with its day and hour: "星期一 21时：5件，3710，我的宝贝1件".
            QString spoken =
                FromUtf8(ColumnWeekday(a, j)) + U(" %1时：%2件").arg(h).arg(cell.count);
            if (cell.counted)
                spoken += U("，") + FromUtf8(SumText(cell));
            if (rank > 0)
                spoken += U("，推荐第%1").arg(rank);
            if (own > 0)
                spoken += U("，我的宝贝%1件").arg(own);
            item->setData(Qt::AccessibleTextRole, spoken);
        }
    }
    m_grid->setUpdatesEnabled(true);
    ShowColumnDays();
    m_legend->SetMaximum(a.maxSum);

    m_list->clear();
    // With nothing counted, a single enabled but unselectable line explains why; recommendations
    // follow, numbered from 1.
    if (a.countedItems == 0) {
        auto* line = new QListWidgetItem(FromUtf8(NothingToRecommendText()), m_list);
        line->setFlags(Qt::ItemIsEnabled);
    }
    for (size_t i = 0; i < a.picks.size(); ++i) {
        new QListWidgetItem(
            QStringLiteral("%1. ").arg(i + 1) +
                FromUtf8(RecommendationText(a, a.picks[i]) + OwnItemsNote(a, a.picks[i])),
            m_list);
    }
    SetConcentration(FromUtf8(ConcentrationText(a)));
}

// The minimum height is the wrapped height at the panel's width plus one spare line of spacing.
void AnalysisPage::SetConcentration(const QString& text) {
    m_concentration->setText(text);
    // The panel's layout does not ask a wrapped label for its height.
    m_concentration->setMinimumHeight(m_concentration->heightForWidth(m_panel->width()) +
                                      m_concentration->fontMetrics().lineSpacing());
}

QString AnalysisPage::CellCaption(int column, int hour) const {
    return FromUtf8(ColumnWeekday(m_analysis, column) + " " + ColumnMonthDay(m_analysis, column) +
                    " " + HourLabel(hour)) +
           U("时");
}

// Ignores requests before a build or outside the day and hour range. Own rows follow the cell's
// counted rows, and the dialog is told how many of them close the list.
void AnalysisPage::OpenCell(int column, int hour) {
    if (!m_built || column < 1 || column > kGridDays || hour < 0 || hour >= kGridHours)
        return;
    const SlotCell& cell = m_analysis.cells[column - 1][hour];
    std::vector<int> indexes = cell.rows;
    indexes.insert(indexes.end(), cell.ownRows.begin(), cell.ownRows.end());
    std::vector<RowId> ids;
    ids.reserve(indexes.size());
    for (int i : indexes)
        ids.push_back(m_rows[i].id);
    // found is read index for index with ids, so found[k] answers ids[k].
    std::vector<std::optional<ItemRow>> found = m_table.RowsById(ids);
    std::vector<ItemRow> rows(indexes.size());
    for (size_t k = 0; k < indexes.size(); ++k) {
        if (found[k]) {
            rows[k] = std::move(*found[k]);
        } else {
            // The row was cleared away since the build: what the grid counted.
            const AnalysisRow& counted = m_rows[indexes[k]];
            // Only the count and the delisting time are filled, the time as date and time in style
            // 1.
            rows[k][kColCount] = NumberToText(counted.payments);
            rows[k][kColDelist] = TimeText(counted.delisting, 1, 0);
        }
    }
    auto* dialog =
        new CellItemsDialog(CellCaption(column, hour), rows, m_dialogs, this, cell.ownRows.size());
    dialog->show();
}

// The dialog deletes itself on close. On accept, a profile left at its defaults clears the stored
// one rather than saving it, and the analysis is recomputed with the new profile.
void AnalysisPage::EditProfile() {
    auto* dialog = new ProfileDialog(m_profile, m_dialogs, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_profile = dialog->Profile();
        QSettings settings = OpenSettings();
        if (dialog->IsDefault())
            ResetActivityProfile(settings);
        else
            SaveActivityProfile(settings, m_profile);
        Recompute();
    });
    dialog->open();
}

// Refused before a build and while another file job runs; a cancelled save dialog returns quietly.
void AnalysisPage::Export() {
    if (!m_built) {
        m_dialogs->Message({U("还没有分析结果：请在数据采集完毕后打开本页。"), U("信息："), 0});
        return;
    }
    if (m_fileWork->Busy()) {
        m_dialogs->Message({U("正在读写另一个文件，请等它完成再导出。"), U("信息："), 0});
        return;
    }
    const std::optional<QString> path = m_fileDialog->AskSavePath(*m_dialogs, this);
    if (!path)
        return;
    const std::filesystem::path file = ToPath(*path);
    const QString name = QFileInfo(*path).fileName();
    if (path->endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        // Drawn here, encoded in memory and written as every file is
        // written on the job's thread.
        m_fileWork->Export(
            *path,
            [picture = Picture(), file] {
                // An encoding failure returns a failed result with its own message instead of
                // writing an empty file.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                if (!picture.save(&buffer, "PNG"))
                    return ExportResult{false, ToUtf8(U("图片无法编码"))};
                return WriteWholeFile(file, png.toStdString());
            },
            U("已导出分析图片到 %1").arg(name));
        return;
    }
    // The analysis and the basis text are copied into the job at the click, so later recomputes do
    // not change what is written.
    m_fileWork->Export(
        *path,
        [analysis = m_analysis, file, basis = BasisText()] {
            return IsXlsxPath(file) ? ExportGridXlsx(analysis, file, basis)
                                    : ExportGridCsv(analysis, file, basis);
        },
        U("已导出分析（%1 个时段和依据）到 %2").arg(kGridDays * kGridHours).arg(name));
}

// Lays the page out at fixed sizes: a 60-pixel label column, 130-pixel day columns and 26-pixel
// rows, with two header rows above the hours. Heights are measured before the image is made, with
// the same metrics and word wrapping used to draw, so the picture fits its text.
QImage AnalysisPage::Picture() const {
    const SlotAnalysis& a = m_analysis;
    constexpr int kLabelWidth = 60;
    constexpr int kDayWidth = 130;
    constexpr int kRowHeight = 26;
    constexpr int kMargin = 16;
    const QFont font = UiFont(14);
    const QFont small = UiFont(11);
    const QFont header = SlotGridView::HeaderFont(14);
    const QFont dateFont = SlotGridView::DateRowFont(14);
    QFont titleFont = UiFont(18);
    titleFont.setBold(true);
    // The legend is at least 80 pixels wide, and wider when its largest label needs it.
    const int legendWidth = std::max(80, HeatLegend::NeededWidth(a.maxSum, small));
    const int gridWidth = kLabelWidth + kGridDays * kDayWidth;
    // With 24 hours the grid is (2 + 24) × 26 = 676 pixels high.
    const int gridHeight = (2 + kGridHours) * kRowHeight;
    const int width = 2 * kMargin + gridWidth + 10 + legendWidth;
    const QFontMetrics metrics(font);
    const int textWidth = width - 2 * kMargin;
    const auto wrappedHeight = [&metrics, textWidth](const QString& text) {
        return metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text).height();
    };

    // Title and basis above the grid, so the picture names its data.
    const QString title = U("上下架时间分析");
    const QString basis = FromUtf8(BasisText());
    const int titleHeight = QFontMetrics(titleFont).height();
    const int basisHeight = basis.isEmpty() ? 0 : wrappedHeight(basis);
    // The grid's top is the margin, the title, a 4-pixel gap, the wrapped basis if any, and 10
    // pixels more.
    const int gridTop = kMargin + titleHeight + 4 + basisHeight + 10;

    QStringList lines;
    if (a.countedItems == 0)
        lines << FromUtf8(NothingToRecommendText());
    for (size_t i = 0; i < a.picks.size(); ++i)
        lines << QStringLiteral("%1. ").arg(i + 1) +
                     FromUtf8(RecommendationText(a, a.picks[i]) + OwnItemsNote(a, a.picks[i]));
    lines << FromUtf8(ConcentrationText(a));
    int textHeight = metrics.height() + 6;
    for (const QString& line : lines)
        textHeight += wrappedHeight(line) + 4;
    const int height = gridTop + gridHeight + 16 + textHeight + kMargin;

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    p.setFont(titleFont);
    p.drawText(QRect(kMargin, kMargin, textWidth, titleHeight), Qt::AlignLeft, title);
    if (!basis.isEmpty()) {
        p.setFont(font);
        p.drawText(QRect(kMargin, kMargin + titleHeight + 4, textWidth, basisHeight),
                   Qt::TextWordWrap, basis);
    }
    // Column 0 is the label column at the left margin; day column c starts at 60 + (c − 1) × 130,
    // so column 3 starts 320 pixels in. Row 0 holds the weekday headers, row 1 the dates, and rows
    // from 2 the hours.
    auto cellRect = [&](int row, int column) {
        const int x = kMargin + (column == 0 ? 0 : kLabelWidth + (column - 1) * kDayWidth);
        return QRect(x, gridTop + row * kRowHeight, column == 0 ? kLabelWidth : kDayWidth,
                     kRowHeight);
    };
    // The weekday headers small and grey, the dates bold, as on screen.
    for (int c = 0; c <= kGridDays; ++c) {
        const QRect r = cellRect(0, c);
        p.fillRect(r, QColor(0xe8, 0xe8, 0xe8));
        p.setFont(c == 0 ? font : header);
        p.setPen(c == 0 ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
        p.drawText(r, Qt::AlignCenter,
                   FromUtf8(c == 0 ? SlotGridHeaders()[0] : ColumnHeader(a, c)));
        p.setFont(c == 0 ? font : dateFont);
        p.setPen(Qt::black);
        p.drawText(cellRect(1, c), Qt::AlignCenter,
                   c == 0 ? FromUtf8(SlotGridPreset()[0][0])
                          : FromUtf8(ColumnWeekday(a, c) + "/" + ColumnMonthDay(a, c)));
    }
    for (int h = 0; h < kGridHours; ++h) {
        p.setPen(Qt::black);
        p.setFont(font);
        p.drawText(cellRect(h + 2, 0), Qt::AlignCenter, FromUtf8(HourLabel(h)));
        for (int j = 1; j <= kGridDays; ++j) {
            const SlotCell& cell = a.cells[j - 1][h];
            const QRect r = cellRect(h + 2, j);
            const Rgb background =
                cell.counted ? HeatColour(HeatPosition(cell.sum, a.maxSum)) : EmptyCellColour();
            p.fillRect(r, ToQColor(background));
            p.setPen(ToQColor(TextColourOn(background)));
            p.setFont(font);
            // The sum is right-aligned 30 pixels short of the edge, leaving the bottom-right
            // corner to the small item count.
            p.drawText(r.adjusted(0, 0, -30, 0), Qt::AlignRight | Qt::AlignVCenter,
                       FromUtf8(SumText(cell)));
            if (cell.count > 0) {
                p.setFont(small);
                p.drawText(r.adjusted(0, 0, -4, -2), Qt::AlignRight | Qt::AlignBottom,
                           U("%1件").arg(cell.count));
            }
            const int rank = PickRank(a, j, h);
            // A recommended cell gets a thick black frame with a thin white one inside, and a
            // black badge with its rank at the top left.
            if (rank > 0) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Qt::black, 3));
                p.drawRect(r.adjusted(1, 1, -2, -2));
                p.setPen(QPen(Qt::white, 1));
                p.drawRect(r.adjusted(3, 3, -4, -4));
                p.setFont(small);
                const QRect badge(r.left() + 2, r.top() + 2, 18, QFontMetrics(small).height());
                p.fillRect(badge, Qt::black);
                p.setPen(Qt::white);
                p.drawText(badge, Qt::AlignCenter, QString::number(rank));
            }
        }
    }
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    // Only horizontal rules are drawn, one per row boundary: kGridHours + 3 lines from the
    // header's top to the grid's bottom.
    for (int row = 0; row <= kGridHours + 2; ++row)
        p.drawLine(kMargin, gridTop + row * kRowHeight, kMargin + gridWidth,
                   gridTop + row * kRowHeight);
    HeatLegend::Paint(p, QRect(kMargin + gridWidth + 10, gridTop, legendWidth, gridHeight),
                      a.maxSum, small);

    int y = gridTop + gridHeight + 16;
    QFont headingFont = font;
    headingFont.setBold(true);
    p.setFont(headingFont);
    p.setPen(Qt::black);
    p.drawText(QRect(kMargin, y, textWidth, metrics.height()), Qt::AlignLeft, U("推荐下架时段"));
    y += metrics.height() + 6;
    p.setFont(font);
    // Each line is measured again at its own y, so its box matches the height counted for the
    // image.
    for (const QString& line : lines) {
        const QRect box =
            metrics.boundingRect(QRect(kMargin, y, textWidth, 10000), Qt::TextWordWrap, line);
        p.drawText(QRect(kMargin, y, textWidth, box.height()), Qt::TextWordWrap, line);
        y += box.height() + 4;
    }
    return image;
}

}  // namespace dp::app
