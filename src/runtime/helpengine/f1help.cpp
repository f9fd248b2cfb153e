#include "f1help.h"

#include "helpfilesetting.h"
#include "helpfilter.h"
#include "winhelp.h"

#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace garvelo {

namespace {
const char *const HelpIdProperty = "HelpContextID";
} // namespace

void setHelpContextId(QWidget *widget, int contextId)
{
    widget->setProperty(HelpIdProperty, contextId);
    detail::watchForHelp(widget);
}

int helpContextId(const QWidget *widget)
{
    return widget->property(HelpIdProperty).toInt();
}

namespace detail {

// Key events a control does not use pass on to its parent, so the nearest widget with a
// topic answers.
bool answerF1(QWidget *widget, QKeyEvent *key)
{
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int contextId = helpContextId(widget);
    if (contextId == 0)
        return false;
    key->accept();
    winHelp(widget->window(), helpFile(), HelpCommand::Context, contextId);
    return true;
}

} // namespace detail

} // namespace garvelo
