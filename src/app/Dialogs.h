#pragma once
// Every dialog the window opens goes through this interface, so GUI tests can
// answer message boxes and the save dialog in advance instead of blocking.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "app/FolderMemory.h"

class QMessageBox;
class QWidget;

namespace dp::app {

struct MessageRequest {
    QString text;
    QString title;
    int buttons = 0;  // dp::MessageButtons
    // The captions of the two choices of kMessageTwoChoicesQuestion.
    QString firstChoice = {};
    QString secondChoice = {};
};

struct SaveFileRequest {
    QString filter;
    QString defaultSuffix;
    QString startPath;                   // the path chosen last time, a suggested name, or empty
    FolderKind kind = FolderKind::None;  // whose remembered folder it opens in
};

// One type a save dialog offers: its label and the suffix it writes.
struct SaveType {
    QString label;   // "EXCEL工作簿（*.xlsx）"
    QString suffix;  // "xlsx"
};
// The types of a save request's filter (entries separated by ";;", each
// naming its "*.suffix"); a lone CSV entry is offered as a workbook too,
// which a name ending in ".xlsx" is written as.
QList<SaveType> SaveTypes(const SaveFileRequest& request);
// The path to write: what the seller typed decides. A name whose suffix is
// one of the types keeps it, also when a dialog added the chosen type's
// suffix behind it (Windows' own dialog saves "连衣裙.xlsx" as
// "连衣裙.xlsx.csv" while the CSV type is chosen); a name whose suffix is
// none of the types gets the chosen type's (`chosen` indexes `types`; out of
// range: the request's default suffix).
QString PathOfType(const QString& path, const QList<SaveType>& types, qsizetype chosen,
                   const QString& defaultSuffix);

struct OpenFileRequest {
    QString label;    // the filter entry's label
    QString pattern;  // e.g. "*.csv"
    QString startPath;
    FolderKind kind = FolderKind::None;
};

// The open dialog's filter entry: "导出的商品表 (*.csv)".
QString OpenFilterText(const OpenFileRequest& request);

// Where a file dialog starts: a start without a folder (none, or a bare
// suggested name) goes in `folder`, not in the working folder, which for a
// program started from the Start menu is its own install folder.
QString StartInFolder(const QString& start, const QString& folder);
// The seller's documents folder where it exists, else the home folder.
QString DocumentsFolder();
// Where a dialog opens: at its start path when that names a folder; else in
// the folder last used for its kind of file, the first time in the
// documents, with the start's name filled in.
QString DialogStart(const QString& startPath, FolderKind kind);

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A modal box on the UI thread; returns dp::MessageResult.
    virtual int Message(const MessageRequest& request) = 0;
    // A box that does not block the window; `answer` runs on the UI thread
    // with dp::MessageResult once the box is answered or closed.
    virtual void OpenMessage(const MessageRequest& request, std::function<void(int)> answer) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> SaveFileName(QWidget* parent,
                                                const SaveFileRequest& request) = 0;
    // An existing file to read, or nothing when the user cancelled. A
    // Dialogs that opens no files answers Cancel. Both give the name in the
    // system's own form (backslashes on Windows), as messages show it.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const OpenFileRequest& request) {
        (void)parent;
        (void)request;
        return std::nullopt;
    }
    virtual void OpenUrl(const QUrl& url) = 0;
    // Closes every open box; each answers Cancel.
    virtual void CloseAll() = 0;
};

// The real dialogs of the desktop.
class QtDialogs final : public Dialogs {
  public:
    QtDialogs() = default;
    ~QtDialogs() override;

    int Message(const MessageRequest& request) override;
    void OpenMessage(const MessageRequest& request, std::function<void(int)> answer) override;
    std::optional<QString> SaveFileName(QWidget* parent, const SaveFileRequest& request) override;
    std::optional<QString> OpenFileName(QWidget* parent, const OpenFileRequest& request) override;
    void OpenUrl(const QUrl& url) override;
    void CloseAll() override;

  private:
    QList<QPointer<QMessageBox>> m_open;
};

// The save dialog's settings: not shown on the window, it keeps the filter,
// the default extension and the path chosen last time.
class FileDialogSettings final : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    QString filter;
    QString defaultSuffix;
    QString fileName;  // empty until the first confirmed choice
    FolderKind kind = FolderKind::Exports;

    // Asks for a file to save with these settings; a confirmed choice is
    // remembered for the next time, its folder for the next run too.
    // Nothing when the seller cancels.
    std::optional<QString> AskSavePath(Dialogs& dialogs, QWidget* parent);
};

// Asks for a file to read; the folder of a confirmed choice is remembered for
// the request's kind of file. Nothing when the seller cancels.
std::optional<QString> AskOpenPath(Dialogs& dialogs, QWidget* parent,
                                   const OpenFileRequest& request);

}  // namespace dp::app
