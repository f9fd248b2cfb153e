#include "whatsthis.h"

#include "helpfilesetting.h"
#include "helpmessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QVariant>
#include <QWhatsThis>
#include <QWidget>

namespace garvelo {

namespace {

const char *const HelpIdProperty = "WhatsThisHelpID";

WhatsThisPresenter &presenter()
{
    static WhatsThisPresenter current;
    return current;
}

// Answers the What's This? mode for every widget that has a help number.
class WhatsThisFilter : public QObject
{
public:
    using QObject::QObject;

    static WhatsThisFilter *instance()
    {
        static WhatsThisFilter *filter = new WhatsThisFilter(QCoreApplication::instance());
        return filter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::QueryWhatsThis && event->type() != QEvent::WhatsThis)
            return QObject::eventFilter(watched, event);
        auto *widget = qobject_cast<QWidget *>(watched);
        const int contextId = widget ? whatsThisHelpId(widget) : 0;
        if (contextId == 0)
            return QObject::eventFilter(watched, event);
        event->accept();
        if (event->type() == QEvent::WhatsThis)
            showWhatsThisTopic(widget, helpFile(), contextId, static_cast<QHelpEvent *>(event)->globalPos());
        return true;
    }
};

} // namespace

void setWhatsThisHelpId(QWidget *widget, int contextId)
{
    widget->setProperty(HelpIdProperty, contextId);
    widget->installEventFilter(WhatsThisFilter::instance());
}

int whatsThisHelpId(const QWidget *widget)
{
    return widget->property(HelpIdProperty).toInt();
}

void showWhatsThis(QWidget *widget)
{
    showWhatsThisTopic(widget, helpFile(), whatsThisHelpId(widget));
}

void showWhatsThisTopic(QWidget *widget, const QString &helpFile, int contextId)
{
    showWhatsThisTopic(widget, helpFile, contextId, widget->mapToGlobal(widget->rect().center()));
}

void showWhatsThisTopic(QWidget *widget, const QString &helpFile, int contextId, const QPoint &globalPos)
{
    // A click in What's This? mode ends the mode, also when the topic cannot be shown.
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    const auto topic = findHelpTopic(widget, helpFile, contextId);
    if (!topic)
        return;
    if (presenter())
        presenter()(globalPos, topic->html, widget);
    else
        QWhatsThis::showText(globalPos, topic->html, widget);
}

void setWhatsThisPresenter(WhatsThisPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

} // namespace garvelo
