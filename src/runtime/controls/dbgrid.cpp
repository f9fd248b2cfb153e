/*
 * A grid control: a frame that stacks an optional caption over a table view, with a model over the
 * data source and a delegate that draws the dividers. Most properties pass straight to the model,
 * the view, its headers or the delegate. Column widths are kept in twips in m_columns; they are
 * applied to the header again on every model reset, and written back when the user resizes a
 * column. Refusals from the model are queued and reported once the current event is done. Mouse
 * releases on any part come out as mouseUp in the grid's own coordinates.
 */
#include "dbgrid.h"

#include <QApplication>
#include <QFontMetrics>

#include "dbgriddelegate.h"
#include "dbgridmodel.h"
#include "dbgridview.h"
#include "twips.h"

#include "runtime/data/datasource.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace garvelo {

DBGrid::DBGrid(QWidget *parent)
    : QFrame(parent)
    , m_model(new DBGridModel(this))
    , m_view(new DBGridView(m_model, this))
    , m_delegate(new DBGridDelegate(this))
    , m_caption(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_view);

    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Button);
    m_caption->setForegroundRole(QPalette::ButtonText);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Raised);
    // The caption stays hidden until setCaption gives it text.
    m_caption->hide();

    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setShowGrid(false);
    m_view->setItemDelegate(m_delegate);
    // The delegate asks for each column's divider; a column outside m_columns, such as -1, gets
    // none.
    m_delegate->setColumnDivider([this](int column) {
        return column >= 0 && column < static_cast<int>(m_columns.size())
                   ? m_columns[static_cast<size_t>(column)].divider
                   : DividerStyle::NoDivider;
    });
    m_view->verticalHeader()->setMinimumWidth(twipsToPixels(285));
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->verticalHeader()->setHighlightSections(false);

    connect(m_model, &DBGridModel::errorOccurred, this, &DBGrid::queueRefusal);
    // A model reset rebuilds the header's sections, so the widths and sizing modes must be set
    // again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyColumnLayout);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // The guard skips the resizes applyColumnLayout makes itself, so only a width the user
        // drags is written back in twips.
        if (!m_applyingLayout && column >= 0 && column < static_cast<int>(m_columns.size()))
            m_columns[static_cast<size_t>(column)].widthTwips = static_cast<int>(pixelsToTwips(size));
    });

    // Filtering the viewports of the view and both headers, and the caption, lets a mouse release
    // anywhere in the grid reach eventFilter.
    for (QWidget *w : {m_view->viewport(), m_view->horizontalHeader()->viewport(),
                       m_view->verticalHeader()->viewport(), static_cast<QWidget *>(m_caption)})
        w->installEventFilter(this);

    setBorderStyle(BorderStyle::FixedSingle);
    setScrollBars(ScrollBars::Automatic);
    fitRowsToFont();

    // A new row typed here is written when the focus leaves the grid for another control,
    // so that it is never left pending unseen (a refusal is reported and the row kept). The
    // grid's own cell editors are not leaving, nor is another window taking the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const bool wasHere = old && (old == this || isAncestorOf(old));
        const bool isHere = now && (now == this || isAncestorOf(now));
        // Nothing happens when the focus stays inside the grid, leaves for another window or for
        // none, or when no new row is pending.
        if (!wasHere || isHere || !now || now->window() != window() || !m_model->hasNewRowTypedHere())
            return;
        // The save is queued so it runs once the focus change is over. It checks again because the
        // row may have been saved or dropped in the meantime.
        QMetaObject::invokeMethod(this, [this] {
            if (m_model->hasNewRowTypedHere())
                m_model->saveNewRow();
        }, Qt::QueuedConnection);
    });
}

void DBGrid::queueRefusal(int number, const QString &description)
{
    m_refusals.push_back({number, description});
    // Only the first refusal schedules a delivery; any others raised before it runs join the same
    // batch.
    if (m_refusals.size() == 1)
        QMetaObject::invokeMethod(this, &DBGrid::deliverRefusals, Qt::QueuedConnection);
}

void DBGrid::deliverRefusals()
{
    // The cell editor whose value was refused waits for correction while the form shows the
    // refusal (a modal box takes its focus).
    const std::vector<Refusal> refusals = std::exchange(m_refusals, {});
    const QPointer<QWidget> focus = QApplication::focusWidget();
    m_view->setEditorHeld(true);
    for (const Refusal &r : refusals)
        emit errorOccurred(r.number, r.description);
    m_view->setEditorHeld(false);
    // The keyboard focus goes back to where the user was typing in the grid, unless whoever
    // showed the refusal sent it elsewhere.
    QWidget *now = QApplication::focusWidget();
    // The focus goes back only to a visible widget inside the grid, and only when the focus is now
    // nowhere or still in the grid.
    if (focus && isAncestorOf(focus) && focus->isVisible() && (!now || now == this || isAncestorOf(now)))
        focus->setFocus(Qt::OtherFocusReason);
}

void DBGrid::fitRowsToFont()
{
    // A row is as high as a line of the grid's font and a little room, until the user sizes it.
    const int height = QFontMetrics(font()).height() + 4;
    // The minimum is lowered when needed, never raised, so the default height is never below it.
    // Example: a 13-pixel font gives rows 17 pixels high.
    m_view->verticalHeader()->setMinimumSectionSize(qMin(height, m_view->verticalHeader()->minimumSectionSize()));
    m_view->verticalHeader()->setDefaultSectionSize(height);
}

void DBGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fitRowsToFont();
    QFrame::changeEvent(event);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(DataSource *source)
{
    m_model->setDataSource(source);
}

DataSource *DBGrid::dataSource() const
{
    return m_model->dataSource();
}

void DBGrid::setColumns(std::vector<DBGridColumn> columns)
{
    // The grid keeps its own copy for widths, sizing modes and dividers; the model gets the moved
    // original.
    m_columns = columns;
    m_model->setColumns(std::move(columns));
    applyColumnLayout();
}

void DBGrid::applyColumnLayout()
{
    QScopedValueRollback applying(m_applyingLayout, true);
    QHeaderView *header = m_view->horizontalHeader();
    // Columns beyond the header's current sections are skipped; the next model reset applies them.
    for (int i = 0; i < static_cast<int>(m_columns.size()) && i < header->count(); ++i) {
        const DBGridColumn &c = m_columns[static_cast<size_t>(i)];
        header->setSectionResizeMode(i, c.allowSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
        header->resizeSection(i, twipsToPixels(c.widthTwips));
    }
}

void DBGrid::setAllowAddNew(bool allow)
{
    m_model->setAllowAddNew(allow);
}

bool DBGrid::allowAddNew() const
{
    return m_model->allowAddNew();
}

void DBGrid::setAllowDelete(bool allow)
{
    m_model->setAllowDelete(allow);
}

bool DBGrid::allowDelete() const
{
    return m_model->allowDelete();
}

void DBGrid::setAllowUpdate(bool allow)
{
    m_model->setAllowUpdate(allow);
}

bool DBGrid::allowUpdate() const
{
    return m_model->allowUpdate();
}

void DBGrid::setAllowRowSizing(bool allow)
{
    m_allowRowSizing = allow;
    m_view->verticalHeader()->setSectionResizeMode(allow ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void DBGrid::setRecordSelectors(bool show)
{
    m_view->verticalHeader()->setVisible(show);
}

bool DBGrid::recordSelectors() const
{
    // isHidden reports the setting itself, even while the grid is not shown.
    return !m_view->verticalHeader()->isHidden();
}

void DBGrid::setColumnHeaders(bool show)
{
    m_view->horizontalHeader()->setVisible(show);
}

bool DBGrid::columnHeaders() const
{
    return !m_view->horizontalHeader()->isHidden();
}

void DBGrid::setHeadLines(int lines)
{
    // Values below 1 count as one line.
    m_headLines = std::max(1, lines);
    QHeaderView *header = m_view->horizontalHeader();
    header->setDefaultAlignment(m_headLines > 1 ? Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap)
                                                : Qt::Alignment(Qt::AlignCenter));
    // Several lines take line spacing times lines plus 6 pixels, for example 15 × 2 + 6 = 36. A
    // single line sets no minimum and the header sizes itself.
    header->setMinimumHeight(m_headLines > 1 ? header->fontMetrics().lineSpacing() * m_headLines + 6 : 0);
}

void DBGrid::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    // An empty caption hides the label and gives its room to the view.
    m_caption->setVisible(!caption.isEmpty());
}

QString DBGrid::caption() const
{
    return m_caption->text();
}

void DBGrid::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    // Every style other than FixedSingle draws no frame.
    if (style == BorderStyle::FixedSingle) {
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameShape(QFrame::NoFrame);
    }
}

void DBGrid::setRowDividerStyle(DividerStyle style)
{
    m_delegate->setRowDivider(style);
    // The delegate's change does not pass through the model, so the cells are repainted by hand.
    m_view->viewport()->update();
}

DividerStyle DBGrid::rowDividerStyle() const
{
    return m_delegate->rowDivider();
}

void DBGrid::setScrollBars(ScrollBars bars)
{
    m_scrollBars = bars;
    Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff;
    Qt::ScrollBarPolicy vertical = Qt::ScrollBarAlwaysOff;
    // Automatic shows each bar only when needed, and None hides both.
    switch (bars) {
    case ScrollBars::None:
        break;
    case ScrollBars::Horizontal:
        horizontal = Qt::ScrollBarAlwaysOn;
        break;
    case ScrollBars::Vertical:
        vertical = Qt::ScrollBarAlwaysOn;
        break;
    case ScrollBars::Both:
        horizontal = vertical = Qt::ScrollBarAlwaysOn;
        break;
    case ScrollBars::Automatic:
        horizontal = vertical = Qt::ScrollBarAsNeeded;
        break;
    }
    m_view->setHorizontalScrollBarPolicy(horizontal);
    m_view->setVerticalScrollBarPolicy(vertical);
}

void DBGrid::setBackColor(const QColor &colour)
{
    // Base is the cell background; Text, set by setForeColor, is the cell text.
    QPalette p = m_view->palette();
    p.setColor(QPalette::Base, colour);
    m_view->setPalette(p);
}

QColor DBGrid::backColor() const
{
    return m_view->palette().color(QPalette::Base);
}

void DBGrid::setForeColor(const QColor &colour)
{
    QPalette p = m_view->palette();
    p.setColor(QPalette::Text, colour);
    m_view->setPalette(p);
}

QColor DBGrid::foreColor() const
{
    return m_view->palette().color(QPalette::Text);
}

void DBGrid::setHeadFont(const QFont &font)
{
    m_view->horizontalHeader()->setFont(font);
    // A new font changes the line spacing, so a multi-line header's minimum height is worked out
    // again.
    setHeadLines(m_headLines);
}

QFont DBGrid::headFont() const
{
    return m_view->horizontalHeader()->font();
}

bool DBGrid::eventFilter(QObject *watched, QEvent *event)
{

    if (event->type() == QEvent::MouseButtonRelease) {
        auto *w = static_cast<QWidget *>(watched);
        const auto *me = static_cast<QMouseEvent *>(event);
        // The release point is mapped from the watched part to the grid. The event still goes on
        // to the base filter.
        emit mouseUp(me->button(), me->modifiers(), w->mapTo(this, me->position().toPoint()));
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace garvelo
