/*
 * Builds the controls of the general settings and ties them to the preferences in both directions.
 * A user's action writes its setting at once, and refreshControls reads the settings back into the
 * size rows and the switches, at the start and whenever the user defaults report a change. Reading
 * back must not look like a user's edit, so the switches listen to clicks alone and the slider's
 * signals are blocked meanwhile. The reminder row is added only where hasReminders allows it.
 */
#include "shell/preferences/DQGeneralTabView.h"

#include "engine/services/DQPreferences.h"
#include "platform/DQFrameworkVersion.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQUserDefaults.h"
#include "shell/DQSchedulePeriod.h"
#include "shell/preferences/DQDisablingTextField.h"
#include "shell/preferences/DQSizeSliderTransformer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString text(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key));
}

// The order matters: an entry's index is what gets stored and handed on as the schedule period,
// from 0 for "Never" to 6 for "Annually". The texts are also the keys of the shown titles.
const char *const kPeriodKeys[] = {
    "Never", "Weekly", "Once In Two Weeks", "Monthly", "Once In Three Months", "Once In Six Months", "Annually"};

} // namespace

DQGeneralTabView::DQGeneralTabView(const DQPreferencesServices &services, QWidget *parent)
    : QWidget(parent), m_services(services.completed())
{
    setObjectName(QStringLiteral("generalTabView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 20);
    layout->setSpacing(10);
    // Both builders must run before refreshControls, which uses the slider, the label and the
    // switches without checking for null. The height is taken last, so that it includes the
    // reminder row.
    buildSizeRows();
    buildSwitches();
    setupGeneralTabView();
    refreshControls();
    setFixedWidth(kWidth);
    resize(kWidth, layout->sizeHint().height());

    // Another part of the program may change a setting while the window is open.
    connect(m_services.defaults, &DQUserDefaults::valueChanged, this, [this] { refreshControls(); });
}

void DQGeneralTabView::buildSizeRows()
{
    // The cast relies on the constructor having installed a QVBoxLayout before it calls the
    // builders.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    m_overrideMinSize = new QCheckBox(text("CheckBoxTitle_OverrideMinSize"), this);
    m_overrideMinSize->setObjectName(QStringLiteral("overrideMinSize"));
    connect(m_overrideMinSize, &QCheckBox::clicked, this, [this](bool checked) {
        // The refresh enables or disables the slider and its label to match the box, and changes
        // the label's text.
        m_services.preferences->setOverrideMinSizeDefining(checked);
        refreshControls();
    });
    layout->addWidget(m_overrideMinSize);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(22, 0, 0, 0);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("minSizeSlider"));
    m_slider->setRange(0, kSliderSteps);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // The marks sit on both ends too, so there is one interval fewer than marks: 5 marks make 4
    // intervals. A page step moves by the same distance.
    m_slider->setTickInterval(kSliderSteps / (kTickMarks - 1));
    m_slider->setPageStep(kSliderSteps / (kTickMarks - 1));
    // Each movement is stored while the handle is still being dragged, so the label, which reads
    // the preferences, follows it. Storing has to come before the label update.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        m_services.preferences->setMinScanSliderPosition(float(sliderPosition()));
        updateSizeLabel();
    });
    connect(m_slider, &QSlider::sliderReleased, this, &DQGeneralTabView::sliderValueChanged);
    row->addWidget(m_slider, 1);
    m_sizeLabel = new DQDisablingTextField(this);
    m_sizeLabel->setObjectName(QStringLiteral("minSizeLabel"));
    m_sizeLabel->setMinimumWidth(90);
    m_sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_sizeLabel);
    layout->addLayout(row);
    layout->addSpacing(8);
}

void DQGeneralTabView::buildSwitches()
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const auto addSwitch = [this, layout](const char *key, const char *name, std::function<void(bool)> store) {
        auto *box = new QCheckBox(text(key), this);
        box->setObjectName(QString::fromLatin1(name));
        // clicked is sent for a user's action but not by setChecked, so refreshControls can set
        // the boxes without storing anything.
        connect(box, &QCheckBox::clicked, this, [store = std::move(store)](bool checked) { store(checked); });
        layout->addWidget(box);
        return box;
    };
    DQPreferences *preferences = m_services.preferences;
    m_moveToTrash = addSwitch("CheckBoxTitle_MoveToTrash", "moveToTrash",
                              [preferences](bool on) { preferences->setMoveDuplicatesToTrash(on); });
    m_removeEmptyFolders = addSwitch("CheckBoxTitle_RemoveEmptyFolders", "removeEmptyFolders",
                                     [preferences](bool on) { preferences->setRemoveEmptyFolders(on); });
    m_checkLibraries = addSwitch("CheckBoxTitle_CheckLibraries", "checkLibraries",
                                 [preferences](bool on) { preferences->setAutoUpdateConfigurationFiles(on); });
    // This switch goes through the service functions and not the preferences; refreshControls
    // reads it back with isTrackingEnabled.
    m_sendUsageData = addSwitch("CheckBoxTitle_SendUsageData", "sendUsageData", m_services.setTrackingEnabled);
}

bool DQGeneralTabView::hasReminders()
{
    // The fraction is cut off before comparing, so 1138.5 still counts as 1138 and gives no
    // reminders, while 1139 does.
    return std::floor(DQFrameworkVersion::appKitVersionNumber()) > 1138;
}

void DQGeneralTabView::setupGeneralTabView()
{
    if (!hasReminders())
        return;
    m_schedulerView = new QWidget(this);
    m_schedulerView->setObjectName(QStringLiteral("schedulerView"));
    auto *row = new QHBoxLayout(m_schedulerView);
    row->setContentsMargins(0, 8, 0, 0);
    row->addWidget(new QLabel(text("LabelTitle_CleanupReminder"), m_schedulerView));
    m_scheduleDropdown = new QComboBox(m_schedulerView);
    m_scheduleDropdown->setObjectName(QStringLiteral("scheduleDropdown"));
    for (const char *key : kPeriodKeys)
        m_scheduleDropdown->addItem(text(key));
    row->addWidget(m_scheduleDropdown);
    row->addStretch(1);
    connect(m_scheduleDropdown, &QComboBox::activated, this, &DQGeneralTabView::schedulerSelectionChanged);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_schedulerView);

    const quint64 period = m_services.preferences->schedulePeriod();
    // A stored period beyond the list leaves the first entry showing and the setting untouched.
    // setCurrentIndex does not send activated, so nothing is written back here.
    if (period < quint64(m_scheduleDropdown->count()))
        m_scheduleDropdown->setCurrentIndex(int(period));
}

// Pulls a value to the nearest tick mark if it lies within an eighth of the distance between
// marks, and otherwise leaves it alone. From 0 to 1 with 5 marks the step is 0.25 and the reach
// 0.03125: 0.52 is 0.02 off and becomes 0.5, while 0.55 is 0.05 off and stays. With fewer than two
// marks or an empty range the value comes back unchanged.
double DQGeneralTabView::snappedValue(double value, double minimum, double maximum, int numberOfTickMarks)
{
    if (numberOfTickMarks < 2)
        return value;
    const double step = (maximum - minimum) / (numberOfTickMarks - 1);
    if (step <= 0)
        return value;
    const double offset = value - minimum;
    const double rest = offset - std::round(offset / step) * step;
    return step * 0.125 > std::abs(rest) ? value - rest : value;
}

double DQGeneralTabView::sliderPosition() const
{
    return double(m_slider->value()) / kSliderSteps;
}

// Runs when the handle is let go, so the drag itself stays smooth. If snapping moves the slider,
// setValue sends valueChanged, which stores the new position; if not, the last movement has
// already stored it.
void DQGeneralTabView::sliderValueChanged()
{
    const double snapped = snappedValue(sliderPosition(), 0.0, 1.0, kTickMarks);
    m_slider->setValue(int(std::lround(snapped * kSliderSteps)));
}

void DQGeneralTabView::schedulerSelectionChanged()
{
    if (!hasReminders() || !m_scheduleDropdown)
        return;
    const int index = m_scheduleDropdown->currentIndex();
    // No selection gives -1, and an index past the last known period is not stored either.
    if (index < 0 || index > int(DQSchedulePeriod::Annually))
        return;
    // The choice goes two ways: the number into the preferences, from which the list is set at the
    // next start, and a period object to the service.
    m_services.preferences->setSchedulePeriod(quint64(index));
    m_services.setSchedulePeriod(std::make_shared<const DQSchedulePeriod>(quint64(index)));
}

void DQGeneralTabView::updateSizeLabel()
{
    // Without a manual minimum the scan picks its own, and the label says so.
    DQPreferences *preferences = m_services.preferences;
    const bool manual = preferences->overrideMinSizeDefining();
    m_sizeLabel->setText(DQSizeSliderTransformer::transformedValue(
        manual ? QVariant(preferences->minScanSliderPosition()) : QVariant()));
}

void DQGeneralTabView::refreshControls()
{
    DQPreferences *preferences = m_services.preferences;
    const bool manual = preferences->overrideMinSizeDefining();
    m_overrideMinSize->setChecked(manual);
    {
        // Without the blocker, setValue would run the valueChanged handler and write the position,
        // rounded to a whole step, back into the preferences during a mere refresh.
        const QSignalBlocker blocker(m_slider);
        // Rounded and not cut off, since the position is stored as a float: with 100 steps, 0.29
        // comes out just under 29 and a plain cast would give 28.
        m_slider->setValue(int(std::lround(double(preferences->minScanSliderPosition()) * kSliderSteps)));
    }
    m_slider->setEnabled(manual);
    m_sizeLabel->setEnabled(manual);
    updateSizeLabel();
    m_moveToTrash->setChecked(preferences->moveDuplicatesToTrash());
    m_removeEmptyFolders->setChecked(preferences->removeEmptyFolders());
    m_checkLibraries->setChecked(preferences->autoUpdateConfigurationFiles());
    m_sendUsageData->setChecked(m_services.isTrackingEnabled());
}
