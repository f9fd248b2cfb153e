/*
 * Keeps one notice per data source: of() looks for it among the source's direct children and makes
 * it there on first use, so every caller shares the same signal.
 */
#include "pendingvaluenotice.h"

#include "runtime/data/datasource.h"

namespace garvelo {

PendingValueNotice::PendingValueNotice(DataSource *source) : QObject(source) {}

PendingValueNotice *PendingValueNotice::of(DataSource *source)
{
    auto *notice = source->findChild<PendingValueNotice *>(QString(), Qt::FindDirectChildrenOnly);
    return notice ? notice : new PendingValueNotice(source);
}

} // namespace garvelo
