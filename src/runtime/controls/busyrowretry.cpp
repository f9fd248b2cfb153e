/*
 * Gathers the rows a grid failed to read into one range. After a single-shot pause, it emits
 * retryDue for that range. noteUnread widens the range, scheduleRetry starts the pause, and retry
 * clears the state before emitting.
 */
#include "busyrowretry.h"

#include <QTimer>

#include <algorithm>

namespace garvelo {

BusyRowRetry::BusyRowRetry(std::chrono::milliseconds pause, QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(pause);
    connect(m_timer, &QTimer::timeout, this, &BusyRowRetry::retry);
}

void BusyRowRetry::noteUnread(int row) const
{
    m_holding = true;
    // Gaps are covered: noting 7, then 3, then 5 gives 3 to 7.
    m_first = m_first < 0 ? row : std::min(m_first, row);
    m_last = std::max(m_last, row);
}

void BusyRowRetry::scheduleRetry()
{
    if (m_holding && !m_timer->isActive())
        m_timer->start();
}

void BusyRowRetry::clear()
{
    m_timer->stop();
    m_holding = false;
    m_first = m_last = -1;
}

void BusyRowRetry::retry()
{
    const int first = m_first;
    const int last = m_last;
    // The state is cleared before the signal, so rows that fail again while it is handled start a
    // new range.
    m_holding = false;
    m_first = m_last = -1;
    if (first >= 0)
        emit retryDue(first, last);
}

} // namespace garvelo
