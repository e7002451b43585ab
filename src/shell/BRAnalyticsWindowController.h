#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class DQUserDefaults;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QWidget;
struct DQNotification;

// The analytics debug window: every event hit the tracker announces ("AnalyticsEvent"), newest
// first, so a tester can watch what is sent. It exists only when "ShowDebugMenu" is set when the
// program starts; it listens from then on, also while its window is closed, and keeps every event
// until the program ends.
//
// The announcements come on whatever thread made the hit; the list changes on the main thread only.
class BRAnalyticsWindowController : public QObject
{
    Q_OBJECT

public:
    // The table's columns: the hit's category, action, label and value, the property it went to,
    // and whether it waits for the user's decision.
    enum Column {
        CategoryColumn,
        ActionColumn,
        LabelColumn,
        ValueColumn,
        PropertyColumn,
        PostponedColumn,
        ColumnCount
    };

    // The program's controller, or none unless "ShowDebugMenu" read as true at the first call (the
    // start-up makes that call before anything is tracked). Made once, on the main thread first.
    static BRAnalyticsWindowController *sharedInstance();
    // A controller over `defaults`, or none when "ShowDebugMenu" does not read as true there.
    static std::unique_ptr<BRAnalyticsWindowController> create(DQUserDefaults &defaults);
    ~BRAnalyticsWindowController() override;

    static QString windowNibName() { return QStringLiteral("AnalyticsWindow"); }

    // The events received, newest at index 0: each the hit's parameters with "gaid" and "postponed".
    QList<QVariantMap> eventsArray() const { return m_eventsArray; }
    void setEventsArray(const QList<QVariantMap> &events);
    // The window's table model; none before the window is loaded.
    QStandardItemModel *eventsArrayController() const { return m_eventsArrayController; }

    // Builds the window (kept above the other windows) on first showing.
    void loadWindow();
    QWidget *window() const { return m_window.get(); }
    QTableView *tableView() const { return m_tableView; }
    // Loads the window when needed and brings it to the front (the sender is not used).
    void showWindow(QObject *sender = nullptr);

    // The tracker's announcement, from any thread.
    void analyticsReceived(const DQNotification &notification);

private:
    BRAnalyticsWindowController();
    void insertEvent(const QVariantMap &event);
    static QList<QStandardItem *> rowForEvent(const QVariantMap &event);

    QList<QVariantMap> m_eventsArray;
    std::unique_ptr<QWidget> m_window;
    QTableView *m_tableView = nullptr;
    QStandardItemModel *m_eventsArrayController = nullptr;
};
