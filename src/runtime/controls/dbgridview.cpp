#include "dbgridview.h"

#include "dbgridmodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStyleOptionHeader>

#include <algorithm>

namespace garvelo {

// Lets the current cell move to another row only when the data source can move there: the
// data source's rules (save a changed row first, keep a refused one) decide every pick, by
// mouse, keyboard or record selector alike.
class RowGate : public QItemSelectionModel
{
public:
    RowGate(DBGridModel *model, QObject *parent) : QItemSelectionModel(model, parent), m_model(model) {}

    using QItemSelectionModel::select;

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        m_blocked = false;
        if (!m_following && index.isValid() && index.row() != m_model->currentRecordRow()) {
            bool moved = false;
            {
                QScopedValueRollback picking(m_picking, true);
                moved = m_model->makeCurrent(index.row());
            }
            if (!moved) {
                // The selection that comes with this pick is dropped too; the cursor goes to the
                // cell to correct, if the refusal names one.
                m_blocked = true;
                const QModelIndex fault = m_model->faultCell();
                if (fault.isValid())
                    QItemSelectionModel::setCurrentIndex(fault, QItemSelectionModel::ClearAndSelect);
                return;
            }
        }
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (!m_blocked)
            QItemSelectionModel::select(selection, command);
    }

    // Moves the current cell without asking the data source (it has moved already).
    void follow(const QModelIndex &index)
    {
        m_blocked = false;
        QScopedValueRollback following(m_following, true);
        QItemSelectionModel::setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }

    bool isPicking() const { return m_picking; }
    void unblock() { m_blocked = false; }

private:
    DBGridModel *m_model;
    bool m_following = false;
    bool m_picking = false;
    bool m_blocked = false;
};

// The record selector: a column as wide as its widest mark, whatever row is current. Qt's own
// header measures the first and last hundred rows' labels on every change of the current row,
// which costs a grid that follows a walk over every row its time, and would make the column
// change width as the mark moves in and out of the rows it measures.
class RecordSelectorHeader : public QHeaderView
{
public:
    explicit RecordSelectorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionsClickable(true); // a click picks the row
    }

    QSize sizeHint() const override
    {
        if (!m_hint.isValid()) {
            ensurePolished();
            // Measured as Qt measures a section: in bold, the way a highlighted one shows.
            QFont bold = font();
            bold.setBold(true);
            int width = 0;
            for (const QString &mark : DBGridModel::recordSelectorMarks()) {
                QStyleOptionHeader option;
                initStyleOption(&option);
                option.section = 0;
                option.text = mark;
                option.textAlignment = Qt::AlignCenter;
                option.fontMetrics = QFontMetrics(bold);
                width = qMax(width, style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width());
            }
            m_hint = QSize(width, defaultSectionSize());
        }
        return m_hint;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_hint = QSize();
        QHeaderView::changeEvent(event);
    }

private:
    mutable QSize m_hint;
};

DBGridView::DBGridView(DBGridModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setVerticalHeader(new RecordSelectorHeader(this));
    setModel(model);
    m_gate = new RowGate(model, this);
    QItemSelectionModel *initial = selectionModel();
    setSelectionModel(m_gate);
    delete initial;
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control of the window; inside an open cell editor it
    // still moves along the row.
    setTabKeyNavigation(false);
    setWordWrap(false);
    connect(model, &DBGridModel::currentRecordChanged, this, &DBGridView::followCurrentRecord);
}

DBGridView::~DBGridView() = default;

void DBGridView::followCurrentRecord(int row)
{
    if (!isVisible()) {
        m_followWhenShown = true;
        return;
    }
    if (m_gate->isPicking() || row < 0 || model()->columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    const QModelIndex to = model()->index(row, current.isValid() ? current.column() : 0);
    m_gate->follow(to);
    scrollTo(to);
}

bool DBGridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A cell whose row cannot be read just now shows empty; an editor opened on it and left
    // as it is would clear the field.
    if (index.isValid() && (m_model->flags(index) & Qt::ItemIsEditable) && !m_model->isReadable(index)) {
        m_model->retryUnreadRowsLater();
        return false;
    }
    const bool editing = QTableView::edit(index, trigger, event);
    if (editing && state() == QAbstractItemView::EditingState)
        m_editing = index;
    return editing;
}

void DBGridView::commitData(QWidget *editor)
{
    if (m_editorHeld)
        return;
    QTableView::commitData(editor);
    m_keepEditor = nullptr;
    m_moveTo = QPersistentModelIndex();
    // The model names the cell to correct when it refused this commit.
    const QModelIndex fault = m_model->faultCell();
    if (!fault.isValid())
        return;
    if (fault != m_editing)
        m_moveTo = fault; // this value is held; another field of the row must be corrected
    else
        m_keepEditor = editor;
}

void DBGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_editorHeld && hint == QAbstractItemDelegate::NoHint)
        return;
    const bool explicitCommit = hint == QAbstractItemDelegate::SubmitModelCache
                                || hint == QAbstractItemDelegate::EditNextItem
                                || hint == QAbstractItemDelegate::EditPreviousItem;
    if (editor == m_keepEditor && explicitCommit && currentIndex() == m_editing) {
        m_keepEditor = nullptr;
        editor->setFocus();
        return;
    }
    m_keepEditor = nullptr;
    if (hint == QAbstractItemDelegate::RevertModelCache)
        m_model->revertCell(m_editing);
    const QModelIndex moveTo = m_moveTo;
    m_moveTo = QPersistentModelIndex();
    if (moveTo.isValid()) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        setCurrentIndex(moveTo);
        if (explicitCommit)
            edit(moveTo);
        return;
    }
    const QModelIndex edited = m_editing;
    if (hint == QAbstractItemDelegate::EditNextItem && edited.isValid() && edited.row() == m_model->newRowLine()
        && edited.column() == m_model->columnCount() - 1) {
        // Tab past the last cell of the new-row line writes the row there and goes on to the
        // fresh line that follows it (or to the cell a refusal names), not round to the top.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex next =
            m_model->saveNewRow() ? m_model->index(m_model->newRowLine(), 0) : QModelIndex(m_model->faultCell());
        if (next.isValid()) {
            setCurrentIndex(next);
            edit(next);
        }
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void DBGridView::keyPressEvent(QKeyEvent *event)
{
    m_gate->unblock();
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Delete && m_model->canDelete()) {
            deleteSelectedRows();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && m_model->cancelPending()) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DBGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    m_gate->unblock();
}

void DBGridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Rows this paint could not read (another program holds the file) are asked for again
    // after a pause.
    m_model->retryUnreadRowsLater();
}

void DBGridView::deleteSelectedRows()
{
    std::vector<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows()) {
        if (i.row() != m_model->newRowLine())
            rows.push_back(i.row());
    }
    if (!rows.empty())
        m_model->deleteRows(rows);
}

void DBGridView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_followWhenShown) {
        m_followWhenShown = false;
        followCurrentRecord(m_model->currentRecordRow());
    }
}

} // namespace garvelo
