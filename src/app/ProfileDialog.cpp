/*
 * Keeps the hourly buying-activity profile in QSettings under one key as 24 number strings, and
 * lets the seller edit it in a dialog. Loading falls back to the default when the list has the
 * wrong length, when a figure does not parse, or when NormaliseProfile refuses the figures. The
 * dialog shows each stored figure as a percent in a spin box. Accepting reads the boxes back,
 * normalises them, refuses with a message when that fails, and notes whether the result equals the
 * default.
 */
#include "app/ProfileDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <cmath>

#include "app/Dialogs.h"
#include "app/QtText.h"
#include "text/MessageBox.h"

namespace dp::app {

namespace {

// Load, save and reset all use this one key, so removing it makes the next load return the
// default.
const QString kKey = QStringLiteral("analysis/activityProfile");

// Percent shown, with three decimals: the default's figures are tenths of a percent.
constexpr double kShownScale = 100.0;

}  // namespace

ActivityProfile LoadActivityProfile(QSettings& settings) {
    const QStringList kept = settings.value(kKey).toStringList();
    if (kept.size() != kGridHours)
        return DefaultActivityProfile();
    std::array<double, kGridHours> figures{};
    for (int h = 0; h < kGridHours; ++h) {
        bool ok = false;
        figures[h] = kept[h].toDouble(&ok);
        if (!ok)
            return DefaultActivityProfile();
    }
    ActivityProfile profile{};
    // The stored figures are normalised again on load, so an edited settings file still yields a
    // valid profile or the default.
    return NormaliseProfile(figures, profile) ? profile : DefaultActivityProfile();
}

void SaveActivityProfile(QSettings& settings, const ActivityProfile& profile) {
    QStringList figures;
    for (double f : profile)
        figures << QString::number(f, 'g', 17);
    settings.setValue(kKey, figures);
}

void ResetActivityProfile(QSettings& settings) {
    settings.remove(kKey);
}

ProfileDialog::ProfileDialog(const ActivityProfile& current, std::shared_ptr<Dialogs> dialogs,
                             QWidget* parent)
    : QDialog(parent), m_dialogs(std::move(dialogs)), m_profile(current) {
    setObjectName(U("买家活跃度"));
    setWindowTitle(U("买家活跃度"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        U("每小时买家活跃度（%）。可填入你所在类目的24个数字，保存时按总和换算为100%。"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    for (int h = 0; h < kGridHours; ++h) {
        auto* box = new QDoubleSpinBox;
        box->setObjectName(QStringLiteral("活跃度%1").arg(h));
        box->setAccessibleName(U("%1时 活跃度").arg(h));
        box->setRange(0, 1000);
        box->setDecimals(3);
        box->setSingleStep(0.1);
        auto* label = new QLabel(U("%1时").arg(h));
        label->setBuddy(box);
        // Six rows of label and box pairs, one pair of columns per six hours: for example, h = 13
        // gives row 1, label in column 4 and box in column 5.
        const int row = h % 6;
        const int column = (h / 6) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        m_boxes[h] = box;
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* reset = buttons->addButton(U("恢复默认"), QDialogButtonBox::ResetRole);
    reset->setObjectName(U("按钮恢复默认"));
    // Reset only refills the boxes; nothing changes until the seller presses OK.
    connect(reset, &QPushButton::clicked, this, [this] { SetFigures(DefaultActivityProfile()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &ProfileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    SetFigures(current);
}

void ProfileDialog::SetFigures(const std::array<double, kGridHours>& figures) {
    for (int h = 0; h < kGridHours; ++h)
        m_boxes[h]->setValue(figures[h] * kShownScale);
}

void ProfileDialog::accept() {
    std::array<double, kGridHours> figures{};
    for (int h = 0; h < kGridHours; ++h)
        figures[h] = m_boxes[h]->value();
    ActivityProfile profile{};
    // The boxes hold percents, but NormaliseProfile rescales them so they sum to 1.
    if (!NormaliseProfile(figures, profile)) {
        m_dialogs->Message({U("请至少填入一个大于0的数字。"), U("信息："), kMessageOk});
        // Returning without QDialog::accept keeps the dialog open with the seller's figures.
        return;
    }
    m_profile = profile;
    m_default = true;
    const ActivityProfile& standard = DefaultActivityProfile();
    // IsDefault holds only when every hour is within 1e-9 of the default.
    for (int h = 0; h < kGridHours; ++h)
        if (std::abs(profile[h] - standard[h]) > 1e-9)
            m_default = false;
    QDialog::accept();
}

}  // namespace dp::app
