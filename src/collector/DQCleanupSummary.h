#pragma once

#include "collector/DQCleanupSummaryPanel.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>

class DQAdditionalInfoController;
class DQCollectorViewController;
class OVAchievementsController;
class QWidget;

// The end of every removal run: the notification, statistics and achievements of the run, the
// buttons in their after-removal roles, then the summary panel popping up over the dimmed results
// (nothing failed) with the information strip fading in at its foot, or the list of the files that
// could not be removed sliding in (some failed). A stopped run gets neither: the collector stays
// open with the files still marked. Main thread only.
class DQCleanupSummary : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPanelWidth = 353;
    static constexpr int kPanelHeightWithInfo = 417;
    static constexpr int kPanelHeight = 333;
    static constexpr int kPopupMs = 300;
    static constexpr int kStripDelayMs = 1000;
    static constexpr int kStripFadeMs = 400;
    static constexpr int kStripRemoveDelayMs = 300;
    static constexpr int kErrorsListDropMs = 1000;

    // What the summary's Done button does: back to the results, or (after a complete run) a new scan.
    enum class DoneAction { BackToResults, NewScan };

    explicit DQCleanupSummary(DQCollectorViewController *collector);
    ~DQCleanupSummary() override;

    // The summary entry (removeFinishedWithSize:files:completeRemove:stopped:).
    void removeFinishedWithSize(quint64 size, quint64 files, bool completeRemove, bool stopped);

    // The panel's rectangle in the host view (y down).
    QRect achievementsRectWithInfo(bool withInfo) const;
    static QRect achievementsRectWithInfo(bool withInfo, const QSize &viewSize);
    void showAdDitionalInfoView();
    // Whether the advertisement is to be shown.
    bool shouldAdvertiseBRS() const;
    void adButtonPress();
    void dontShowAdAgain();

    DQCleanupSummaryPanel *socialView() const { return m_panel; }
    QWidget *adDitionalInfoView() const;
    QPushButton *closeButton() const { return m_closeButton; }
    OVAchievementsController *achievementsController() const { return m_achievements; }
    DQAdditionalInfoController *addInfoController() const { return m_addInfo; }
    DoneAction doneAction() const { return m_doneAction; }
    QString doneToolTip() const { return m_doneToolTip; }
    bool panelShown() const;
    bool stripShown() const { return m_stripShown; }
    // The panel leaves the collector's view (closeSocialWindow:).
    void removeSocialView();
    // Fades the panel out as the collector closes.
    void fadeOut();

Q_SIGNALS:
    void doneClicked();
    void shareClicked();
    void closeClicked();

private:
    void showPanel(bool withStrip);
    void showErrorsList();
    void popUp(const QRect &frame);

    DQCollectorViewController *m_collector;
    OVAchievementsController *m_achievements;
    DQAdditionalInfoController *m_addInfo;
    QPointer<DQCleanupSummaryPanel> m_panel;
    QPointer<QPushButton> m_closeButton;
    DoneAction m_doneAction = DoneAction::BackToResults;
    QString m_doneToolTip;
    bool m_stripShown = false;
};
