#pragma once

#include <QObject>

#include <chrono>

class QTimer;

namespace garvelo {

// The rows a grid could not read because another program holds the file. Once one row has
// failed, no other is read until the retry, so that one paint waits at most once on the busy
// timeout; after a pause the rows noted are asked for again (retryDue()).
//
// Noting a row is a memo a const read may keep, like a row cache; only scheduleRetry(),
// called once the paint that met the rows is over, starts the pause.
class BusyRowRetry : public QObject
{
    Q_OBJECT

public:
    BusyRowRetry(std::chrono::milliseconds pause, QObject *parent);

    // True from the first row that could not be read until the retry.
    bool isHolding() const { return m_holding; }
    // Notes a row that could not be read now, or was not read because rows are held.
    void noteUnread(int row) const;
    // Starts the pause before the retry, when rows were noted and none is under way.
    void scheduleRetry();
    // Forgets every row noted and stops a retry under way (another record set in use).
    void clear();

signals:
    // The pause is over: rows `first` to `last` are to be read again.
    void retryDue(int first, int last);

private:
    void retry();

    QTimer *m_timer;
    mutable bool m_holding = false;
    mutable int m_first = -1;
    mutable int m_last = -1;
};

} // namespace garvelo
