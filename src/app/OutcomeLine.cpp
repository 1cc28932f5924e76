/*
 * Carries the last outcome line to the seller and to screen readers. Show puts plain, selectable
 * text in place and announces it. ShowWithReport turns the line into rich text with a tabbable
 * link to a report file. ReportDone clears the line only while that link form is still up.
 * TextFits tells whether the current text fits.
 */
#include "app/OutcomeLine.h"

#include <QAccessible>
#include <QUrl>

#include "app/UiFont.h"

namespace dp::app {

OutcomeLine::OutcomeLine(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("结果行"));
    setAccessibleName(QString::fromUtf8("结果"));
    setFont(UiFont(12));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void OutcomeLine::Show(const QString& text) {
    // Only a line left by ShowWithReport is rich text; its link interaction and Tab focus are
    // taken back so plain news is not a link stop.
    if (textFormat() != Qt::PlainText) {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFocusPolicy(Qt::NoFocus);
    }
    setText(text);
    // Read as the seller reads it: the text is in the name itself.
    setAccessibleName(text.isEmpty() ? QString::fromUtf8("结果")
                                     : QString::fromUtf8("结果：") + text);
    setAccessibleDescription(text);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, text);
        QAccessible::updateAccessibility(&event);
    }
}

void OutcomeLine::ShowWithReport(const QString& text, const QString& reportPath) {
    const QString spoken = text + QString::fromUtf8("（打开报告）");
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setFocusPolicy(Qt::TabFocus);
    // The text and the file URL are both HTML-escaped, so characters such as < or & show as
    // written, not as markup.
    setText(text.toHtmlEscaped() + QStringLiteral(" <a href=\"") +
            QUrl::fromLocalFile(reportPath).toString().toHtmlEscaped() +
            QString::fromUtf8("\">打开报告</a>"));
    setAccessibleName(QString::fromUtf8("结果：") + spoken);
    setAccessibleDescription(spoken);
}

void OutcomeLine::ReportDone() {
    // Rich text means the report line still stands; once a later Show has replaced it, that news
    // stays.
    if (textFormat() == Qt::RichText)
        Show(QString());
}

bool OutcomeLine::TextFits() const {
    // Measured in the label's font against the room inside its margins.
    return fontMetrics().horizontalAdvance(text()) <= contentsRect().width();
}

}  // namespace dp::app
