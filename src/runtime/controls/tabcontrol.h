#pragma once

#include <QPointF>
#include <QWidget>

#include <vector>

class QTabBar;

namespace garvelo {

// A tabbed dialog: one row of tabs along the top edge and, per tab, the controls placed on
// it in the tab control's own coordinates. Only the tab in front shows its controls; the
// others' are hidden, so the keyboard passes them over. A mouse button released over the
// tab row or over the control where none of its children lies is reported as mouseUp.
class TabControl : public QWidget
{
    Q_OBJECT

public:
    explicit TabControl(QWidget *parent = nullptr);

    int addTab(const QString &caption);
    // Puts `control` on tab `tab`: it becomes a child of the tab control and shows only while
    // that tab is in front.
    void addToTab(int tab, QWidget *control);
    int tabCount() const;
    int currentTab() const;
    void setCurrentTab(int tab);
    QString tabCaption(int tab) const;
    QTabBar *tabBar() const { return m_bar; }
    void setTabFont(const QFont &font);

signals:
    void currentTabChanged(int tab);
    // button, keyboard modifiers, position in twips within the tab control
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF twips);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTab(int tab);

    QTabBar *m_bar;
    std::vector<std::vector<QWidget *>> m_controls;
};

} // namespace garvelo
