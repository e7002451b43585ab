/*
 * Drives the preferences window: it owns the three tabs, swaps them, fits the window to the tab
 * shown and remembers the frame of the resizable ones. A toolbar click or shortcut enters at
 * switchTab(), which hides the old tab, resizes or animates the window, shows the new tab and then
 * sets the size limits. While an animation runs, the limits wait for frameAnimationFinished().
 * m_dontUpdateFrame decides whether the end of a resize is stored, and m_targetFrame holds where
 * the window is heading. Drops on the tables arrive as notifications and go to the matching tab.
 */
#include "shell/preferences/DQPreferencesWindowController.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQNamedImages.h"
#include "results/DQResultsContextMenus.h"
#include "shell/preferences/DQAutoselectTabController.h"
#include "shell/preferences/DQExcludeTabController.h"
#include "shell/preferences/DQFilenamesDropView.h"
#include "shell/preferences/DQGeneralTabView.h"
#include "shell/preferences/DQGeometryStrings.h"
#include "shell/preferences/DQPreferencesWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QThread>
#include <QToolBar>

const QString DQPreferencesWindowController::WindowFrameKey = QStringLiteral("PreferencesWindowFrame");
const QString DQPreferencesWindowController::ScreenName = QStringLiteral("Preferences");

namespace {

// The order of the entries is the order in the toolbar. The identifier becomes the action's object
// name, which selectedToolbarItemIdentifier() returns, while the tag selects the tab.
struct ToolbarItem
{
    int tag;
    const char *identifier;
    const char *titleKey;
    const char *image;
};

constexpr ToolbarItem kToolbarItems[] = {
    {DQPreferencesWindowController::kGeneralTag, "General", "ToolbarItem_General", "PreferencesGeneral"},
    {DQPreferencesWindowController::kExcludeTag, "Exclude", "ToolbarItem_Exclude", "PreferencesExclude"},
    {DQPreferencesWindowController::kAutoselectTag, "Autoselect", "ToolbarItem_Autoselect", "PreferencesAutoselect"},
};

} // namespace

DQPreferencesWindowController &DQPreferencesWindowController::sharedController()
{
    // Kept for the rest of the run, like the window it shows again and again.
    static DQPreferencesWindowController *const controller = new DQPreferencesWindowController;
    return *controller;
}

DQPreferencesWindowController::DQPreferencesWindowController(const DQPreferencesServices &services, QObject *parent)
    : QObject(parent), m_services(services.completed())
{
    m_window = new DQPreferencesWindow;
    m_window->setWindowTitle(DQLocalizedStrings::localizedString(QStringLiteral("WindowTitle_Preferences")));
    buildToolbar();

    m_generalTab = new DQGeneralTabView(m_services, m_window->contentView());
    m_excludeTab = new DQExcludeTabController(m_services, m_window, this);
    m_autoselectTab = new DQAutoselectTabController(m_services, m_window, this);
    for (QWidget *tabView :
         {static_cast<QWidget *>(m_generalTab), m_excludeTab->excludeTabView(), m_autoselectTab->autoSelectTabView()}) {
        // The size each tab was built with is carried across the change of parent, because
        // updateWindowFrame() derives the window's size from it.
        const QSize size = tabView->size();
        tabView->setParent(m_window->contentView());
        tabView->resize(size);
        tabView->hide();
    }

    clearContentView();
    // The window is sized before the tab is shown, and m_currentTabTag, the flag and the limits
    // are set only at the end of the constructor. The startup path neither animates nor stores a
    // frame.
    updateWindowFrame(m_generalTab, true);
    addTabView(m_generalTab);
    toolbarItem(kGeneralTag)->setChecked(true);

    DQNotificationCenter &center = DQNotificationCenter::defaultCenter();
    for (const DQFilenamesDropView *table :
         {m_excludeTab->excludeItemsTable(), m_autoselectTab->autoselectItemsTable()}) {
        // The table's address is captured as the identity of the sender, which
        // itemsDroppedToTableView() compares with the tabs' tables.
        center.addObserver(DQFilenamesDropView::ItemsDroppedNotification, table, this,
                           [this, table](const DQNotification &notification) {
                               itemsDroppedToTableView(notification.object.value<QList<QUrl>>(), table);
                           });
    }
    // Whoever adds to the rules may post from any thread; the table is redrawn on ours.
    center.addObserver(DQResultsContextMenus::itemsAddedToIgnoreListNotification, nullptr, this,
                       [this](const DQNotification &) {
                           // On the controller's own thread the refresh is done before this
                           // handler returns. From another thread it is queued for the tab
                           // controller's thread.
                           QMetaObject::invokeMethod(
                               m_excludeTab, [tab = m_excludeTab] { tab->refreshExcludeItemsFilter(); },
                               QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
                       });

    connect(m_window, &DQPreferencesWindow::tabShortcutPressed, this, &DQPreferencesWindowController::switchTab);
    connect(m_window, &DQPreferencesWindow::windowDidBecomeKey, this, [this] { m_services.trackView(ScreenName); });
    connect(m_window, &DQPreferencesWindow::windowDidEndLiveResize, this,
            &DQPreferencesWindowController::windowDidEndLiveResize);

    setWindowSizable(false);
    m_dontUpdateFrame = false;
    m_currentTabTag = kGeneralTag;
}

DQPreferencesWindowController::~DQPreferencesWindowController()
{
    // The observers capture this controller and its tables, so they go before the window is
    // destroyed. The window has no parent and must be deleted here; the toolbar actions go with
    // it, as their group is its child.
    DQNotificationCenter::defaultCenter().removeObservers(this);
    delete m_window;
}

void DQPreferencesWindowController::buildToolbar()
{
    auto *group = new QActionGroup(m_window);
    group->setExclusive(true);
    for (const ToolbarItem &item : kToolbarItems) {
        auto *action = new QAction(DQNamedImages::icon(QString::fromLatin1(item.image)),
                                   DQLocalizedStrings::localizedString(QString::fromLatin1(item.titleKey)), group);
        action->setObjectName(QString::fromLatin1(item.identifier));
        action->setData(item.tag);
        action->setCheckable(true);
        const int tag = item.tag;
        // Bound to triggered, not toggled: switchToTabTagged() checks the action itself, and that
        // must not start a second switch.
        connect(action, &QAction::triggered, this, [this, tag] { switchTab(tag); });
        m_window->toolBar()->addAction(action);
        m_toolbarItems.append(action);
    }
}

QAction *DQPreferencesWindowController::toolbarItem(int tag) const
{
    for (QAction *action : m_toolbarItems) {
        if (action->data().toInt() == tag)
            return action;
    }
    // Null for a tag without an item, so callers that use the result directly must pass a known
    // tag.
    return nullptr;
}

QString DQPreferencesWindowController::selectedToolbarItemIdentifier() const
{
    // The action group is exclusive, so the first checked action is the only one.
    for (QAction *action : m_toolbarItems) {
        if (action->isChecked())
            return action->objectName();
    }
    return {};
}

bool DQPreferencesWindowController::isAnimatingFrame() const
{
    return m_frameAnimation && m_frameAnimation->state() == QAbstractAnimation::Running;
}

void DQPreferencesWindowController::showWindow()
{
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        QRect frame = m_window->geometry();
        frame.moveCenter(available.center());
        m_window->move(frame.topLeft());
        // During an animation the target must stay what updateWindowFrame() computed, because
        // frameAnimationFinished() sets the window to it. Otherwise the target follows the move.
        if (!isAnimatingFrame())
            m_targetFrame = m_window->geometry();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

QWidget *DQPreferencesWindowController::tabViewForTag(int tag) const
{
    switch (tag) {
    case kGeneralTag:
        return m_generalTab;
    case kExcludeTag:
        return m_excludeTab->excludeTabView();
    case kAutoselectTag:
        return m_autoselectTab->autoSelectTabView();
    default:
        return nullptr;
    }
}

void DQPreferencesWindowController::switchTab(int tag)
{
    // The tag is updated after the switch, because switchToTabTagged() compares the new tab with
    // the one being left.
    switchToTabTagged(tag);
    m_currentTabTag = tag;
}

void DQPreferencesWindowController::switchToTabTagged(int tag)
{
    // By default a switch does not store the frame, so the fixed size of the General tab never
    // replaces the one the user chose for the others. windowDidEndLiveResize() uses the flag up
    // once.
    m_dontUpdateFrame = true;
    QWidget *tabView = tabViewForTag(tag);
    if (!tabView)
        return;
    const bool sizable = tag != kGeneralTag;
    // Between the two resizable tabs the size the user left is the one to keep.
    if (sizable && m_currentTabTag >= kExcludeTag)
        m_dontUpdateFrame = false;
    // The order matters. Hidden tabs keep their size while the window changes; the new tab is
    // measured before it is shown and then follows the window. The limits come last, since they
    // depend on whether an animation has started.
    clearContentView();
    updateWindowFrame(tabView, false);
    addTabView(tabView);
    toolbarItem(tag)->setChecked(true);
    setWindowSizable(sizable);
}

void DQPreferencesWindowController::updateWindowFrame(QWidget *tabView, bool onStartup)
{
    if (tabView != m_generalTab) {
        const std::optional<QRect> stored =
            DQGeometryStrings::rectFromString(m_services.defaults->stringForKey(WindowFrameKey));
        // A setting that does not read as a frame is left alone: the tab keeps the size it has.
        if (stored) {
            // The limits and the stored frame describe the whole window, the tab only the part
            // under the toolbar, so 56 is taken off each height. A stored size of 700 by 556, if
            // within the limits, gives a tab of 700 by 500, and the frame below adds the 56 again.
            // Only the size is used; the stored position is not applied.
            const QSize minimum = minimumSizableSize() - QSize(0, DQPreferencesWindow::kToolbarHeight);
            const QSize maximum = maximumSizableSize() - QSize(0, DQPreferencesWindow::kToolbarHeight);
            tabView->resize(
                qBound(minimum.width(), stored->width(), maximum.width()),
                qBound(minimum.height(), stored->height() - DQPreferencesWindow::kToolbarHeight, maximum.height()));
        }
    }

    if (isAnimatingFrame()) {
        // Stopping early does not emit finished, so the programmatic resize that the animation
        // opened has to be closed here, or later resizes by hand would go unnoticed.
        m_frameAnimation->stop();
        m_window->endProgrammaticResize(m_window->size());
    }
    const QRect current = m_window->geometry();
    const QRect frame(current.x(), current.y(), tabView->width(),
                      tabView->height() + DQPreferencesWindow::kToolbarHeight);
    m_targetFrame = frame;
    // No resize will follow that could use up the flag, so it is cleared here. Otherwise the next
    // resize by hand would not be stored.
    if (frame == current) {
        m_dontUpdateFrame = false;
        return;
    }

    // The limits of the tab being left must not stop the window on its way.
    m_window->beginProgrammaticResize();
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without an animation there is no finished signal, so its closing steps are done at once. On
    // startup the constructor clears the flag itself instead of going through
    // windowDidEndLiveResize().
    if (onStartup || !m_window->isVisible()) {
        m_window->setGeometry(frame);
        m_window->endProgrammaticResize(frame.size());
        if (!onStartup)
            windowDidEndLiveResize();
        return;
    }
    auto *animation = new QPropertyAnimation(m_window, "geometry", this);
    animation->setDuration(kFrameAnimationMilliseconds);
    animation->setStartValue(current);
    animation->setEndValue(frame);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QPropertyAnimation::finished, this, &DQPreferencesWindowController::frameAnimationFinished);
    m_frameAnimation = animation;
    // The animation deletes itself when it stops. The programmatic resize begun above stays open
    // until frameAnimationFinished() or an early stop closes it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DQPreferencesWindowController::frameAnimationFinished()
{
    // Sets the exact target first, as the limits for a fixed window are taken from it, and only
    // then reports the end of the resize, so a frame that is stored is the final one.
    m_window->setGeometry(m_targetFrame);
    m_window->endProgrammaticResize(m_targetFrame.size());
    applySizeLimits();
    windowDidEndLiveResize();
}

void DQPreferencesWindowController::windowDidEndLiveResize()
{
    // Reached both from the window's settle timer and from the end of a tab switch. A skipped
    // store counts once: the flag is cleared either way.
    if (!m_dontUpdateFrame)
        m_services.defaults->setString(WindowFrameKey, DQGeometryStrings::stringFromRect(m_window->geometry()));
    m_dontUpdateFrame = false;
}

void DQPreferencesWindowController::setWindowSizable(bool sizable)
{
    m_sizable = sizable;
    // Limits set during an animation would hold the window back, so only m_sizable is remembered
    // and frameAnimationFinished() applies it.
    if (!isAnimatingFrame())
        applySizeLimits();
}

void DQPreferencesWindowController::applySizeLimits()
{
    // New limits can themselves resize the window. The bracket keeps that from counting as a
    // resize by hand, which would store the frame.
    m_window->beginProgrammaticResize();
    if (m_sizable) {
        m_window->setMinimumSize(minimumSizableSize());
        m_window->setMaximumSize(maximumSizableSize());
    } else {
        // Uses the target, not the current size, so the window is fixed at the size computed for
        // the tab.
        m_window->setFixedSize(m_targetFrame.size());
    }
    m_window->endProgrammaticResize(m_window->size());
}

void DQPreferencesWindowController::clearContentView()
{
    for (QWidget *tabView : {tabViewForTag(kGeneralTag), tabViewForTag(kExcludeTag), tabViewForTag(kAutoselectTag)})
        tabView->hide();
}

void DQPreferencesWindowController::addTabView(QWidget *tabView)
{
    // Places the tab at the content area's origin with its own size.
    tabView->setGeometry(QRect(QPoint(), tabView->size()));
    tabView->show();
}

void DQPreferencesWindowController::itemsDroppedToTableView(const QList<QUrl> &urls, const void *sender)
{
    if (urls.isEmpty())
        return;
    // The drop counts only if the table it came from belongs to the tab on show; any other
    // combination is ignored.
    if (m_currentTabTag == kExcludeTag && sender == m_excludeTab->excludeItemsTable())
        m_excludeTab->itemsDroppedToTableView(urls);
    else if (m_currentTabTag != kExcludeTag && sender == m_autoselectTab->autoselectItemsTable())
        m_autoselectTab->addAutoselectItemsURLs(urls);
}
