/*
 * Lays out and paints the slot grid. SlotGridView fills a fixed 25 by 8 table from preset texts,
 * and SlotGridDelegate paints each sum cell from its background, foreground, count, own and pick
 * roles. A second view over the same model and selection model shows row 0 only and is placed over
 * the top of the viewport after every section resize, grid resize and sideways scroll. On each
 * resize ShareTheRoom picks one row height and the largest font, 16 down to 11 pixels, at which
 * the dates fit. Double-click and Enter on a sum cell both emit cellOpened with the hour as the
 * row minus one.
 */
#include "app/SlotGridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "analysis/SlotGrid.h"
#include "app/QtText.h"
#include "app/UiFont.h"

namespace dp::app {

namespace {

constexpr int kLargestFontPixels = 16;
constexpr int kSmallestFontPixels = 11;
// Rows never shrink below this; when 25 such rows exceed the room, the grid scrolls.
constexpr int kSmallestRowHeight = 20;
// Width used until the first resize measures the labels.
constexpr int kLabelColumnWidth = 55;

}  // namespace

// Keeps the whole text when it has no slash or fits with the margins; otherwise drops everything
// up to and including the first slash.
QString FittedDateText(const QString& text, const QFontMetrics& metrics, int width) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0 || metrics.horizontalAdvance(text) + kCellTextMargins <= width)
        return text;
    return text.mid(slash + 1);
}

int LabelColumnWidth(const QStringList& labels, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // One pixel more for the grid line.
    return widest + kCellTextMargins + 1;
}

void SlotGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the date row's day cells are shortened; labels and sum cells keep their text.
    if (index.row() == 0 && index.column() > 0)
        option->text = FittedDateText(option->text, option->fontMetrics, option->rect.width());
}

void SlotGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The date row and label column go to the standard delegate, which calls initStyleOption above
    // and so gets the fitted date.
    if (index.row() == 0 || index.column() == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    const QRect r = option.rect;
    const QVariant background = index.data(Qt::BackgroundRole);
    // Without a background brush nothing is filled; without a foreground one the palette's text
    // colour is used.
    if (background.canConvert<QBrush>())
        painter->fillRect(r, background.value<QBrush>());
    QColor ink = option.palette.color(QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>())
        ink = foreground.value<QBrush>().color();

    // The count sits small at the right; the sum keeps the middle.
    const int count = index.data(kCountRole).toInt();
    QFont small = option.font;
    // Three quarters of the cell font, never under 9 pixels: 16 gives 12, while 11 gives 8, raised
    // to 9.
    small.setPixelSize(std::max(9, option.font.pixelSize() * 3 / 4));
    const QString countText = count > 0 ? QStringLiteral("%1").arg(count) + U("件") : QString();
    // The count's width plus 4 is taken off the right of the sum's rectangle, so the centred sum
    // moves left instead of running into the count.
    const int countWidth = count > 0 ? QFontMetrics(small).horizontalAdvance(countText) + 4 : 0;
    painter->setPen(ink);
    painter->setFont(option.font);
    const QRect sumRect = r.adjusted(2, 0, -countWidth, 0);
    painter->drawText(sumRect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    if (count > 0) {
        painter->setFont(small);
        painter->drawText(r.adjusted(0, 0, -3, -1), Qt::AlignRight | Qt::AlignBottom, countText);
    }

    // The seller's own items: a small "我N" at the bottom left.
    if (const int own = index.data(kOwnRole).toInt(); own > 0) {
        QFont mark = small;
        mark.setBold(true);
        painter->setFont(mark);
        painter->setPen(ink);
        painter->drawText(r.adjusted(3, 0, 0, -1), Qt::AlignLeft | Qt::AlignBottom,
                          U("我%1").arg(own));
    }

    // A rank above zero gets a thick black frame with a thin white one inside and a black badge at
    // the top left with the rank in white.
    const int rank = index.data(kPickRole).toInt();
    if (rank > 0) {
        // Black and white together stand out on every colour of the scale.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::black, 3));
        painter->drawRect(r.adjusted(1, 1, -2, -2));
        painter->setPen(QPen(Qt::white, 1));
        painter->drawRect(r.adjusted(3, 3, -4, -4));
        QFont badgeFont = small;
        badgeFont.setBold(true);
        painter->setFont(badgeFont);
        const QString badge = QString::number(rank);
        const int side = QFontMetrics(badgeFont).height();
        const QRect badgeRect(r.left() + 1, r.top() + 1,
                              QFontMetrics(badgeFont).horizontalAdvance(badge) + 4, side);
        painter->fillRect(badgeRect, Qt::black);
        painter->setPen(Qt::white);
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
    }
    // The delegate fills no highlight for sum cells, so a dashed frame inside the pick frames
    // marks the selection.
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(ink, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(4, 4, -5, -5));
    }
    painter->restore();
}

// Every header item and cell item is created before StyleDayLabels, which dereferences them.
SlotGridView::SlotGridView(QWidget* parent) : QTableWidget(kRows, kColumns, parent) {
    setFont(UiFont(kLargestFontPixels));
    // The header is part of the list control and shares its font; Qt would
    // otherwise give it the application's smaller one.
    horizontalHeader()->setFont(UiFont(kLargestFontPixels));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new SlotGridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setMinimumSectionSize(kSmallestRowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(20);
    for (int c = 0; c < kColumns; ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem(FromUtf8(SlotGridHeaders()[c])));
        setColumnWidth(c, c == 0 ? kLabelColumnWidth : 115);
    }
    const SlotGridCells preset = SlotGridPreset();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            auto* cell = new QTableWidgetItem(FromUtf8(preset[r][c]));
            if (c > 0)
                cell->setTextAlignment(Qt::AlignCenter);
            setItem(r, c, cell);
        }
    }
    StyleDayLabels(kLargestFontPixels);

    // The date row stays in view: a second view of the same model showing row
    // 0 only lies over the top of this one.
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("时间段"));
    m_frozen->setModel(model());
    // Sharing the selection model keeps a date cell selected in both views at once.
    m_frozen->setSelectionModel(selectionModel());
    // The same delegate, so the overlay's dates are shortened the same way.
    m_frozen->setItemDelegate(itemDelegate());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->hide();
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setAccessibleName(U("时间段"));
    // Only the date row is left, at the height PlaceFrozenRow gives the overlay.
    for (int r = 1; r < kRows; ++r)
        m_frozen->setRowHidden(r, true);
    viewport()->stackUnder(m_frozen);
    // Widths are copied on every change, else the overlay's dates would drift from the columns
    // beneath them.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                m_frozen->setColumnWidth(section, size);
                PlaceFrozenRow();
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int, int, int) { PlaceFrozenRow(); });
    // Mirrored one way only; the overlay's own scroll bars are switched off.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_frozen->horizontalScrollBar(),
            &QScrollBar::setValue);
    // Row 0 and column 0 are labels, so only sum cells open; row 1 is hour 0.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (row > 0 && column > 0)
            emit cellOpened(column, row - 1);
    });
    // Copied once here, since the widths set above were set before the resize signal was
    // connected.
    for (int c = 0; c < kColumns; ++c)
        m_frozen->setColumnWidth(c, columnWidth(c));
    PlaceFrozenRow();
}

QFont SlotGridView::HeaderFont(int pixels) {
    // Three pixels under the cell font, at least 9: 16 gives 13, 11 gives 9.
    return UiFont(std::max(9, pixels - 3));
}

QFont SlotGridView::DateRowFont(int pixels) {
    QFont font = UiFont(pixels);
    font.setBold(true);
    return font;
}

// Column 0's header and labels keep the plain font.
void SlotGridView::StyleDayLabels(int pixels) {
    const QBrush muted(QColor(0x80, 0x80, 0x80));
    for (int c = 1; c < kColumns; ++c) {
        QTableWidgetItem* header = horizontalHeaderItem(c);
        header->setFont(HeaderFont(pixels));
        header->setForeground(muted);
        item(0, c)->setFont(DateRowFont(pixels));
    }
}

void SlotGridView::SetColumnDays(const QStringList& headers, const QStringList& days) {
    // Stops at the shorter list, leaving later preset headers as they were; index c - 1 skips the
    // label column.
    for (int c = 1; c < kColumns && c - 1 < days.size() && c - 1 < headers.size(); ++c) {
        QTableWidgetItem* header = horizontalHeaderItem(c);
        header->setText(headers[c - 1]);
        const QString text = U("本列：") + days[c - 1];
        header->setToolTip(text);
        header->setData(Qt::AccessibleDescriptionRole, text);
    }
}

bool SlotGridView::AllRowsFit() const {
    int total = 0;
    for (int r = 0; r < kRows; ++r)
        total += rowHeight(r);
    return total <= viewport()->height();
}

void SlotGridView::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // Sharing the room comes first because it changes row 0's height, which PlaceFrozenRow reads.
    ShareTheRoom();
    PlaceFrozenRow();
}

void SlotGridView::ShareTheRoom() {
    // Room inside the frame, below the header; scroll bars are counted as
    // taken only when the grid cannot fit anyway.
    const int frame = 2 * frameWidth();
    const int headerHeight = horizontalHeader()->height();
    const int roomWidth = width() - frame;
    const int roomHeight = height() - frame - headerHeight;
    // One height for all 25 rows: 520 pixels of room gives 20, while 400 gives 16, raised to 20,
    // so the grid scrolls.
    const int rowHeight = std::max(kSmallestRowHeight, roomHeight / kRows);
    const bool scrollsDown = rowHeight * kRows > roomHeight;
    // The scroll bar's width is reserved only when the rows are sure to overflow.
    const int width = roomWidth - (scrollsDown ? verticalScrollBar()->sizeHint().width() : 0);

    // The largest font up to 16 pixels with which the date text
    // fits its column and a line fits its row; the label column is as wide as
    // its texts need at that font.
    QStringList labels;
    for (int r = 0; r < kRows; ++r)
        labels << item(r, 0)->text();
    const QString corner = horizontalHeaderItem(0)->text();
    int pixels = kLargestFontPixels;
    int labelWidth = kLabelColumnWidth;
    int dayWidth = 0;
    // Steps down one pixel at a time; 11 pixels ends the loop whether or not the text fits, so it
    // always stops.
    for (;; --pixels) {
        const QFontMetrics metrics(UiFont(pixels));
        // The header's corner has the header's margins, a little wider.
        labelWidth =
            std::max(LabelColumnWidth(labels, metrics), metrics.horizontalAdvance(corner) + 8);
        // The day columns share what the label column leaves, never under 40 each: 800 pixels with
        // a 60-pixel label column gives 105 per day.
        dayWidth = std::max(40, (width - labelWidth) / (kColumns - 1));
        const int dateWidth =
            QFontMetrics(DateRowFont(pixels)).horizontalAdvance(U("星期三/12-16")) +
            kCellTextMargins;
        // A line needs its font height plus 4 pixels of row.
        if (pixels == kSmallestFontPixels ||
            (dateWidth <= dayWidth && metrics.height() + 4 <= rowHeight))
            break;
    }
    // Fonts are reset only when the size changes; the overlay gets the same font so its dates
    // measure alike.
    if (font().pixelSize() != pixels) {
        setFont(UiFont(pixels));
        horizontalHeader()->setFont(UiFont(pixels));
        m_frozen->setFont(UiFont(pixels));
        StyleDayLabels(pixels);
    }
    verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int r = 0; r < kRows; ++r)
        setRowHeight(r, rowHeight);
    // The overlay is a separate view, so its date row needs the height set too.
    m_frozen->setRowHeight(0, rowHeight);
    setColumnWidth(0, labelWidth);
    for (int c = 1; c < kColumns; ++c)
        setColumnWidth(c, dayWidth);
}

void SlotGridView::PlaceFrozenRow() {
    if (!m_frozen)
        return;
    // Just below the header and inside the frame, as wide as the viewport and as tall as row 0, so
    // it covers the viewport's top row.
    m_frozen->setGeometry(frameWidth(), frameWidth() + horizontalHeader()->height(),
                          viewport()->width(), rowHeight(0));
    m_frozen->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void SlotGridView::keyPressEvent(QKeyEvent* event) {
    // On the label column, on the date row or with no current cell, Enter goes to the table as
    // usual.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && current.row() > 0 && current.column() > 0) {
            emit cellOpened(current.column(), current.row() - 1);
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void SlotGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // With per-item scrolling the scroll value is the top row's index; a target landing at the top
    // under the overlay is scrolled back one row, so scrolling to row 5 leaves the value at 4.
    QTableWidget::scrollTo(index, hint);
    // The top row of the scrolled area lies under the date row.
    if (index.row() > 0 && verticalScrollBar()->value() == index.row())
        verticalScrollBar()->setValue(index.row() - 1);
}

}  // namespace dp::app
