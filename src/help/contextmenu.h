#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>

#include <functional>

class QMenu;
class QWidget;

namespace garvelo {
class DBGrid;
class TabControl;
} // namespace garvelo

namespace garvelo::help {

// Runs `mouseUp` with the button each time a mouse button is released over one of `parts`
// of `control`, as the control's MouseUp: only while the control is enabled, and, when
// `answersAt` is given, only where it allows the point (in the control's coordinates). The
// left and middle buttons go on to the part as before, so a button still acts on its left
// button; the right button is taken, so that it does nothing but what `mouseUp` does.
void watchMouseUp(QWidget *control, const QList<QWidget *> &parts, std::function<void(Qt::MouseButton)> mouseUp,
                  std::function<bool(const QPoint &)> answersAt = {});

// The parts of a grid where a release counts as over the grid: its cells, both headings and
// the caption bar.
QList<QWidget *> gridParts(const DBGrid *grid);

// The tab control answers only where none of its pages lies: on its row of tabs and on the
// margin around the page in front.
bool tabControlAnswersAt(const TabControl *tabs, const QPoint &pos);

// A right-button handler of a control that carries a What's This? topic. For the right
// button `whatsThisTarget` holds `control` while `menu` pops up at the pointer (its chosen
// item runs inside); whatever the button, it holds no control afterwards.
void controlMouseUp(Qt::MouseButton button, QWidget *control, QPointer<QWidget> &whatsThisTarget, QMenu *menu);

// Shift+F1 anywhere in `window` starts its What's This? mode, as the title bar's What's This?
// button does where the window manager draws one: the next click on a control shows its
// topic.
void addWhatsThisKey(QWidget *window);

// The context menu's "What's This?": the remembered control's topic in the help engine's
// pop-up over the window.
void whatsthisagainClick(QWidget *whatsThisTarget);

} // namespace garvelo::help
