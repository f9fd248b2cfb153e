#include "contextmenu.h"

#include "runtime/controls/dbgrid.h"
#include "runtime/controls/dbgridview.h"
#include "runtime/controls/tabcontrol.h"
#include "runtime/helpengine/whatsthis.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QWhatsThis>

namespace garvelo::help {

namespace {

// Watches the parts of one control. A release that a part leaves unused travels on to its
// parents, so the same release can pass another watched part: it is answered once. The right
// button is the menu's alone: its press and release do nothing else to the control (a grid
// keeps its current row and opens no cell).
class MouseUpWatch : public QObject
{
public:
    MouseUpWatch(QWidget *control, std::function<void(Qt::MouseButton)> mouseUp, std::function<bool(const QPoint &)> answersAt)
        : QObject(control), m_control(control), m_mouseUp(std::move(mouseUp)), m_answersAt(std::move(answersAt))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
            || !m_control->isEnabled())
            return false;
        const auto *me = static_cast<QMouseEvent *>(event);
        auto *part = static_cast<QWidget *>(watched);
        if (m_answersAt && !m_answersAt(part->mapTo(m_control, me->position().toPoint())))
            return false;
        const bool right = me->button() == Qt::RightButton;
        if (type != QEvent::MouseButtonRelease)
            return right;
        const auto key = std::make_tuple(me->timestamp(), me->globalPosition().toPoint(), me->button());
        if (key == m_last)
            return right;
        m_last = key;
        m_mouseUp(me->button());
        return right;
    }

private:
    QWidget *m_control;
    std::function<void(Qt::MouseButton)> m_mouseUp;
    std::function<bool(const QPoint &)> m_answersAt;
    std::tuple<quint64, QPoint, Qt::MouseButton> m_last{0, QPoint(), Qt::NoButton};
};

} // namespace

void watchMouseUp(QWidget *control, const QList<QWidget *> &parts, std::function<void(Qt::MouseButton)> mouseUp,
                  std::function<bool(const QPoint &)> answersAt)
{
    auto *watch = new MouseUpWatch(control, std::move(mouseUp), std::move(answersAt));
    for (QWidget *part : parts)
        part->installEventFilter(watch);
}

QList<QWidget *> gridParts(const DBGrid *grid)
{
    QList<QWidget *> parts{grid->view()->viewport(), grid->view()->horizontalHeader()->viewport(),
                           grid->view()->verticalHeader()->viewport(), grid->captionBar()};
    // The corner above the record selectors.
    if (auto *corner = grid->view()->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        parts << corner;
    return parts;
}

bool tabControlAnswersAt(const TabControl *tabs, const QPoint &pos)
{
    const QWidget *child = tabs->childAt(pos);
    return !child || child == tabs->tabBar() || tabs->tabBar()->isAncestorOf(child);
}

void controlMouseUp(Qt::MouseButton button, QWidget *control, QPointer<QWidget> &whatsThisTarget, QMenu *menu)
{
    if (button == Qt::RightButton) {
        whatsThisTarget = control;
        // Returns once the menu has closed, chosen from or dismissed.
        menu->exec(QCursor::pos());
    }
    whatsThisTarget = nullptr;
}

void addWhatsThisKey(QWidget *window)
{
    QAction *key = QWhatsThis::createAction(window);
    key->setObjectName(QStringLiteral("whatsThisMode"));
    key->setShortcutContext(Qt::WindowShortcut);
    window->addAction(key);
}

void whatsthisagainClick(QWidget *whatsThisTarget)
{
    showWhatsThis(whatsThisTarget);
}

} // namespace garvelo::help
