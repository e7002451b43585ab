#pragma once

#include "shell/preferences/DQPreferencesServices.h"

#include <QWidget>

class DQDisablingTextField;
class QCheckBox;
class QComboBox;
class QSlider;

// The General tab: the minimum file size (manual or automatic, and the slider that snaps to its
// tick marks), the removal switches, the library check, usage statistics and, where clean-up
// reminders exist, the reminder period. Every control writes its setting at once.
class DQGeneralTabView : public QWidget
{
    Q_OBJECT

public:
    // The slider stands for positions 0 to 1 in this many steps, a tick mark every tenth.
    static constexpr int kSliderSteps = 1000;
    static constexpr int kTickMarks = 11;
    static constexpr int kWidth = 555;

    explicit DQGeneralTabView(const DQPreferencesServices &services, QWidget *parent = nullptr);

    // The slider's value after release: onto the nearest tick mark when within an eighth of a step
    // of it, otherwise where it is.
    static double snappedValue(double value, double minimum, double maximum, int numberOfTickMarks);

    // The reminder row is there only on systems that have clean-up reminders.
    static bool hasReminders();

    QSlider *slider() const { return m_slider; }
    DQDisablingTextField *sizeLabel() const { return m_sizeLabel; }
    QComboBox *scheduleDropdown() const { return m_scheduleDropdown; }
    QWidget *schedulerView() const { return m_schedulerView; }
    QCheckBox *overrideMinSizeBox() const { return m_overrideMinSize; }
    QCheckBox *moveToTrashBox() const { return m_moveToTrash; }
    QCheckBox *removeEmptyFoldersBox() const { return m_removeEmptyFolders; }
    QCheckBox *checkLibrariesBox() const { return m_checkLibraries; }
    QCheckBox *sendUsageDataBox() const { return m_sendUsageData; }

    // The slider position as a number from 0 to 1.
    double sliderPosition() const;
    // Action of the slider on release.
    void sliderValueChanged();
    // Action of the reminder menu.
    void schedulerSelectionChanged();
    // Shows the settings as they stand.
    void refreshControls();

private:
    void buildSizeRows();
    void buildSwitches();
    void setupGeneralTabView();
    void updateSizeLabel();

    DQPreferencesServices m_services;
    QCheckBox *m_overrideMinSize = nullptr;
    QSlider *m_slider = nullptr;
    DQDisablingTextField *m_sizeLabel = nullptr;
    QCheckBox *m_moveToTrash = nullptr;
    QCheckBox *m_removeEmptyFolders = nullptr;
    QCheckBox *m_checkLibraries = nullptr;
    QCheckBox *m_sendUsageData = nullptr;
    QWidget *m_schedulerView = nullptr;
    QComboBox *m_scheduleDropdown = nullptr;
};
