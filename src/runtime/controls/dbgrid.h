#pragma once

#include "dbgridtypes.h"

#include <QFrame>

#include <vector>

class QLabel;

namespace garvelo {

class DataSource;
class DBGridDelegate;
class DBGridModel;
class DBGridView;

// A data-bound grid: an optional caption bar above a table of the data source's rows, with a
// record selector column at the left and, when adds are allowed, an empty line at the end for
// a new row. Sizes are given in twips. It never shows a message itself: refusals come out of
// errorOccurred() and the form decides how to show them. A refusal comes out once the change,
// pick or delete that met it has returned, never from inside the model's setData() or a
// paint, so a modal message box shown for it interrupts nothing.
class DBGrid : public QFrame
{
    Q_OBJECT

public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;

    void setColumns(std::vector<DBGridColumn> columns);
    // The columns, with the widths the user has given them since.
    const std::vector<DBGridColumn> &columns() const { return m_columns; }

    void setAllowAddNew(bool allow);
    bool allowAddNew() const;
    void setAllowDelete(bool allow);
    bool allowDelete() const;
    void setAllowUpdate(bool allow);
    bool allowUpdate() const;
    void setAllowRowSizing(bool allow);
    bool allowRowSizing() const { return m_allowRowSizing; }
    void setRecordSelectors(bool show);
    bool recordSelectors() const;
    void setColumnHeaders(bool show);
    bool columnHeaders() const;
    // Lines of text in the column heading.
    void setHeadLines(int lines);
    int headLines() const { return m_headLines; }
    // An empty caption shows no caption bar.
    void setCaption(const QString &caption);
    QString caption() const;
    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setRowDividerStyle(DividerStyle style);
    DividerStyle rowDividerStyle() const;
    void setScrollBars(ScrollBars bars);
    ScrollBars scrollBars() const { return m_scrollBars; }
    void setBackColor(const QColor &colour);
    QColor backColor() const;
    void setForeColor(const QColor &colour);
    QColor foreColor() const;
    // The font of the column heading; the cells use the grid's own font().
    void setHeadFont(const QFont &font);
    QFont headFont() const;

    DBGridView *view() const { return m_view; }
    DBGridModel *model() const { return m_model; }
    QLabel *captionBar() const { return m_caption; }

signals:
    // A refused add, change, delete or pick: the run-time error number and its description,
    // delivered from the event loop after the work that met it has returned.
    void errorOccurred(int number, const QString &description);
    // A mouse button released anywhere over the grid; `position` in the grid's pixels.
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Refusal
    {
        int number;
        QString description;
    };
    void queueRefusal(int number, const QString &description);
    void deliverRefusals();
    void applyColumnLayout();
    void fitRowsToFont();

    DBGridModel *m_model;
    DBGridView *m_view;
    DBGridDelegate *m_delegate;
    QLabel *m_caption;
    std::vector<DBGridColumn> m_columns;
    bool m_allowRowSizing = true;
    int m_headLines = 1;
    BorderStyle m_borderStyle = BorderStyle::FixedSingle;
    ScrollBars m_scrollBars = ScrollBars::Automatic;
    bool m_applyingLayout = false;
    std::vector<Refusal> m_refusals; // waiting for the work that met them to return
};

} // namespace garvelo
