/*
 * Builds a tab control from a QTabBar child kept at the top-left and one list of controls per tab,
 * kept parallel to the bar's tabs by addTab. A change of tab, whether by the bar or by
 * setCurrentTab, runs showTab and then emits currentTabChanged. Mouse releases on the widget and,
 * through an event filter, on the bar are reported in twips relative to the tab control.
 */
#include "tabcontrol.h"

#include "twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace garvelo {

TabControl::TabControl(QWidget *parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    m_bar->setExpanding(false);
    m_bar->setDrawBase(false);
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int tab) {
        showTab(tab);
        emit currentTabChanged(tab);
    });
}

int TabControl::addTab(const QString &caption)
{
    // The list is added before the tab so that showTab, run from the currentChanged that the first
    // tab can fire, finds an entry for it.
    m_controls.emplace_back();
    const int tab = m_bar->addTab(caption);
    // No layout places the bar, so it is sized here to its preferred size after each tab.
    m_bar->resize(m_bar->sizeHint().width(), m_bar->sizeHint().height());
    showTab(m_bar->currentIndex());
    return tab;
}

void TabControl::addToTab(int tab, QWidget *control)
{
    control->setParent(this);
    m_controls.at(static_cast<size_t>(tab)).push_back(control);
    control->setVisible(tab == currentTab());
    // Raising the bar keeps it above controls added later, which would otherwise stack over the
    // tabs.
    m_bar->raise();
}

int TabControl::tabCount() const
{
    return m_bar->count();
}

int TabControl::currentTab() const
{
    return m_bar->currentIndex();
}

void TabControl::setCurrentTab(int tab)
{
    m_bar->setCurrentIndex(tab);
}

QString TabControl::tabCaption(int tab) const
{
    return m_bar->tabText(tab);
}

void TabControl::setTabFont(const QFont &font)
{
    m_bar->setFont(font);
    m_bar->resize(m_bar->sizeHint());
}

void TabControl::showTab(int tab)
{
    // Hide the others first, so that focus never lands on a control of a tab behind.
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (static_cast<int>(i) != tab) {
            for (QWidget *w : m_controls[i])
                w->hide();
        }
    }
    if (tab >= 0 && static_cast<size_t>(tab) < m_controls.size()) {
        for (QWidget *w : m_controls[static_cast<size_t>(tab)])
            w->show();
    }
}

void TabControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    // pixelsToTwips(1) is the number of twips in one pixel, applied to each coordinate.
    emit mouseUp(event->button(), event->modifiers(), QPointF(pixelsToTwips(1) * p.x(), pixelsToTwips(1) * p.y()));
    QWidget::mouseReleaseEvent(event);
}

bool TabControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // The bar's coordinates are mapped into the tab control's so both kinds of mouseUp share
        // one origin. The event still goes on to the bar.
        const QPointF p = m_bar->mapTo(this, me->position());
        emit mouseUp(me->button(), me->modifiers(), QPointF(pixelsToTwips(1) * p.x(), pixelsToTwips(1) * p.y()));
    }
    return QWidget::eventFilter(watched, event);
}

void TabControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bar->move(0, 0);
}

void TabControl::paintEvent(QPaintEvent *)
{
    // The page frame below the row of tabs.
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts one pixel above the bar's bottom edge so the tabs overlap its top line.
    frame.rect = rect().adjusted(0, m_bar->height() - 1, 0, 0);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = m_bar->size();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

} // namespace garvelo
