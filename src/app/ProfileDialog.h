#pragma once
// The seller's own buying-activity profile: 24 figures, one per hour, kept in
// the user's settings between runs; a button restores the default.
#include <QDialog>
#include <array>
#include <memory>

#include "analysis/SlotAnalysis.h"

class QDoubleSpinBox;
class QSettings;

namespace dp::app {

class Dialogs;

// The profile kept in the settings, or the default when none (or a broken
// one) is kept.
ActivityProfile LoadActivityProfile(QSettings& settings);
void SaveActivityProfile(QSettings& settings, const ActivityProfile& profile);
// Forgets the kept profile, so the default applies.
void ResetActivityProfile(QSettings& settings);

class ProfileDialog final : public QDialog {
    Q_OBJECT
  public:
    ProfileDialog(const ActivityProfile& current, std::shared_ptr<Dialogs> dialogs,
                  QWidget* parent = nullptr);

    // The figures scaled to sum 1, after accept().
    const ActivityProfile& Profile() const { return m_profile; }
    bool IsDefault() const { return m_default; }
    void SetFigures(const std::array<double, kGridHours>& figures);
    void accept() override;

  private:
    std::array<QDoubleSpinBox*, kGridHours> m_boxes{};
    std::shared_ptr<Dialogs> m_dialogs;
    ActivityProfile m_profile{};
    bool m_default = false;
};

}  // namespace dp::app
