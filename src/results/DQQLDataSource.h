#pragma once

#include "platform/DQObservable.h"

#include <QList>
#include <QString>

#include <memory>

class DQFile;
class QAbstractItemView;

// Another list that can take over the preview panel from the files table: the collector, while it
// is expanded over the results. Not owned by the results browser. The implementer announces
// collectorExpandedKey() (through DQObservable) whenever ready() changes, so the browser can follow
// it, for instance to hide its own scrollers.
class DQQLDataSource : public DQObservable
{
public:
    static QString collectorExpandedKey() { return QStringLiteral("collectorExpanded"); }

    // True while this list, not the files table, is the one to preview.
    virtual bool ready() const = 0;
    // The files to preview, in order.
    virtual QList<std::shared_ptr<DQFile>> objectsForQuickLook() const = 0;
    // The view whose selected row the panel zooms from and which takes the panel's key presses.
    virtual QAbstractItemView *tableViewForQuickLook() const = 0;

protected:
    ~DQQLDataSource() = default;
};
