/*
 * Implements the Qt side of the Dialogs interface: message boxes that either block or answer later
 * through a callback, save and open file dialogs, and opening a URL, plus helpers that choose
 * where a file dialog starts and turn a chosen name into a path of an offered type. Each message
 * box is listed in m_open while it is showing so CloseAll can end it and mark it aborted, which
 * makes its result Cancel. The save dialog offers one entry per filter label, follows the chosen
 * entry with its default suffix, and opens again when the folder is missing or replacing is
 * declined. FileDialogSettings and AskOpenPath wrap the dialogs and remember the folder of each
 * path chosen.
 */
#include "app/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "text/MessageBox.h"

namespace dp::app {

namespace {

// Property name CloseAll sets on a box it ends; ResultOf reads it to report Cancel whatever button
// state the box has.
constexpr char kAborted[] = "dpAborted";

// The type a filter entry names, as the dialog gives it back: whole, or its
// label alone when the dialog hides the patterns; -1 when none.
qsizetype TypeOfEntry(const QList<SaveType>& types, const QString& entry) {
    // The first label the entry starts with wins, so both "label (*.csv)" and the bare label
    // match; a label that is a prefix of a later label would shadow it.
    for (qsizetype i = 0; i < types.size(); ++i)
        if (entry.startsWith(types[i].label))
            return i;
    return -1;
}

void Configure(QMessageBox& box, const MessageRequest& request) {
    box.setWindowTitle(request.title);
    box.setText(request.text);
    // Any buttons value other than the two question kinds gets a plain box with OK alone.
    if (request.buttons == kMessageOkCancelQuestion) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
    } else if (request.buttons == kMessageTwoChoicesQuestion) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Yes and No carry the request's two choices; Cancel keeps its standard text as the third
        // way out.
        box.button(QMessageBox::Yes)->setText(request.firstChoice);
        box.button(QMessageBox::No)->setText(request.secondChoice);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
    }
}

// OK or Yes gives Ok, No gives Other, and anything else, including closing the box without a
// click, gives Cancel.
int ResultOf(const QMessageBox& box) {
    if (box.property(kAborted).toBool())
        return kMessageResultCancel;
    QAbstractButton* clicked = box.clickedButton();
    if (clicked &&
        (clicked == box.button(QMessageBox::Ok) || clicked == box.button(QMessageBox::Yes)))
        return kMessageResultOk;
    if (clicked && clicked == box.button(QMessageBox::No))
        return kMessageResultOther;
    return kMessageResultCancel;
}

// Opens the dialog in the start's folder, with its name filled in if it has
// one (a whole path names the folder as well).
void OpenAt(QFileDialog& dialog, const QString& start) {
    const QFileInfo info(start);
    // An empty file name means the start ends in a separator, as StartInFolder("", folder) gives
    // "folder/", so only the folder is set.
    if (info.fileName().isEmpty())
        dialog.setDirectory(info.absolutePath());
    else
        dialog.selectFile(start);
}

}  // namespace

QtDialogs::~QtDialogs() {
    CloseAll();
}

// The box is listed only while exec runs, so CloseAll can end the wait; the result is read after
// it leaves the list.
int QtDialogs::Message(const MessageRequest& request) {
    QMessageBox box;
    Configure(box, request);
    box.setWindowModality(Qt::ApplicationModal);
    m_open.append(QPointer<QMessageBox>(&box));
    box.exec();
    m_open.removeAll(QPointer<QMessageBox>(&box));
    return ResultOf(box);
}

void QtDialogs::OpenMessage(const MessageRequest& request, std::function<void(int)> answer) {
    // No owner and no modality: only the thread that asked waits for it.
    auto* box = new QMessageBox;
    Configure(*box, request);
    box->setWindowModality(Qt::NonModal);
    m_open.append(QPointer<QMessageBox>(box));
    // The result is read before deleteLater, and the box is already unlisted when answer runs, so
    // a CloseAll from inside answer no longer sees it.
    QObject::connect(box, &QDialog::finished, box, [this, box, answer = std::move(answer)] {
        m_open.removeAll(QPointer<QMessageBox>(box));
        const int result = ResultOf(*box);
        box->deleteLater();
        answer(result);
    });
    box->show();
}

// For example "" gives "folder/", "a.csv" gives "folder/a.csv", and an absolute path is returned
// unchanged.
QString StartInFolder(const QString& start, const QString& folder) {
    if (start.isEmpty())
        return folder + QLatin1Char('/');
    if (QFileInfo(start).isRelative())
        return QDir(folder).filePath(start);
    return start;
}

// An absolute start is kept; otherwise it is placed in the folder remembered for this kind, or in
// Documents when nothing is remembered.
QString DialogStart(const QString& startPath, FolderKind kind) {
    if (!startPath.isEmpty() && !QFileInfo(startPath).isRelative())
        return startPath;
    const QString remembered = RememberedFolder(kind);
    return StartInFolder(startPath, remembered.isEmpty() ? DocumentsFolder() : remembered);
}

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Documents is used only if the platform names one that exists; otherwise the home folder.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const SaveFileRequest& request) {
    QString start = DialogStart(request.startPath, request.kind);
    // Each pass builds a fresh dialog; a refused choice sets `start` to that path, so the next
    // dialog opens on it.
    for (;;) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The entries show their labels only; each entry's pattern is the
        // extension its label names.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        const QList<SaveType> types = SaveTypes(request);
        QStringList entries;
        for (const SaveType& type : types)
            entries << type.label + QStringLiteral(" (*.") + type.suffix + QStringLiteral(")");
        dialog.setNameFilters(entries);
        dialog.setDefaultSuffix(request.defaultSuffix);
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, &request, types](const QString& entry) {
                // Choosing an entry switches the suffix the dialog appends; an entry no type
                // matches falls back to the request's default.
                const qsizetype at = TypeOfEntry(types, entry);
                dialog.setDefaultSuffix(at >= 0 ? types[at].suffix : request.defaultSuffix);
            });
        OpenAt(dialog, start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        // The chosen type decides, whatever the platform's dialog made of
        // the default suffix.
        const QString confirmed = dialog.selectedFiles().constFirst();
        const QString path =
            PathOfType(confirmed, types, TypeOfEntry(types, dialog.selectedNameFilter()),
                       request.defaultSuffix);
        // A name in a folder that does not exist gets a warning and the dialog opens again on that
        // name.
        if (!QFileInfo(path).absoluteDir().exists()) {
            QMessageBox::warning(
                parent, QString(),
                QString::fromUtf8("文件夹不存在：%1")
                    .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
            start = path;
            continue;
        }
        // The dialog asked about replacing the name it gave; a name this
        // one changed back to what was typed is asked about here.
        if (path != confirmed && QFileInfo::exists(path) &&
            QMessageBox::question(parent, QString(),
                                  QString::fromUtf8("%1 已存在。\n要替换它吗？")
                                      .arg(QDir::toNativeSeparators(path))) != QMessageBox::Yes) {
            start = path;
            continue;
        }
        // Returned with the platform's separators, as OpenFileName also does.
        return QDir::toNativeSeparators(path);
    }
}

QList<SaveType> SaveTypes(const SaveFileRequest& request) {
    QList<SaveType> types;
    // Labels are split on ";;"; the suffix is what lies between "*." and the next full-width
    // parenthesis, so "EXCEL文件（*.csv）" gives "csv". A label without one takes the default suffix.
    for (const QString& label : request.filter.split(QStringLiteral(";;"))) {
        const qsizetype star = label.indexOf(QStringLiteral("*."));
        const qsizetype end = label.indexOf(QChar(0xFF09), star);  // full-width ")"
        const QString suffix =
            star >= 0 && end > star ? label.mid(star + 2, end - star - 2) : QString();
        types.push_back({label, suffix.isEmpty() ? request.defaultSuffix : suffix});
    }
    // A lone CSV type gains an XLSX entry, so a plain CSV filter still offers both formats.
    if (types.size() == 1 && types[0].suffix == QStringLiteral("csv"))
        types.push_back({QString::fromUtf8("EXCEL工作簿（*.xlsx）"), QStringLiteral("xlsx")});
    return types;
}

// Only an offered suffix counts as an extension. "报表.txt" with CSV chosen becomes "报表.txt.csv",
// while "报表.xlsx" stays as typed even when CSV is chosen.
QString PathOfType(const QString& path, const QList<SaveType>& types, qsizetype chosen,
                   const QString& defaultSuffix) {
    auto offered = [&types](const QString& suffix) {
        for (const SaveType& type : types)
            if (suffix.compare(type.suffix, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const QString wanted =
        chosen >= 0 && chosen < types.size() ? types[chosen].suffix : defaultSuffix;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // The comparison ignores case, so "A.CSV" counts as CSV and is kept as typed.
    if (offered(suffix)) {
        // "连衣裙.xlsx.csv" with CSV chosen: the dialog's addition goes.
        const QString typed = path.left(path.size() - suffix.size() - 1);
        const QString inner = QFileInfo(typed).suffix();
        // The inner suffix is removed only when CSV was chosen from the list, the inner one is
        // another offered type, and a name remains before it; ".xlsx.csv" keeps its ending because
        // ".xlsx" has no base name.
        if (chosen >= 0 && suffix.compare(wanted, Qt::CaseInsensitive) == 0 &&
            inner.compare(suffix, Qt::CaseInsensitive) != 0 && offered(inner) &&
            !QFileInfo(typed).completeBaseName().isEmpty())
            return typed;
        return path;
    }
    return path + QLatin1Char('.') + wanted;
}

QString OpenFilterText(const OpenFileRequest& request) {
    return request.label + QStringLiteral(" (") + request.pattern + QLatin1Char(')');
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const OpenFileRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The second entry lets any file be picked, whatever its name.
    dialog.setNameFilters({OpenFilterText(request), QString::fromUtf8("所有文件 (*)")});
    OpenAt(dialog, DialogStart(request.startPath, request.kind));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

void QtDialogs::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void QtDialogs::CloseAll() {
    // The loop runs over a copy because done() can run a finished handler that removes the box
    // from m_open; a QPointer already cleared is skipped.
    const auto open = m_open;
    for (const QPointer<QMessageBox>& box : open) {
        if (!box)
            continue;
        box->setProperty(kAborted, true);
        box->done(QMessageBox::Cancel);
    }
}

std::optional<QString> FileDialogSettings::AskSavePath(Dialogs& dialogs, QWidget* parent) {
    const SaveFileRequest request{filter, defaultSuffix, fileName, kind};
    std::optional<QString> path = dialogs.SaveFileName(parent, request);
    if (!path)
        return path;
    // A name of none of the offered types is written as the default one,
    // whichever dialog answered.
    path = PathOfType(*path, SaveTypes(request), -1, defaultSuffix);
    // The stored name and folder make the next save dialog start at this file.
    fileName = *path;
    RememberFolder(kind, *path);
    return path;
}

std::optional<QString> AskOpenPath(Dialogs& dialogs, QWidget* parent,
                                   const OpenFileRequest& request) {
    std::optional<QString> path = dialogs.OpenFileName(parent, request);
    // The folder is remembered only when a file was chosen; cancelling leaves the remembered
    // folder as it was.
    if (path)
        RememberFolder(request.kind, *path);
    return path;
}

}  // namespace dp::app
