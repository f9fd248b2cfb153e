#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// Drives a modal dialog from the event loop that its exec() runs: calls `act` once on the
// first modal widget of type T that comes up. Any other QMessageBox that comes up is
// recorded and closed, and after a few seconds every modal left open is rejected, so a
// dialog that does not close never hangs the test.
template<typename T>
class ModalWatch : public QObject
{
public:
    explicit ModalWatch(std::function<void(T *)> act)
        : m_act(std::move(act))
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, &ModalWatch::look);
        m_timer.start(10);
    }

    bool acted() const { return m_acted; }
    bool timedOut() const { return m_timedOut; }
    // Texts of the message boxes that came up that were not the dialog under test.
    const QStringList &otherBoxes() const { return m_otherBoxes; }

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *wanted = qobject_cast<T *>(modal); wanted && !m_acted) {
            m_acted = true;
            // Acted on from a queued call, so that a box the dialog opens in its turn is seen:
            // the timer does not fire again while its own slot is still running.
            QMetaObject::invokeMethod(
                this, [this, dialog = QPointer<T>(wanted)] {
                    if (dialog)
                        m_act(dialog);
                },
                Qt::QueuedConnection);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_otherBoxes << box->text();
            box->reject();
            return;
        }
        if (m_clock.elapsed() > 5000) {
            m_timedOut = true;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    std::function<void(T *)> m_act;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_acted = false;
    bool m_timedOut = false;
    QStringList m_otherBoxes;
};
