/*
 * Keeps the latest filter in m_pending and hands it to the callback when a single-shot timer runs
 * out.
 */
#include "scan-window/DQResultsSearch.h"

#include <QTimer>

#include <utility>

DQResultsSearch::DQResultsSearch(std::function<void(const DQMemberFilter &filter)> apply, QObject *parent)
    : QObject(parent), m_apply(std::move(apply)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDebounceMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_apply)
            m_apply(m_pending);
    });
}

DQMemberFilter DQResultsSearch::filterFor(const QString &text, int searchType)
{
    DQMemberFilter filter;
    filter.field = searchType == 0 ? DQMemberFilter::Title : DQMemberFilter::Path;
    filter.text = text;
    return filter;
}

void DQResultsSearch::textChanged(const QString &text, int searchType)
{
    m_pending = filterFor(text, searchType);
    if (text.isEmpty()) {
        // m_pending is already the empty filter, so a timer left running would apply it a second
        // time.
        m_timer->stop();
        if (m_apply)
            m_apply(m_pending);
        return;
    }
    // Starting a running timer restarts it: keystrokes at 0, 100 and 200 ms give one filter at
    // about 450 ms.
    m_timer->start();
}

void DQResultsSearch::cancel()
{
    m_timer->stop();
}

bool DQResultsSearch::isPending() const
{
    return m_timer->isActive();
}
