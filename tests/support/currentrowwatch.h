#pragma once

#include "runtime/data/datasource.h"

#include <QObject>

#include <functional>
#include <memory>

// Calls `onMove` whenever the current row of `source` changes, following the source across
// every record set it puts in use (a Refresh, a requery), for as long as `context` lives.
inline void watchCurrentRow(garvelo::DataSource &source, QObject *context, std::function<void()> onMove)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto follow = [&source, context, connection, onMove] {
        QObject::disconnect(*connection);
        if (const garvelo::Recordset *rs = source.recordset())
            *connection = QObject::connect(rs, &garvelo::Recordset::currentChanged, context, onMove);
    };
    QObject::connect(&source, &garvelo::DataSource::recordsetReplaced, context, follow);
    follow();
}
