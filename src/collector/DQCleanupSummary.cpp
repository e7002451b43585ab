/*
 * Closes a removal run: it puts the collector's controls back, records the result and brings in
 * either the summary panel or the list of failed files. removeFinishedWithSize is the entry; it
 * ends in showPanel, in showErrorsList or, after a stop, in neither. showPanel pops the panel up
 * and, when a strip is wanted, prepares it and lets a delayed call to showAdDitionalInfoView drop
 * it in. Panel and strip are reused from run to run, so showPanel sets their parent, place and
 * opacity afresh. Delayed callbacks hold QPointers, because their target can be gone by the time
 * they fire.
 */
#include "collector/DQCleanupSummary.h"

#include "collector/DQAdditionalInfoController.h"
#include "collector/DQCleanupSummaryPanel.h"
#include "collector/DQCollectorAnimator.h"
#include "collector/DQCollectorListModel.h"
#include "collector/DQCollectorOverlay.h"
#include "collector/DQCollectorRemoval.h"
#include "collector/DQCollectorShadowView.h"
#include "collector/DQCollectorTexts.h"
#include "collector/DQCollectorViewController.h"
#include "collector/DQPrinterView.h"
#include "collector/DQPromotionDecision.h"
#include "collector/DQShredderButton.h"
#include "collector/DQShredderView.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowAnalytics.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/DQWindowState.h"
#include "shell/OVAchievementsController.h"

#include <QPropertyAnimation>

#include <cmath>

namespace {

// Promotion events share one action name, so category and label alone tell them apart.
void trackPromo(const QString &category, const QString &label)
{
    DQScanWindowAnalytics::trackEvent(category, QStringLiteral("Brisora Promo"), label);
}

} // namespace

DQCleanupSummary::DQCleanupSummary(DQCollectorViewController *collector)
    : QObject(collector)
    , m_collector(collector)
    , m_achievements(new OVAchievementsController(this))
    , m_addInfo(new DQAdditionalInfoController(this))
{
    // The achievements controller has to exist by now, since the panel reads its totals while it
    // is being constructed. The panel starts without a parent and gets one in showPanel.
    m_panel = new DQCleanupSummaryPanel(m_achievements);
    m_panel->setObjectName(QStringLiteral("socialView"));
    m_panel->hide();
    m_closeButton = new QPushButton(QStringLiteral("\u00d7"), m_panel);
    m_closeButton->setObjectName(QStringLiteral("summaryCloseButton"));
    m_closeButton->setFlat(true);
    m_closeButton->setFixedSize(22, 22);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #8a8a8a; font-size: 18px; }"));
    connect(m_closeButton, &QPushButton::clicked, this, &DQCleanupSummary::closeClicked);
    connect(m_panel, &DQCleanupSummaryPanel::doneClicked, this, &DQCleanupSummary::doneClicked);
    connect(m_panel, &DQCleanupSummaryPanel::shareClicked, this, &DQCleanupSummary::shareClicked);
    // The panel's signals are passed on to the owner, while the strip's two are handled in this
    // class.
    connect(m_addInfo, &DQAdditionalInfoController::adButtonPressed, this, &DQCleanupSummary::adButtonPress);
    connect(m_addInfo, &DQAdditionalInfoController::dontShowAdAgainPressed, this, &DQCleanupSummary::dontShowAdAgain);
}

DQCleanupSummary::~DQCleanupSummary()
{
    // The panel may have no parent, so it is deleted here. If its host destroyed it first, the
    // QPointer is null and nothing happens. A strip placed in the panel goes with it, and its
    // controller then finds a null pointer.
    delete m_panel;
}

QWidget *DQCleanupSummary::adDitionalInfoView() const
{
    return m_addInfo->view();
}

bool DQCleanupSummary::panelShown() const
{
    // isHidden() looks at the panel's own state, so the answer stays true while a window around it
    // is not visible. A panel without a parent counts as not shown.
    return m_panel && m_panel->parent() && !m_panel->isHidden();
}

QRect DQCleanupSummary::achievementsRectWithInfo(bool withInfo, const QSize &viewSize)
{
    const int height = withInfo ? kPanelHeightWithInfo : kPanelHeight;
    // Halves are rounded up to whole pixels: a view 800 wide gives (800 - 353) / 2 = 223.5, so x
    // is 224.
    const int x = int(std::ceil((viewSize.width() - kPanelWidth) / 2.0));
    // Centred, 10 points above the middle.
    const int yUp = int(std::ceil((viewSize.height() - height) / 2.0)) - 10;
    // Turns the y measured upwards into Qt's downward one. In a view 600 high with the strip, yUp
    // is 92 - 10 = 82 and the top edge is 600 - 417 - 82 = 101.
    return {x, viewSize.height() - height - yUp, kPanelWidth, height};
}

QRect DQCleanupSummary::achievementsRectWithInfo(bool withInfo) const
{
    QWidget *host = m_collector->overlay()->hostView();
    // Without a host an invalid size goes in and the rectangle means nothing, which is why
    // showPanel tests the host before it asks for the frame.
    return achievementsRectWithInfo(withInfo, host ? host->size() : QSize());
}

bool DQCleanupSummary::shouldAdvertiseBRS() const
{
    const DQCollectorServices &services = m_collector->services();
    // An unset service means no advertisement. The answer depends on the total kept by the
    // achievements, so removeFinishedWithSize records the run before it asks.
    return services.shouldAdvertise && services.shouldAdvertise(m_achievements->userTotalSize());
}

void DQCleanupSummary::removeFinishedWithSize(quint64 size, quint64 files, bool completeRemove, bool stopped)
{
    DQCollectorOverlay *overlay = m_collector->overlay();
    const DQCollectorServices &services = m_collector->services();
    DQLog::write(QStringLiteral("Removing finished. Complete remove = %1. Removed Count = %2 Size = %3")
                     .arg(int(completeRemove))
                     .arg(files)
                     .arg(size));
    // The services are optional callbacks and are tested before use. This one is called for
    // stopped runs too.
    if (services.postCleanCompleteNotification)
        services.postCleanCompleteNotification(size);
    m_collector->setWindowButtonEnabled(DQMainWindow::Miniaturizable, true);
    overlay->shreddButton()->setText(DQCollectorTexts::buttonText("ButtonTitle_Remove"));
    overlay->shreddButton()->setToolTip(DQCollectorTexts::buttonText("ButtonToolTip_Remove"));
    // Whatever the setting says now: a window opened at the start must not outlive its run.
    m_collector->removal()->closeJunkWindow();
    m_collector->removal()->setShredInProgress(false);
    m_collector->setNeedRefreshing(true);

    const std::shared_ptr<DQDuplicatesController> store = m_collector->duplicatesController();
    // The run also counts as complete when the caller says otherwise but no store exists or no
    // file is left in it, because there are then no results to go back to.
    const bool complete = completeRemove || !store || store->allFiles().empty();

    if (stopped) {
        DQLog::write(QStringLiteral("Removing was stopped by user"));
        m_collector->listModel()->rearrangeObjects();
        m_collector->countDuplicates();
    } else {
        // The second argument is true when files remain. The panel has to be refreshed after this
        // call, since it takes its sizes and level from the achievements.
        m_achievements->shreddingFinishedAndRemoved(size, !complete, m_collector->iPhotoWasLaunched());
        m_panel->refresh();
        DQViewAlpha::setAlphaValue(overlay->collectorList(), 0);
        overlay->collectorList()->hide();
        if (services.removalFinished)
            services.removalFinished(size, qint64(files));
    }
    // Stands after both branches, so the window can be closed again however the run ended.
    m_collector->setWindowButtonEnabled(DQMainWindow::Closable, true);

    // With nothing left to return to, the ways back are closed and Done stands for a new scan. The
    // role is merely stored here; whoever handles doneClicked reads it through doneAction().
    if (complete) {
        m_closeButton->hide();
        overlay->closeCollectorButton()->setEnabled(false);
        overlay->backToResultsFailed()->setEnabled(false);
        m_doneAction = DoneAction::NewScan;
        m_doneToolTip = DQCollectorTexts::buttonText("ButtonToolTip_ScanAnotherFolder");
    } else {
        overlay->closeCollectorButton()->setEnabled(true);
        m_closeButton->setEnabled(true);
        m_closeButton->show();
        overlay->backToResultsFailed()->setEnabled(true);
        m_doneAction = DoneAction::BackToResults;
        m_doneToolTip = DQCollectorTexts::buttonText("ButtonToolTip_BackToResults");
        // After a stop the button is left as it is, because the files are still in the collector.
        if (!stopped)
            overlay->shreddButton()->setEnabled(false);
    }
    m_panel->setToolTip(QString());

    if (!stopped) {
        // A single failed file is enough to bring the error list in place of the panel. The strip
        // is wanted for the photo note or for the advertisement.
        if (m_collector->errorFilesCount() < 1)
            showPanel(m_collector->iPhotoWasLaunched() || shouldAdvertiseBRS());
        else
            showErrorsList();
    }
    m_collector->setWindowState(stopped ? DQWindowStateCollectorOpen : DQWindowStateCleanupComplete);
}

void DQCleanupSummary::showPanel(bool withStrip)
{
    QWidget *host = m_collector->overlay()->hostView();
    if (!host)
        return;
    const QRect frame = achievementsRectWithInfo(withStrip);
    QWidget *strip = adDitionalInfoView();
    // The strip can still be a child of the panel from an earlier run, so it is made transparent
    // before the panel appears, even if no strip is wanted this time.
    if (strip)
        DQViewAlpha::setAlphaValue(strip, 0);
    // Changing the parent hides a widget in Qt, hence the show() below, which is needed even if
    // the panel was visible before.
    m_panel->setParent(host);
    m_panel->setGeometry(frame);
    m_closeButton->move(frame.width() - m_closeButton->width() - 6, 6);
    m_closeButton->raise();
    // An earlier fadeOut may have left the panel fully transparent.
    DQViewAlpha::setAlphaValue(m_panel, 1);
    m_panel->show();
    // Just above the dimming layer.
    m_panel->raise();
    popUp(frame);
    m_stripShown = withStrip;
    if (!withStrip)
        return;
    const bool photoNote = m_collector->iPhotoWasLaunched();
    if (strip) {
        strip->setParent(m_panel);
        strip->resize(frame.width(), strip->sizeHint().height());
        // 100 points up from the panel's foot, from where it drops as it fades in.
        strip->move(0, frame.height() - strip->height() - 100);
        strip->show();
    }
    // The photo note wins over the advertisement when both would apply.
    m_addInfo->prepareInfoViewForMode(photoNote ? 1 : 0);
    QPointer<DQCleanupSummary> self(this);
    m_collector->animator()->after(kStripDelayMs, [self] {
        if (self)
            self->showAdDitionalInfoView();
    });
    // Reached only when a strip is wanted, so a refused advertisement means that the photo note is
    // shown. The label gives the reason: a total below the minimum, or else the other one. Without
    // a minimum service the limit is 0, which no unsigned total can be below.
    if (!shouldAdvertiseBRS()) {
        const DQCollectorServices &services = m_collector->services();
        const quint64 minimum = services.advertisementMinSize ? services.advertisementMinSize() : 0;
        trackPromo(QStringLiteral("Cleanup Complete"),
                   QStringLiteral("Not Shown - ") + (m_achievements->userTotalSize() < minimum
                                                         ? QStringLiteral("Not Enough Space")
                                                         : QStringLiteral("Brisora Present")));
    }
}

void DQCleanupSummary::popUp(const QRect &frame)
{
    // Pops out of its centre: half size, a fifth too large, a tenth too small, then at rest.
    const auto scaled = [&frame](qreal scale) {
        // Scales the size and puts the centre back, so the panel grows in place. A 353 by 417
        // frame passes through about 424 by 500 at 150 ms and 318 by 375 at 270 ms.
        const QSizeF size = QSizeF(frame.size()) * scale;
        QRectF rect(QPointF(), size);
        rect.moveCenter(QRectF(frame).center());
        return rect.toRect();
    };
    auto *popup = new QPropertyAnimation(m_panel, "geometry", m_panel);
    popup->setObjectName(QStringLiteral("popup"));
    popup->setDuration(kPopupMs);
    popup->setKeyValueAt(0, scaled(0.5));
    popup->setKeyValueAt(0.5, scaled(1.2));
    popup->setKeyValueAt(0.9, scaled(0.9));
    // Ends on the frame itself and not on a scaled copy, so no rounding is left in the resting
    // place.
    popup->setKeyValueAt(1, frame);
    popup->start(QAbstractAnimation::DeleteWhenStopped);
}

void DQCleanupSummary::showErrorsList()
{
    DQCollectorOverlay *overlay = m_collector->overlay();
    QWidget *errors = overlay->errorsList();
    const QRect frame = overlay->frameOfCollectorList();
    errors->setGeometry(frame);
    // Starts a full list height plus 40 above the collector list's frame: a frame at y 60 and 300
    // high gives 60 - 300 - 40 = -280. The delayed layoutErrorsList takes over from there.
    errors->move(overlay->collectorList()->x(), frame.y() - frame.height() - 40);
    DQViewAlpha::setAlphaValue(errors, 1);
    errors->show();
    // Under the printer's top piece, out of which it comes.
    errors->stackUnder(overlay->printerTop());
    overlay->failedSizeField()->setText(
        DQLocalizedStrings::format(QStringLiteral("TextFieldString_TotalUndeletedSize"), QStringLiteral("Localizable"),
                                   QVariantList{DQSizeText::stringWithSize(m_collector->failedSize())}));
    // The model is filled before the delayed layout runs, so the layout finds the failed files in
    // it.
    m_collector->failedModel()->setFiles(m_collector->failedFiles());
    QPointer<DQCollectorViewController> collector(m_collector);
    m_collector->animator()->after(DQCollectorViewController::kLayoutDelayMs, [collector] {
        if (collector)
            collector->removal()->layoutErrorsList();
    });
}

void DQCleanupSummary::showAdDitionalInfoView()
{
    QWidget *strip = adDitionalInfoView();
    if (!m_collector->iPhotoWasLaunched())
        trackPromo(QStringLiteral("Cleanup Complete"), QStringLiteral("Shown"));
    if (!strip || !m_panel)
        return;
    // The pop-up takes 300 ms and this comes after 1000 ms, so the panel's height is at rest when
    // it is read. From 100 above the foot to 8 below it, the strip falls 108 points.
    m_collector->animator()->moveTo(strip, QPoint(0, m_panel->height() - strip->height() + 8), kStripFadeMs, {},
                                    QEasingCurve::OutQuad);
    DQViewAlpha::animateAlphaValue(strip, 1, kStripFadeMs);
}

void DQCleanupSummary::adButtonPress()
{
    // With the photo note there is no advertisement to follow, so the press is neither counted nor
    // opened.
    if (m_collector->iPhotoWasLaunched())
        return;
    trackPromo(QStringLiteral("Cleanup"), QStringLiteral("Clicked"));
    if (m_collector->services().openUrl)
        m_collector->services().openUrl(DQPromotionDecision::promotionLink());
}

void DQCleanupSummary::dontShowAdAgain()
{
    if (!m_collector->iPhotoWasLaunched())
        trackPromo(QStringLiteral("Cleanup"), QStringLiteral("Don't Show Again"));
    m_addInfo->dontShowInfoAgain();
    m_stripShown = false;
    if (m_panel) {
        // No start value is set, so the animation begins at the panel's present geometry. In an
        // 800 by 600 view the height goes from 417 to 333 and the top from 101 to 143, as the
        // smaller panel is placed anew.
        auto *shrink = new QPropertyAnimation(m_panel, "geometry", m_panel);
        shrink->setDuration(DQCollectorAnimator::kDefaultMs);
        shrink->setEndValue(achievementsRectWithInfo(false));
        shrink->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QPointer<QWidget> strip(adDitionalInfoView());
    if (!strip)
        return;
    DQViewAlpha::animateAlphaValue(strip, 0);
    // The strip is hidden, not deleted, and stays in the panel for a later showPanel. The guard
    // covers a panel destroyed during the delay.
    m_collector->animator()->after(kStripRemoveDelayMs, [strip] {
        if (strip)
            strip->hide();
    });
}

void DQCleanupSummary::removeSocialView()
{
    if (!m_panel)
        return;
    m_panel->hide();
    // Without a parent the panel outlives the host view and waits for the next showPanel; until
    // then the destructor is what frees it.
    m_panel->setParent(nullptr);
}

void DQCleanupSummary::fadeOut()
{
    // Changes the opacity alone: the panel keeps its parent and still counts as shown until
    // removeSocialView.
    if (m_panel && m_panel->parent())
        DQViewAlpha::animateAlphaValue(m_panel, 0);
}
