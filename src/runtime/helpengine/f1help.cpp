#include "f1help.h"

#include "helpfilesetting.h"
#include "winhelp.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace garvelo {

namespace {

const char *const HelpIdProperty = "HelpContextID";

// Takes F1 for every widget that has a help topic. Key events a control does not use pass on
// to its parent, so the nearest widget with a topic answers.
class F1Filter : public QObject
{
public:
    using QObject::QObject;

    static F1Filter *instance()
    {
        static F1Filter *filter = new F1Filter(QCoreApplication::instance());
        return filter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !widget)
            return QObject::eventFilter(watched, event);
        const int contextId = helpContextId(widget);
        if (contextId == 0)
            return QObject::eventFilter(watched, event);
        event->accept();
        winHelp(widget->window(), helpFile(), HelpCommand::Context, contextId);
        return true;
    }
};

} // namespace

void setHelpContextId(QWidget *widget, int contextId)
{
    widget->setProperty(HelpIdProperty, contextId);
    widget->installEventFilter(F1Filter::instance());
}

int helpContextId(const QWidget *widget)
{
    return widget->property(HelpIdProperty).toInt();
}

} // namespace garvelo
