#pragma once
// The slot grid as a heat map: the list control 超级列表框2 with its preset
// headers and labels, whose first row (the dates, "时间段") stays in view
// whatever is scrolled, and whose rows and columns share the room they get.
// Each sum cell shows its sum as its text and, small beside it, how many items
// delist in it; recommended cells are outlined with their rank.
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

class QFontMetrics;
class QTableView;

namespace dp::app {

// Item data roles of the sum cells.
enum SlotGridRole : int {
    kCountRole = Qt::UserRole + 1,  // int: items in the cell (0: none)
    kPickRole,                      // int: recommendation rank (0: none)
    kOwnRole,                       // int: the seller's own items delisting in the cell
};

// The date row's text in a column `width` pixels wide: "星期三/12-16" where
// it fits, else the date alone, since the header above names the day.
QString FittedDateText(const QString& text, const QFontMetrics& metrics, int width);

// The label column's width at a font: its widest text ("时间段", the hours
// "0-1" .. "23-24") whole, with the cell's margins and the grid line. Taken
// from the font, not fixed: with SimSun a digit is half a character wide,
// with WenQuanYi 0.6 of one, and "10-11" must not end in "…" in either.
int LabelColumnWidth(const QStringList& labels, const QFontMetrics& metrics);

class SlotGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class SlotGridView final : public QTableWidget {
    Q_OBJECT
  public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 8;

    explicit SlotGridView(QWidget* parent = nullptr);

    // Rows 0 .. 24 all fit without scrolling at the current size.
    bool AllRowsFit() const;

    // Names the real day of columns 1..7: the header's text ("周日") and, with
    // its date ("星期日 12-13"), its tooltip and accessible description.
    void SetColumnDays(const QStringList& headers, const QStringList& days);
    // The short headers are muted and the date row is bold, so the dates
    // read first; these are their fonts at `pixels`.
    static QFont HeaderFont(int pixels);
    static QFont DateRowFont(int pixels);

  signals:
    // Double-click or Enter on a sum cell: column 1..7, hour 0..23.
    void cellOpened(int column, int hour);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  private:
    void ShareTheRoom();
    void StyleDayLabels(int pixels);
    void PlaceFrozenRow();

    QTableView* m_frozen = nullptr;
};

}  // namespace dp::app
