#pragma once

class QHelpEvent;
class QKeyEvent;
class QWidget;

namespace garvelo::detail {

// One event filter serves every widget given a help number, for F1 help and What's This?
// help alike. Each kind of help answers in its own file.
void watchForHelp(QWidget *widget);

// The answers. Each returns true when it took the event.
bool answerF1(QWidget *widget, QKeyEvent *event);          // f1help.cpp
bool answerWhatsThis(QWidget *widget, QHelpEvent *event);  // whatsthis.cpp

} // namespace garvelo::detail
