#pragma once

#include "shell/preferences/DQPreferencesServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

class DQAutoselectTabController;
class DQExcludeTabController;
class DQGeneralTabView;
class DQPreferencesWindow;
class QAction;
class QPropertyAnimation;

// The preferences window: General (fixed size), Exclude and Auto-select (resizable, at the size
// the user last gave either of them, remembered as "PreferencesWindowFrame"). One controller per
// run, made on first use; its window is built once and shown again each time.
//
// Switching tabs keeps the window's top edge in place and animates to the new size. Only a size
// the user chose is remembered: a resize by hand, or a switch between the two resizable tabs;
// the General size and the step from General to a resizable tab are never stored.
//
// Main thread only.
class DQPreferencesWindowController : public QObject
{
    Q_OBJECT

public:
    static const QString WindowFrameKey; // "PreferencesWindowFrame"
    static const QString ScreenName;     // "Preferences"
    static constexpr int kGeneralTag = 1;
    static constexpr int kExcludeTag = 2;
    static constexpr int kAutoselectTag = 3;
    static constexpr int kFrameAnimationMilliseconds = 200;
    static QSize minimumSizableSize() { return {555, 353}; }
    static QSize maximumSizableSize() { return {1024, QWIDGETSIZE_MAX}; }

    // The program's controller, made on first use.
    static DQPreferencesWindowController &sharedController();

    explicit DQPreferencesWindowController(const DQPreferencesServices &services = {}, QObject *parent = nullptr);
    ~DQPreferencesWindowController() override;

    // Centres the window on the screen and brings it to the front.
    void showWindow();
    void showPreferences() { showWindow(); }

    DQPreferencesWindow *window() const { return m_window; }
    DQGeneralTabView *generalTabView() const { return m_generalTab; }
    DQExcludeTabController *excludeTab() const { return m_excludeTab; }
    DQAutoselectTabController *autoselectTab() const { return m_autoselectTab; }
    QAction *toolbarItem(int tag) const;
    // The identifier of the toolbar item shown as selected: "General", "Exclude" or "Autoselect".
    QString selectedToolbarItemIdentifier() const;

    qint64 currentTabTag() const { return m_currentTabTag; }
    bool dontUpdateFrame() const { return m_dontUpdateFrame; }
    bool isWindowSizable() const { return m_sizable; }
    bool isAnimatingFrame() const;
    // Where the window is going (where it is, once no animation runs).
    QRect targetFrame() const { return m_targetFrame; }

    // Action of the toolbar items, and the tab shortcuts: switches and records the tag.
    void switchTab(int tag);
    void switchToTabTagged(int tag);
    // The end of a resize (by hand, or of a tab switch's animation).
    void windowDidEndLiveResize();

private:
    void buildToolbar();
    void updateWindowFrame(QWidget *tabView, bool onStartup);
    void setWindowSizable(bool sizable);
    void applySizeLimits();
    void clearContentView();
    void addTabView(QWidget *tabView);
    void frameAnimationFinished();
    void itemsDroppedToTableView(const QList<QUrl> &urls, const void *sender);
    QWidget *tabViewForTag(int tag) const;

    DQPreferencesServices m_services;
    DQPreferencesWindow *m_window = nullptr;
    DQGeneralTabView *m_generalTab = nullptr;
    DQExcludeTabController *m_excludeTab = nullptr;
    DQAutoselectTabController *m_autoselectTab = nullptr;
    QList<QAction *> m_toolbarItems;
    QPointer<QPropertyAnimation> m_frameAnimation;
    QRect m_targetFrame;

    bool m_dontUpdateFrame = false;
    bool m_sizable = false;
    qint64 m_currentTabTag = 0;
};
