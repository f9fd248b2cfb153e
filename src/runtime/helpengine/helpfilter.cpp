/*
 * Routes key presses and What's This? queries of watched widgets to answerF1 and answerWhatsThis
 * through one shared event filter; an answer returning true consumes the event, otherwise it
 * passes on.
 */
#include "helpfilter.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QWidget>

namespace garvelo::detail {

namespace {

class HelpFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget) {
            switch (event->type()) {
            case QEvent::KeyPress:
                if (answerF1(widget, static_cast<QKeyEvent *>(event)))
                    return true;
                break;
            case QEvent::QueryWhatsThis:
            case QEvent::WhatsThis:
                if (answerWhatsThis(widget, static_cast<QHelpEvent *>(event)))
                    return true;
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void watchForHelp(QWidget *widget)
{
    // Created on the first call and parented to the application object, which owns and deletes it.
    static HelpFilter *const filter = new HelpFilter(QCoreApplication::instance());
    // Installing twice moves the filter to the front; it still runs once per event.
    widget->installEventFilter(filter);
}

} // namespace garvelo::detail
