#pragma once

#include <QObject>

namespace garvelo {

class DataSource;

// Tells the bound boxes of a data source that the grid has set a field of the row pending in
// its record set, or dropped the pending change, which the record set itself does not signal
// (it signals moves and writes). A box the user has not touched then shows the pending value,
// so that the boxes and the grid show the same row while it is being typed.
class PendingValueNotice : public QObject
{
    Q_OBJECT

public:
    // The notice of `source`, made on first use; it belongs to the source.
    static PendingValueNotice *of(DataSource *source);

    void announce(int field) { emit changed(field); }

signals:
    // `field` of the pending row changed; -1: any field may have.
    void changed(int field);

private:
    explicit PendingValueNotice(DataSource *source);
};

} // namespace garvelo
