#include "app/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "text/MessageBox.h"

namespace dp::app {

namespace {

constexpr char kAborted[] = "dpAborted";

void Configure(QMessageBox& box, const MessageRequest& request) {
    box.setWindowTitle(request.title);
    box.setText(request.text);
    if (request.buttons == kMessageOkCancelQuestion) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
    } else if (request.buttons == kMessageTwoChoicesQuestion) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Yes)->setText(request.firstChoice);
        box.button(QMessageBox::No)->setText(request.secondChoice);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
    }
}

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

}  // namespace

QtDialogs::~QtDialogs() {
    CloseAll();
}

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
    QObject::connect(box, &QDialog::finished, box, [this, box, answer = std::move(answer)] {
        m_open.removeAll(QPointer<QMessageBox>(box));
        const int result = ResultOf(*box);
        box->deleteLater();
        answer(result);
    });
    box->show();
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const SaveFileRequest& request) {
    QString start = request.startPath;
    for (;;) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The entries show their labels only; each entry's pattern is the
        // extension its label names.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        QStringList entries;
        QStringList suffixes;
        if (request.filter.contains(QStringLiteral(";;"))) {
            for (const QString& label : request.filter.split(QStringLiteral(";;"))) {
                const qsizetype star = label.indexOf(QStringLiteral("*."));
                const qsizetype end = label.indexOf(QChar(0xFF09), star);  // full-width ")"
                const QString suffix =
                    star >= 0 && end > star ? label.mid(star + 2, end - star - 2) : QString();
                entries << (suffix.isEmpty()
                                ? label
                                : label + QStringLiteral(" (*.") + suffix + QStringLiteral(")"));
                suffixes << (suffix.isEmpty() ? request.defaultSuffix : suffix);
            }
        } else {
            // A second entry for Excel workbooks; a name ending in ".xlsx" is
            // written as one whichever entry is chosen.
            entries << request.filter + QStringLiteral(" (*.csv)")
                    << QString::fromUtf8("EXCEL工作簿（*.xlsx） (*.xlsx)");
            suffixes << request.defaultSuffix << QStringLiteral("xlsx");
        }
        dialog.setNameFilters(entries);
        dialog.setDefaultSuffix(request.defaultSuffix);
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, &request, entries, suffixes](const QString& entry) {
                const qsizetype at = entries.indexOf(entry);
                dialog.setDefaultSuffix(at >= 0 ? suffixes[at] : request.defaultSuffix);
            });
        if (!start.isEmpty())
            dialog.selectFile(start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        const QString path = dialog.selectedFiles().constFirst();
        if (QFileInfo(path).absoluteDir().exists())
            return path;
        QMessageBox::warning(parent, QString(),
                             QString::fromUtf8("文件夹不存在：%1")
                                 .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        start = path;
    }
}

QString OpenFilterText(const OpenFileRequest& request) {
    return request.label + QStringLiteral(" (") + request.pattern + QLatin1Char(')');
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const OpenFileRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({OpenFilterText(request), QString::fromUtf8("所有文件 (*)")});
    if (!request.startPath.isEmpty())
        dialog.selectFile(request.startPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtDialogs::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void QtDialogs::CloseAll() {
    const auto open = m_open;
    for (const QPointer<QMessageBox>& box : open) {
        if (!box)
            continue;
        box->setProperty(kAborted, true);
        box->done(QMessageBox::Cancel);
    }
}

std::optional<QString> FileDialogSettings::AskSavePath(Dialogs& dialogs, QWidget* parent) {
    std::optional<QString> path = dialogs.SaveFileName(parent, {filter, defaultSuffix, fileName});
    if (path)
        fileName = *path;
    return path;
}

}  // namespace dp::app
