#pragma once
// Page 1, 【1】市场数据采集: the keyword and the collection's choices, the
// buttons that collect, clear and export, and the table of the items found.
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "collect/CollectJob.h"
#include "text/DateTime.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace dp {
class ColumnSorter;
class ItemTable;
class PressRunner;
}  // namespace dp

namespace dp::app {

class BackgroundFileWork;
class Dialogs;
class FileDialogSettings;
class ItemTableModel;
class QtWindowPort;

class CollectPage final : public QWidget {
    Q_OBJECT
  public:
    CollectPage(ItemTable& table, PressRunner& runner, QtWindowPort& port,
                std::shared_ptr<Dialogs> dialogs, QWidget* parent = nullptr);
    // An export still reading the table ends first; the view goes before
    // its model.
    ~CollectPage() override;

    // The seller's choices as one press (UI thread).
    CollectRequest RequestOfChoices() const;
    QString Keyword() const;
    void FocusKeyword();
    // Tab goes from `before` through the page's controls in their rows.
    void PutInTabOrderAfter(QWidget* before);
    // From the window's close on, the buttons do nothing.
    void BeginClosing() { m_closing = true; }
    // When each press's collection began, for the export's "采集时间".
    using PressTimesFn = std::function<std::map<uint64_t, DateTime>()>;
    void SetPressTimes(PressTimesFn times) { m_pressTimes = std::move(times); }

  signals:
    // How an export ended, for the outcome line.
    void told(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitTitleColumn();
    void OnCollect();
    void OnClear();
    void OnExport();
    void OnHeaderClicked(int column);

    ItemTable& m_table;
    PressTimesFn m_pressTimes;
    PressRunner& m_runner;
    std::shared_ptr<Dialogs> m_dialogs;
    std::unique_ptr<ColumnSorter> m_sorter;
    bool m_closing = false;

    QLineEdit* m_keyword = nullptr;
    QPushButton* m_collect = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_export = nullptr;
    FileDialogSettings* m_fileDialog = nullptr;
    BackgroundFileWork* m_fileWork = nullptr;
    QRadioButton* m_wholeMarket = nullptr;
    QRadioButton* m_tmall = nullptr;
    QRadioButton* m_popularity = nullptr;
    QRadioButton* m_sales = nullptr;
    QButtonGroup* m_sourceGroup = nullptr;
    QButtonGroup* m_sortGroup = nullptr;
    QComboBox* m_pages = nullptr;
    QTableView* m_itemView = nullptr;
    ItemTableModel* m_itemModel = nullptr;
};

}  // namespace dp::app
