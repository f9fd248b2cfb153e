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
    if (rs->editMode() == Recordset::EditMode::None && !rs->hasCurrentRow())
        return {};
    try {
        return rs->value(index);
    } catch (const RuntimeError &) {
        return {}; // the current row has been deleted meanwhile
    }
}

} // namespace garvelo
