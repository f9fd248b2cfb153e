#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace garvelo {

// Where within a widget (its own coordinates) it answers What's This?; elsewhere the question
// passes on to its parent as if the widget had no number. An empty function: everywhere.
using WhatsThisArea = std::function<bool(const QPoint &pos)>;

// What's This? help. A widget given a help number answers the What's This? mode (the title
// bar's What's This? button, or Shift+F1, then a click on the widget) with that topic of the
// application's help file (helpFile()), in a pop-up over the widget. A child without a number
// of its own passes the question on to its parent.
void setWhatsThisHelpId(QWidget *widget, int contextId, WhatsThisArea area = {});
// The widget's help number; 0 when it has none.
int whatsThisHelpId(const QWidget *widget);

// Shows the widget's own What's This? topic from the application's help file, as if the user
// had asked for it in What's This? mode.
void showWhatsThis(QWidget *widget);

// Shows topic contextId of helpFile in a What's This? pop-up at globalPos (by default the
// middle of the widget), kept wholly on the screen. A missing file or topic gives the help
// engine's message instead.
void showWhatsThisTopic(QWidget *widget, const QString &helpFile, int contextId);
void showWhatsThisTopic(QWidget *widget, const QString &helpFile, int contextId, const QPoint &globalPos);

// Draws the pop-up. The default is QWhatsThis::showText; tests put in one that records what
// would have been shown. An empty function puts the default back.
using WhatsThisPresenter = std::function<void(const QPoint &globalPos, const QString &html, QWidget *widget)>;
void setWhatsThisPresenter(WhatsThisPresenter presenter);

} // namespace garvelo
