/*
 * Shows analytics events in a table as they are announced. A notification may come on any thread,
 * so its event is first handed to the main thread; there it goes into the event list and, once the
 * window has been built, into the table model too. The list is the lasting record: the model does
 * not exist before the window is loaded and is then filled from the list. From that moment both
 * have to change together and keep one order, row 0 being index 0.
 */
#include "shell/BRAnalyticsWindowController.h"

#include "engine/services/BRAnalyticsParameterKey.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "shell/DupliqaAppDelegate.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

// The first call settles the answer for the whole run, a null one included: changing the setting
// later has no effect until the next start. Callers have to be ready for null.
BRAnalyticsWindowController *BRAnalyticsWindowController::sharedInstance()
{
    // Decided once, and kept for the whole process: events keep arriving from other threads until
    // the very end, so the listener is never torn down.
    static BRAnalyticsWindowController *const shared = create(DQUserDefaults::standard()).release();
    return shared;
}

std::unique_ptr<BRAnalyticsWindowController> BRAnalyticsWindowController::create(DQUserDefaults &defaults)
{
    if (!defaults.boolForKey(DupliqaAppDelegate::ShowDebugMenuKey))
        return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<BRAnalyticsWindowController>(new BRAnalyticsWindowController());
}

BRAnalyticsWindowController::BRAnalyticsWindowController()
{
    // Passing `this` as the observer is what lets the destructor take the registration back.
    DQNotificationCenter::defaultCenter().addObserver(
        BRAnalyticsEventNotification, nullptr, this,
        [this](const DQNotification &notification) { analyticsReceived(notification); });
}

BRAnalyticsWindowController::~BRAnalyticsWindowController()
{
    // The callback holds a bare `this`, so it must not outlive the object.
    DQNotificationCenter::defaultCenter().removeObservers(this);
}

void BRAnalyticsWindowController::analyticsReceived(const DQNotification &notification)
{
    // The event is copied into the task, because the notification is only a reference and the task
    // may run after this call has returned. The controller may be gone by then as well, so the
    // task checks a weak pointer first.
    DQMainThread::runAsync([self = QPointer(this), event = notification.userInfo] {
        if (self)
            self->insertEvent(event);
    });
}

void BRAnalyticsWindowController::insertEvent(const QVariantMap &event)
{
    // The list takes the event even without a window. Prepending here and inserting at row 0 below
    // keep list and table in step.
    m_eventsArray.prepend(event);
    if (m_eventsArrayController)
        m_eventsArrayController->insertRow(0, rowForEvent(event));
}

// Replaces the whole history in the order given, so the caller passes the newest event first.
// Before the window is loaded only the list changes, and loadWindow() builds the rows from it.
void BRAnalyticsWindowController::setEventsArray(const QList<QVariantMap> &events)
{
    m_eventsArray = events;
    if (!m_eventsArrayController)
        return;
    // Removing the rows leaves the column headers in place, which clearing the model would not.
    m_eventsArrayController->removeRows(0, m_eventsArrayController->rowCount());
    for (const QVariantMap &event : m_eventsArray)
        m_eventsArrayController->appendRow(rowForEvent(event));
}

// Makes new items that belong to the model once the row is inserted. A missing key gives an empty
// cell, or "NO" in the postponed column.
QList<QStandardItem *> BRAnalyticsWindowController::rowForEvent(const QVariantMap &event)
{
    const auto cell = [](const QString &text) {
        auto *item = new QStandardItem(text);
        item->setEditable(false);
        return item;
    };
    // Starts as six null pointers, filled by column number, so a column added to the enum needs
    // its own line here.
    QList<QStandardItem *> row(ColumnCount);
    row[CategoryColumn] = cell(event.value(BRAnalyticsEventCategory).toString());
    row[ActionColumn] = cell(event.value(BRAnalyticsEventAction).toString());
    row[LabelColumn] = cell(event.value(BRAnalyticsEventLabel).toString());
    row[ValueColumn] = cell(event.value(BRAnalyticsEventValue).toString());
    row[PropertyColumn] = cell(event.value(QStringLiteral("gaid")).toString());
    row[PostponedColumn] =
        cell(event.value(QStringLiteral("postponed")).toBool() ? QStringLiteral("YES") : QStringLiteral("NO"));
    return row;
}

void BRAnalyticsWindowController::loadWindow()
{
    // A second call would otherwise build a new window and lose the table's selection and scroll
    // position.
    if (m_window)
        return;
    // A tester's tool: it stays above the program's windows, like a status window.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    m_window->setObjectName(windowNibName());
    m_window->setWindowTitle(QStringLiteral("Analytics"));
    m_window->resize(720, 360);

    // The window is the parent of model and table, so the raw pointers to them hold as long as
    // m_window does.
    m_eventsArrayController = new QStandardItemModel(0, ColumnCount, m_window.get());
    m_eventsArrayController->setHorizontalHeaderLabels({QStringLiteral("Category"), QStringLiteral("Action"),
                                                        QStringLiteral("Label"), QStringLiteral("Value"),
                                                        QStringLiteral("Property"), QStringLiteral("Postponed")});
    // Catches up on events that came before the first showing; they are already newest first, so
    // appending keeps the order.
    for (const QVariantMap &event : m_eventsArray)
        m_eventsArrayController->appendRow(rowForEvent(event));

    m_tableView = new QTableView(m_window.get());
    m_tableView->setObjectName(QStringLiteral("eventsTable"));
    m_tableView->setModel(m_eventsArrayController);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->setDefaultSectionSize(m_tableView->fontMetrics().height() + 8);
    // Widths can be set only now that the model has given the table its columns. These five take
    // 600 of the window's 720, and the stretched last column gets what is left.
    m_tableView->setColumnWidth(CategoryColumn, 120);
    m_tableView->setColumnWidth(ActionColumn, 170);
    m_tableView->setColumnWidth(LabelColumn, 150);
    m_tableView->setColumnWidth(ValueColumn, 50);
    m_tableView->setColumnWidth(PropertyColumn, 110);

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
}

void BRAnalyticsWindowController::showWindow(QObject *sender)
{
    Q_UNUSED(sender);
    loadWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
