/*
 * Reads what bound controls need from a data source's record set. Each function treats a null
 * source like one with no record set and answers from the record set's field lookup, edit mode,
 * current row and database.
 */
#include "fieldvalue.h"

#include "runtime/data/datasource.h"

namespace garvelo {

Value currentFieldValue(const DataSource *source, const QString &field)
{
    const Recordset *rs = source ? source->recordset() : nullptr;
    if (!rs)
        return {};
    const int index = rs->fieldIndex(field);
    if (index < 0)
        return {};
    // A pending Edit or AddNew still has a row to read when there is no current row, so only the
    // case with neither returns Null.
    if (rs->editMode() == Recordset::EditMode::None && !rs->hasCurrentRow())
        return {};
    try {
        return rs->value(index);
    } catch (const RuntimeError &) {
        return {}; // the current row has been deleted meanwhile, or cannot be read now
    }
}

bool isReadOnlySource(const DataSource *source)
{
    const Recordset *rs = source ? source->recordset() : nullptr;
    return rs && rs->database() && rs->database()->isReadOnly();
}

bool canTakeTyping(const DataSource *source)
{
    const Recordset *rs = source ? source->recordset() : nullptr;
    return rs && !rs->database()->isReadOnly()
           && (rs->hasCurrentRow() || rs->editMode() != Recordset::EditMode::None);
}

bool isSameField(const DataSource *source, const QString &name, int field)
{
    // A field of -1 matches any name, even when there is no record set.
    if (field < 0)
        return true;
    const Recordset *rs = source ? source->recordset() : nullptr;
    return rs && rs->fieldIndex(name) == field;
}

} // namespace garvelo
