#pragma once
// The analysis page (page 2): the slot grid as a heat map with its legend,
// the recommended delisting hours with their reasons, the line on how
// concentrated the competition is, and the export of the analysis.
#include <QImage>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "plan/DelistPlan.h"
#include "press/PressRunner.h"
#include "table/ItemTable.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace dp::app {

class BackgroundFileWork;
class Dialogs;
class FileDialogSettings;
class HeatLegend;
class SlotGridView;

class AnalysisPage final : public QWidget {
    Q_OBJECT
  public:
    AnalysisPage(ItemTable& table, PressRunner& runner, std::shared_ptr<Dialogs> dialogs,
                 QWidget* parent = nullptr);

    // The page was opened: builds the grid, or refuses while work runs.
    void Open();
    // Builds the grid from the table as it stands.
    void Build();
    bool Built() const { return m_built; }
    const SlotAnalysis& Analysis() const { return m_analysis; }
    const std::vector<AnalysisRow>& Rows() const { return m_rows; }

    SlotGridView* Grid() const { return m_grid; }
    // Opens the list of the cell's items (column 1..7, hour 0..23).
    void OpenCell(int column, int hour);
    void EditProfile();
    void Export();

    // The choices of the page (once-only count, k, profile) as options.
    AnalysisOptions Options() const;
    // The seller's own items: left out of the grid, marked in their cells.
    void SetOwnItems(std::vector<OwnItem> items);

    // The heat map with its legend and the recommendations, as an image.
    QImage Picture() const;

    // When the rows of a press were collected (the collect button's press,
    // or a collection opened from the history), for the basis line.
    void NotePressTime(uint64_t press, DateTime collected);
    const std::map<uint64_t, DateTime>& PressTimes() const { return m_pressTimes; }
    // "依据：…" for the last build; empty before the first build.
    std::string BasisText() const;

  signals:
    // A short confirmation of what was done ("已导出分析到 grid.csv").
    void told(const QString& text);
    // The grid was computed anew (a build, the page's choices, the own items).
    void rebuilt();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitPanel();
    void Recompute();
    void ShowAnalysis();
    void SetConcentration(const QString& text);
    void ShowColumnDays();
    void ReadOrigins();
    void ShowBasis();
    QString CellCaption(int column, int hour) const;

    ItemTable& m_table;
    PressRunner& m_runner;
    std::shared_ptr<Dialogs> m_dialogs;
    SlotGridView* m_grid = nullptr;
    HeatLegend* m_legend = nullptr;
    QCheckBox* m_countOnce = nullptr;
    QSpinBox* m_picks = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_concentration = nullptr;
    QLabel* m_basis = nullptr;
    QWidget* m_panel = nullptr;
    QPushButton* m_profileButton = nullptr;
    QPushButton* m_export = nullptr;
    FileDialogSettings* m_fileDialog = nullptr;
    BackgroundFileWork* m_fileWork = nullptr;

    bool m_built = false;
    DateTime m_builtAt;  // when the grid was built: its recommendations' next dates follow it
    DateTime m_today;
    std::vector<AnalysisRow> m_rows;   // the rows of the last build
    std::vector<RowOrigin> m_origins;  // and their searches
    std::map<uint64_t, DateTime> m_pressTimes;
    SlotAnalysis m_analysis;
    ActivityProfile m_profile;
    std::vector<OwnItem> m_ownItems;
};

}  // namespace dp::app
