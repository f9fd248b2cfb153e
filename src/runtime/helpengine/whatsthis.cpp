#include "whatsthis.h"

#include "helpfilesetting.h"
#include "helpfilter.h"
#include "helpmessage.h"

#include <QHash>
#include <QHelpEvent>
#include <QRegularExpression>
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

// The areas of the widgets that answer only in part of themselves.
QHash<const QWidget *, WhatsThisArea> &areas()
{
    static QHash<const QWidget *, WhatsThisArea> map;
    return map;
}

} // namespace

void setWhatsThisHelpId(QWidget *widget, int contextId, WhatsThisArea area)
{
    widget->setProperty(HelpIdProperty, contextId);
    if (area) {
        if (!areas().contains(widget))
            QObject::connect(widget, &QObject::destroyed, [widget] { areas().remove(widget); });
        areas().insert(widget, std::move(area));
    } else {
        areas().remove(widget);
    }
    detail::watchForHelp(widget);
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
    // The pop-up closes at the first click, so a link in it would lead nowhere: its words
    // show as plain text.
    static const QRegularExpression link(QStringLiteral("</?a(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
    const QString html = QString(topic->html).remove(link);
    if (presenter())
        presenter()(globalPos, html, widget);
    else
        QWhatsThis::showText(globalPos, html, widget); // places itself on the screen
}

void setWhatsThisPresenter(WhatsThisPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

namespace detail {

bool answerWhatsThis(QWidget *widget, QHelpEvent *event)
{
    const int contextId = whatsThisHelpId(widget);
    if (contextId == 0)
        return false;
    const auto area = areas().constFind(widget);
    if (area != areas().constEnd() && !area.value()(event->pos()))
        return false;
    event->accept();
    if (event->type() == QEvent::WhatsThis)
        showWhatsThisTopic(widget, helpFile(), contextId, event->globalPos());
    return true;
}

} // namespace detail

} // namespace garvelo
