#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

namespace garvelo {

class DBGridModel;
class RowGate;

// The table part of a data-bound grid. Its vertical header is the record selector. Picking a
// cell in another row makes that row the data source's current row, and the current cell
// follows the data source when it moves. A value the grid refuses after Enter or Tab stays in
// its editor for correction; Escape in the editor reverts the cell, Escape outside it drops
// the row's pending change (a new row being typed included). Delete removes the selected rows
// when the grid allows it. Tab moves the focus on to the next control of the window; in an
// open cell editor it moves to the next cell.
class DBGridView : public QTableView
{
    Q_OBJECT

public:
    explicit DBGridView(DBGridModel *model, QWidget *parent = nullptr);
    ~DBGridView() override;

    DBGridModel *gridModel() const { return m_model; }

    // Puts the current cell on `row`, the data source's current row (-1: leaves it). A grid
    // on a page behind follows once it is shown, so that a walk over every row (a report)
    // costs it nothing.
    void followCurrentRecord(int row);

    // Searching by typed letters would read every row of a large table.
    void keyboardSearch(const QString &) override {}

    // While set, an open cell editor neither commits nor closes when it loses the focus: a
    // message about its refused value is being shown over the window, and the editor waits
    // with the value for correction.
    void setEditorHeld(bool held) { m_editorHeld = held; }

    using QTableView::edit;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void deleteSelectedRows();

    DBGridModel *m_model;
    RowGate *m_gate;
    QPersistentModelIndex m_editing;   // the cell of the open editor
    QPointer<QWidget> m_keepEditor;    // an editor whose value was just refused
    QPersistentModelIndex m_moveTo;    // the cell a refusal asks to correct, when not this one
    bool m_editorHeld = false;
    bool m_followWhenShown = false;    // the current row moved while the grid was hidden
};

} // namespace garvelo
