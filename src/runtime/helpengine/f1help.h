#pragma once

class QWidget;

namespace garvelo {

// F1 help. F1 pressed while the keyboard focus is in the widget (a form, or a control on it)
// opens the help window (winHelp with HelpCommand::Context) at the widget's topic of the
// application's help file, owned by the widget's window. A control without a number of its
// own leaves F1 to the form it stands on.
void setHelpContextId(QWidget *widget, int contextId);
// The widget's help topic number; 0 when it has none.
int helpContextId(const QWidget *widget);

} // namespace garvelo
