#pragma once

#include "engine/DQMemberFilter.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// Turns what the user types into the results' search field into the filter the results apply:
// the text exactly as typed (never spliced into a query of any kind) and the field searched, the
// title for search type 0 and the path for any other. Typing is debounced, so a burst of keystrokes
// filters once, 250 ms after the last; clearing the field lists everything at once. Main thread only.
class DQResultsSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 250;

    // `apply` receives each filter that comes due.
    explicit DQResultsSearch(std::function<void(const DQMemberFilter &filter)> apply, QObject *parent = nullptr);

    // The filter for a text and a search type.
    static DQMemberFilter filterFor(const QString &text, int searchType);

    // The field changed: an empty text applies at once, any other after the pause.
    void textChanged(const QString &text, int searchType);
    // Drops a filter still waiting (the field is being cleared along with the results).
    void cancel();
    bool isPending() const;

private:
    std::function<void(const DQMemberFilter &filter)> m_apply;
    QTimer *m_timer;
    DQMemberFilter m_pending;
};
