#include "recordset.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace garvelo {

namespace {

constexpr int kCacheLimit = 2048;
// A source of more rows than this is opened with its first keys and its number of rows, and
// the rest of its keys read right after: more rows than any screen shows at once.
constexpr std::size_t kFirstKeys = 256;

[[noreturn]] void noCurrentRecord()
{
    throw RuntimeError(Err::NoCurrentRecord, QStringLiteral("There is no current row."));
}

QString stripBrackets(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
                             || (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))))
        name = name.mid(1, name.size() - 2);
    return name;
}

// A SELECT without its own ORDER BY clause (one within parentheses stays, as does a LIMIT
// after it): as many rows, counted without reading each row in order. The statement as it
// stands when it has no such clause or cannot be read through.
QString withoutOrderBy(const QString &select)
{
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    int depth = 0;
    qsizetype orderAt = -1;
    qsizetype limitAt = -1;
    for (qsizetype i = 0; i < select.size(); ++i) {
        const QChar c = select.at(i);
        const QChar next = i + 1 < select.size() ? select.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // Quoted text or name: a doubled quote inside reads as two quoted runs.
            const qsizetype close = select.indexOf(c == u'[' ? u']' : c, i + 1);
            if (close < 0)
                return select;
            i = close;
        } else if (c == u'-' && next == u'-') {
            const qsizetype end = select.indexOf(u'\n', i);
            i = end < 0 ? select.size() : end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = select.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return select;
            i = end + 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < select.size() && isWordChar(select.at(end)))
                ++end;
            const QStringView word = QStringView(select).mid(i, end - i);
            if (depth == 0 && word.compare(u"ORDER", Qt::CaseInsensitive) == 0) {
                orderAt = i;
                limitAt = -1;
            } else if (depth == 0 && orderAt >= 0 && word.compare(u"LIMIT", Qt::CaseInsensitive) == 0) {
                limitAt = i;
            }
            i = end - 1;
        }
    }
    if (orderAt < 0)
        return select;
    return select.left(orderAt) + (limitAt < 0 ? QString() : select.mid(limitAt));
}

// The record sets of this thread whose keys are not all read yet, and those of them whose
// keys are to be read once the event being handled is over.
std::vector<Recordset *> &partialKeysets()
{
    thread_local std::vector<Recordset *> list;
    return list;
}

std::vector<Recordset *> &dueKeysets()
{
    thread_local std::vector<Recordset *> list;
    return list;
}

bool &completionQueued()
{
    thread_local bool queued = false;
    return queued;
}

} // namespace

Recordset::Recordset(std::shared_ptr<Database> db, const QString &source, RecordsetType type, QObject *parent)
    : Recordset(std::move(db), source, type, {}, parent)
{
}

Recordset::Recordset(std::shared_ptr<Database> db, const QString &source, RecordsetType type,
                     std::initializer_list<const Recordset *> keysetsFrom, QObject *parent)
    : QObject(parent), m_db(std::move(db)), m_source(source), m_type(type), m_cache(kCacheLimit)
{
    // What the file is now, asked once, before the source is looked at and its keys are read:
    // a record set offered of the same source on this connection, the schema unchanged since
    // it looked, has found what this one would find; one whose keys are still current gives
    // its keys.
    const Database::Version now = m_db->version();
    const auto onThisConnection = [this](const Recordset *other) { return other && other->m_db == m_db; };
    const auto sameSource = std::find_if(keysetsFrom.begin(), keysetsFrom.end(), [&](const Recordset *other) {
        return onThisConnection(other) && other->m_source == m_source && other->m_type == m_type
               && other->m_sourceSchema == now.schema;
    });
    if (sameSource != keysetsFrom.end())
        takeSourceOf(**sameSource);
    else
        prepareSource(now.schema);
    prepareStatements();
    const auto donor = std::find_if(keysetsFrom.begin(), keysetsFrom.end(), [&](const Recordset *other) {
        return onThisConnection(other) && other != this && other->m_keysetSql == m_keysetSql
               && other->m_keysRead == now;
    });
    if (donor != keysetsFrom.end()) {
        m_keys.share((*donor)->m_keys);
        m_keysRead = (*donor)->m_keysRead;
    } else {
        // Keys of the same query read before, though no longer current, tell about how many.
        std::size_t expected = 0;
        for (const Recordset *other : keysetsFrom) {
            if (other && other->m_db == m_db && other->m_keysetSql == m_keysetSql)
                expected = std::max(expected, other->m_keys.size());
        }
        loadKeys(expected, true, now);
    }
    m_pos = 0;
    if (!m_keys.isComplete())
        partialKeysets().push_back(this);
}

void Recordset::completeKeysSoon()
{
    // Those open now only: one opened later waits for a paint of its own.
    std::vector<Recordset *> &due = dueKeysets();
    due.insert(due.end(), partialKeysets().begin(), partialKeysets().end());
    partialKeysets().clear();
    if (due.empty() || completionQueued())
        return;
    completionQueued() = true;
    QTimer::singleShot(0, [] {
        completionQueued() = false;
        std::vector<QPointer<Recordset>> partial;
        for (Recordset *rs : std::exchange(dueKeysets(), {}))
            partial.emplace_back(rs);
        for (const QPointer<Recordset> &rs : partial) {
            if (!rs) // closed by whatever followed the news of one read before it
                continue;
            try {
                rs->completeKeys();
            } catch (const RuntimeError &) {
                partialKeysets().push_back(rs); // the file is busy just now
            }
        }
    });
}

void Recordset::prepareSource(std::int64_t schema)
{
    const QString &source = m_source;
    static const QRegularExpression selectHead(QStringLiteral("^\\s*SELECT\\s+"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setQuantifier(QStringLiteral("^\\s*SELECT\\s+(DISTINCT|ALL)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    QString keysetSql;
    m_sourceSchema = schema;
    if (const auto head = selectHead.match(source); head.hasMatch()) {
        if (setQuantifier.match(source).hasMatch())
            throw RuntimeError(Err::NotUpdatable, QStringLiteral("A record source with DISTINCT cannot be updated."));
        // On a connection open for a while, another program may have changed the tables since
        // this one last read the schema: a statement run first makes it read the schema anew,
        // so that the query's fields are the table's columns as they are now.
        m_db->prepare(QStringLiteral("SELECT 1 FROM sqlite_schema LIMIT 0")).step();
        Statement probe = m_db->prepare(source);
        for (int i = 0; i < probe.columnCount(); ++i) {
            const QString table = probe.columnTable(i);
            if (table.isEmpty())
                throw RuntimeError(Err::NotUpdatable,
                                   QStringLiteral("The record source's column '%1' is not a column of a table.")
                                       .arg(probe.columnName(i)));
            if (m_table.isEmpty())
                m_table = table;
            else if (m_table.compare(table, Qt::CaseInsensitive) != 0)
                throw RuntimeError(Err::NotUpdatable,
                                   QStringLiteral("The record source selects from more than one table."));
        }
        const std::vector<ColumnInfo> columns = m_db->columns(m_table);
        for (int i = 0; i < probe.columnCount(); ++i) {
            const QString origin = probe.columnOrigin(i);
            ColumnInfo field;
            for (const ColumnInfo &c : columns) {
                if (c.name.compare(origin, Qt::CaseInsensitive) == 0)
                    field = c;
            }
            field.name = probe.columnName(i);
            m_fields.push_back(field);
            m_columns << origin;
        }
        keysetSql = source;
        keysetSql.replace(head.capturedStart(), head.capturedLength(), QStringLiteral("SELECT _rowid_, "));
        m_countSql = QStringLiteral("SELECT count(*) FROM (%1)").arg(withoutOrderBy(source));
        try {
            m_db->prepare(m_countSql);
        } catch (const RuntimeError &) {
            m_countSql = QStringLiteral("SELECT count(*) FROM (%1)").arg(source);
        }
    } else {
        m_table = m_db->tableName(stripBrackets(source));
        m_fields = m_db->columns(m_table);
        for (const ColumnInfo &c : m_fields)
            m_columns << c.name;
        // A table's rows come in the order of its primary key when it has one.
        QStringList order;
        for (const QString &k : m_db->primaryKey(m_table))
            order << quoteName(k);
        if (order.isEmpty())
            order << QStringLiteral("_rowid_");
        keysetSql = QStringLiteral("SELECT _rowid_ FROM %1 ORDER BY %2").arg(quoteName(m_table), order.join(u','));
        m_countSql = QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(m_table));
    }
    m_allColumnsTyped = std::none_of(m_fields.begin(), m_fields.end(),
                                     [](const ColumnInfo &f) { return f.type == ColumnType::Other; });
    m_keysetSql = keysetSql;
}

void Recordset::takeSourceOf(const Recordset &other)
{
    m_table = other.m_table;
    m_fields = other.m_fields;
    m_columns = other.m_columns;
    m_allColumnsTyped = other.m_allColumnsTyped;
    m_keysetSql = other.m_keysetSql;
    m_countSql = other.m_countSql;
    m_sourceSchema = other.m_sourceSchema;
}

void Recordset::prepareStatements()
{
    QStringList quoted;
    for (const QString &c : std::as_const(m_columns))
        quoted << quoteName(c);
    m_fetch = m_db->prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE _rowid_ = ?1").arg(quoted.join(u','), quoteName(m_table)));
}

Statement &Recordset::insertStatement()
{
    if (!m_insert.isValid()) {
        QStringList quoted;
        QStringList marks;
        for (const QString &c : std::as_const(m_columns)) {
            quoted << quoteName(c);
            marks << QStringLiteral("?");
        }
        m_insert = m_db->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(quoteName(m_table), quoted.join(u','), marks.join(u',')));
    }
    return m_insert;
}

Recordset::~Recordset()
{
    std::erase(partialKeysets(), this);
    std::erase(dueKeysets(), this);
}

namespace {

// Room for an eighth more, so that a few rows added do not double the list.
std::size_t withRoomToGrow(std::size_t size)
{
    return size + size / 8 + 16;
}

} // namespace

std::vector<std::int64_t> &Recordset::Keyset::toChange()
{
    Q_ASSERT(m_list->complete);
    if (m_list.use_count() > 1) {
        auto copy = std::make_shared<List>();
        copy->keys.reserve(withRoomToGrow(m_list->keys.size()));
        copy->keys.assign(m_list->keys.begin(), m_list->keys.end());
        m_list = std::move(copy);
    }
    return m_list->keys;
}

void Recordset::Keyset::append(std::int64_t key)
{
    std::vector<std::int64_t> &keys = toChange();
    if (keys.size() == keys.capacity())
        keys.reserve(withRoomToGrow(keys.size()));
    keys.push_back(key);
}

void Recordset::Keyset::replace(std::vector<std::int64_t> keys)
{
    m_list = std::make_shared<List>();
    m_list->keys = std::move(keys);
}

void Recordset::Keyset::replacePartial(std::vector<std::int64_t> firstKeys, std::size_t count)
{
    m_list = std::make_shared<List>();
    m_list->keys = std::move(firstKeys);
    m_list->count = count;
    m_list->complete = false;
}

bool Recordset::Keyset::isCompletedBy(const std::vector<std::int64_t> &keys) const
{
    const std::vector<std::int64_t> &read = m_list->keys;
    return keys.size() == size() && keys.size() >= read.size() && std::equal(read.begin(), read.end(), keys.begin());
}

void Recordset::Keyset::complete(std::vector<std::int64_t> keys)
{
    m_list->keys = std::move(keys);
    m_list->count = 0;
    m_list->complete = true;
}

bool Recordset::canTakeKeysOf(const Recordset &other) const
{
    return &other != this && other.m_db == m_db && other.m_keysetSql == m_keysetSql && other.isKeysetCurrent();
}

bool Recordset::isKeysetCurrent() const
{
    try {
        return m_keysRead == m_db->version();
    } catch (const RuntimeError &) {
        return false; // the file cannot be read just now: whoever needs the keys reads them
    }
}

void Recordset::loadKeys(std::size_t expected, bool firstOnly, std::optional<Database::Version> readBefore)
{
    // The version first: a write landing between the two makes the keys look older than they
    // are, never newer. Both are kept only once the keys are read.
    const Database::Version version = readBefore ? *readBefore : m_db->version();
    if (firstOnly) {
        Statement keys = m_db->prepare(m_keysetSql);
        std::vector<std::int64_t> first;
        first.reserve(kFirstKeys);
        bool more = true;
        while (first.size() < kFirstKeys && (more = keys.step()))
            first.push_back(keys.int64(0));
        if (more && keys.step()) {
            // Counted while the keys' statement still reads, so both see the same file.
            Statement count = m_db->prepare(m_countSql);
            count.step();
            m_keys.replacePartial(std::move(first), static_cast<std::size_t>(count.int64(0)));
            m_keysRead = version;
            return;
        }
        m_keys.replace(std::move(first));
        m_keysRead = version;
        return;
    }
    m_keys.replace(readAllKeys(expected));
    m_keysRead = version;
}

std::vector<std::int64_t> Recordset::readAllKeys(std::size_t expected) const
{
    Statement keys = m_db->prepare(m_keysetSql);
    std::vector<std::int64_t> read;
    // Read again, the keys are about as many as before; read first, they grow by doubling and
    // are trimmed to their number at the end.
    if (expected > 0)
        read.reserve(withRoomToGrow(expected));
    while (keys.step())
        read.push_back(keys.int64(0));
    if (read.capacity() > withRoomToGrow(read.size()))
        read.shrink_to_fit();
    return read;
}

bool Recordset::completeKeys(bool announceLater)
{
    if (m_keys.isComplete())
        return true;
    const Database::Version version = m_db->version();
    std::vector<std::int64_t> keys = readAllKeys(m_keys.size());
    if (m_keys.isCompletedBy(keys)) {
        // Every record set sharing the list has it complete now.
        m_keys.complete(std::move(keys));
        m_keysRead = version;
        return true;
    }

    // Another program wrote between the two reads: the keys are as good as read anew. Only
    // this record set takes them; one sharing the first keys finds the same when it reads.
    Q_ASSERT(m_mode == EditMode::None); // a pending row needs every key first
    if (!announceLater)
        emit aboutToRequery();
    const int before = m_pos;
    const bool pastEnd = m_pos >= recordCount();
    std::optional<std::int64_t> current;
    if (m_pos >= 0 && static_cast<std::size_t>(m_pos) < m_keys.readCount())
        current = m_keys[static_cast<std::size_t>(m_pos)];
    m_keys.replace(std::move(keys));
    m_keysRead = version;
    m_cache.clear();
    m_currentRowid.reset();
    // The current row stays current where it still is; gone, the row now in its place is.
    const int count = recordCount();
    m_pos = pastEnd ? count : std::min(before, count);
    if (current) {
        if (const int index = indexOfKey(*current); index >= 0)
            m_pos = index;
    }
    if (announceLater) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit aboutToRequery();
                emit requeried();
                emit currentChanged();
            },
            Qt::QueuedConnection);
    } else {
        emit requeried();
        emit currentChanged();
    }
    return false;
}

void Recordset::completeKeysKeepingCurrent()
{
    std::optional<std::int64_t> current;
    if (hasCurrentRow() && static_cast<std::size_t>(m_pos) < m_keys.readCount())
        current = m_keys[static_cast<std::size_t>(m_pos)];
    if (completeKeys() || !current)
        return;
    // Read anew, the keys no longer hold the row that was current: the row now in its place
    // is not the one the user meant.
    if (!hasCurrentRow() || m_keys[static_cast<std::size_t>(m_pos)] != *current)
        throw RuntimeError(Err::RecordDeleted,
                           QStringLiteral("The row has been deleted by another user or program; it cannot be changed."));
}

bool Recordset::completeKeysFor(std::size_t index) const
{
    if (index < m_keys.readCount())
        return true;
    // A read of a row the list lacks: the list grows, and the rows shown follow any change
    // once the reader has returned.
    return const_cast<Recordset *>(this)->completeKeys(true);
}

bool Recordset::hasKeyFor(int index) const
{
    if (index < 0 || index >= recordCount())
        return false;
    completeKeysFor(static_cast<size_t>(index));
    return index < recordCount(); // keys read anew may be fewer
}

void Recordset::requireKeyAt(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) >= m_keys.readCount() && index < recordCount())
        completeKeys();
}

int Recordset::indexOfKey(std::int64_t key) const
{
    for (std::size_t i = 0; i < m_keys.readCount(); ++i) {
        if (m_keys[i] == key)
            return static_cast<int>(i);
    }
    return -1;
}

void Recordset::eraseKeys(int first, int last)
{
    std::vector<std::int64_t> &keys = m_keys.toChange();
    keys.erase(keys.begin() + first, keys.begin() + last + 1);
}

int Recordset::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int Recordset::requireField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw RuntimeError(Err::ItemNotFound, QStringLiteral("There is no field named '%1' in %2.").arg(name, m_table));
    return i;
}

// ---- position ----------------------------------------------------------------------------

void Recordset::setPosition(int pos)
{
    if (m_mode != EditMode::None)
        endEdit();
    m_pos = pos;
    emit currentChanged();
}

void Recordset::moveFirst()
{
    if (m_keys.empty())
        noCurrentRecord();
    setPosition(0);
}

void Recordset::moveLast()
{
    completeKeys();
    if (m_keys.empty())
        noCurrentRecord();
    setPosition(recordCount() - 1);
}

void Recordset::moveNext()
{
    // Onto a row whose key is not read yet, the rest are read first; the move is then from
    // the current row as it stands in them.
    requireKeyAt(m_pos + 1);
    if (isEOF())
        noCurrentRecord();
    setPosition(m_pos + 1);
}

void Recordset::movePrevious()
{
    requireKeyAt(m_pos - 1);
    if (isBOF())
        noCurrentRecord();
    setPosition(m_pos - 1);
}

void Recordset::moveTo(int index)
{
    requireKeyAt(index);
    if (index < 0 || index >= recordCount())
        noCurrentRecord();
    setPosition(index);
}

void Recordset::requery()
{
    emit aboutToRequery();
    if (m_mode != EditMode::None)
        endEdit();
    loadKeys(m_keys.size());
    m_cache.clear();
    m_currentRowid.reset();
    m_pos = 0;
    emit requeried();
    emit currentChanged();
}

// ---- reading -----------------------------------------------------------------------------

Recordset::CachedRow Recordset::fetch(std::int64_t rowid) const
{
    if (const CachedRow *hit = m_cache.object(rowid))
        return *hit;
    // The current row is already read: a grid showing it reads it no second time.
    CachedRow row = m_currentRowid == rowid ? m_current : readRow(rowid);
    m_cache.insert(rowid, new CachedRow(row));
    return row;
}

Recordset::CachedRow Recordset::readRow(std::int64_t rowid) const
{
    CachedRow row;
    m_fetch.reset();
    m_fetch.bindInt64(1, rowid);
    if (m_fetch.step()) {
        row.values.reserve(m_fields.size());
        for (int i = 0; i < static_cast<int>(m_fields.size()); ++i)
            row.values.push_back(m_fetch.value(i, m_fields[static_cast<size_t>(i)]));
    } else {
        row.values.resize(m_fields.size());
        row.deleted = true;
    }
    m_fetch.reset();
    return row;
}

std::vector<Value> Recordset::rowAt(int index) const
{
    if (!hasKeyFor(index))
        return std::vector<Value>(m_fields.size());
    return fetch(m_keys[static_cast<size_t>(index)]).values;
}

bool Recordset::isDeletedAt(int index) const
{
    if (!hasKeyFor(index))
        return false;
    return fetch(m_keys[static_cast<size_t>(index)]).deleted;
}

void Recordset::dropCached(std::int64_t rowid) const
{
    m_cache.remove(rowid);
    if (m_currentRowid == rowid)
        m_currentRowid.reset();
}

void Recordset::forgetRow(int index) const
{
    // A row whose key is not read yet has not been read either.
    if (index >= 0 && static_cast<size_t>(index) < m_keys.readCount())
        dropCached(m_keys[static_cast<size_t>(index)]);
}

Value Recordset::value(int field) const
{
    if (field < 0 || field >= static_cast<int>(m_fields.size()))
        throw RuntimeError(Err::ItemNotFound, QStringLiteral("There is no field number %1.").arg(field));
    if (m_mode != EditMode::None)
        return m_buffer[static_cast<size_t>(field)];
    const CachedRow &row = currentRow();
    if (row.deleted)
        throw RuntimeError(Err::RecordDeleted, QStringLiteral("The row has been deleted."));
    return row.values[static_cast<size_t>(field)];
}

const Recordset::CachedRow &Recordset::currentRow() const
{
    if (!hasCurrentRow())
        noCurrentRecord();
    completeKeysFor(static_cast<size_t>(m_pos));
    if (!hasCurrentRow())
        noCurrentRecord();
    const std::int64_t rowid = m_keys[static_cast<size_t>(m_pos)];
    if (rowid != m_currentRowid) {
        // A row visited in turn is read once and not cached; a row a grid has read is reused.
        if (const CachedRow *hit = m_cache.object(rowid))
            m_current = *hit;
        else
            m_current = readRow(rowid);
        m_currentRowid = rowid;
    }
    return m_current;
}

// ---- editing -----------------------------------------------------------------------------

void Recordset::requireWritable() const
{
    if (m_db->isReadOnly())
        throw RuntimeError(Err::ReadOnly,
                           QStringLiteral("The database file is read-only: nothing can be added or changed in it."));
    // A transaction checked the file as it began; a write of its own is checked here.
    if (!m_db->inTransaction())
        m_db->requireSameFile();
}

bool Recordset::isDirty() const
{
    return std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end();
}

void Recordset::endEdit()
{
    m_mode = EditMode::None;
    m_buffer.clear();
    m_changed.clear();
    emit editModeChanged();
}

void Recordset::addNew()
{
    requireWritable();
    // Whatever changes the file or the keys has every key first.
    completeKeys();
    m_mode = EditMode::AddNew;
    m_buffer.assign(m_fields.size(), Value());
    m_changed.assign(m_fields.size(), false);
    m_faultField = -1;
    emit editModeChanged();
    emit currentChanged();
}

void Recordset::edit()
{
    requireWritable();
    completeKeysKeepingCurrent();
    if (!hasCurrentRow())
        noCurrentRecord();
    // The row as stored now, whatever was read of it before.
    const std::int64_t rowid = m_keys[static_cast<size_t>(m_pos)];
    dropCached(rowid);
    CachedRow row = readRow(rowid);
    if (row.deleted)
        throw RuntimeError(Err::RecordDeleted,
                           QStringLiteral("The row has been deleted by another user or program; it cannot be changed."));
    const bool wasAdding = m_mode == EditMode::AddNew;
    m_mode = EditMode::Edit;
    m_buffer = std::move(row.values);
    m_changed.assign(m_fields.size(), false);
    m_faultField = -1;
    emit editModeChanged();
    if (wasAdding)
        emit currentChanged();
}

void Recordset::cancelUpdate()
{
    if (m_mode == EditMode::None)
        throw RuntimeError(Err::UpdateWithoutAddNew, QStringLiteral("There is no entry being added or changed."));
    const bool wasAdding = m_mode == EditMode::AddNew;
    endEdit();
    if (wasAdding)
        emit currentChanged();
    else
        emit pendingValueChanged(-1);
}

void Recordset::setValue(int field, const Value &value)
{
    if (field < 0 || field >= static_cast<int>(m_fields.size()))
        throw RuntimeError(Err::ItemNotFound, QStringLiteral("There is no field number %1.").arg(field));
    if (m_mode == EditMode::None)
        throw RuntimeError(Err::UpdateWithoutAddNew,
                           QStringLiteral("A field can only be set on an entry being added or changed."));
    try {
        m_buffer[static_cast<size_t>(field)] = convertForColumn(m_fields[static_cast<size_t>(field)], value);
    } catch (const RuntimeError &) {
        m_faultField = field;
        throw;
    }
    m_changed[static_cast<size_t>(field)] = true;
    emit pendingValueChanged(field);
}

int Recordset::fieldOfColumn(const QString &column) const
{
    if (column.isEmpty())
        return -1;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Statement &Recordset::updateStatement(const std::vector<int> &changedFields)
{
    auto it = m_updates.find(changedFields);
    if (it == m_updates.end()) {
        QStringList sets;
        for (int f : changedFields)
            sets << quoteName(m_columns.at(f)) + QStringLiteral(" = ?");
        it = m_updates
                 .emplace(changedFields, m_db->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?")
                                                           .arg(quoteName(m_table), sets.join(u','))))
                 .first;
    }
    return it->second;
}

void Recordset::update()
{
    if (m_mode == EditMode::None)
        throw RuntimeError(Err::UpdateWithoutAddNew, QStringLiteral("There is no entry being added or changed to save."));
    requireWritable();
    m_faultField = -1;

    if (m_mode == EditMode::AddNew) {
        insertStatement().reset();
        for (size_t i = 0; i < m_buffer.size(); ++i)
            m_insert.bind(static_cast<int>(i) + 1, m_buffer[i]);
        try {
            m_insert.run();
        } catch (const RuntimeError &e) {
            m_insert.reset();
            m_faultField = fieldOfColumn(e.field());
            throw;
        }
        m_insert.reset();
        m_keys.append(m_db->lastInsertRowId());
        const int index = recordCount() - 1;
        endEdit();
        m_pos = index;
        emit rowInserted(index);
        emit currentChanged();
        return;
    }

    std::vector<int> &changed = m_changedFields; // kept between rows: a walk allocates nothing here
    changed.clear();
    for (size_t i = 0; i < m_changed.size(); ++i) {
        if (m_changed[i])
            changed.push_back(static_cast<int>(i));
    }
    const std::int64_t rowid = m_keys[static_cast<size_t>(m_pos)];
    auto gone = [] {
        return RuntimeError(Err::RecordDeleted,
                            QStringLiteral("The row has been deleted by another user or program; the change was "
                                           "not saved."));
    };
    if (changed.empty()) {
        dropCached(rowid);
        if (fetch(rowid).deleted)
            throw gone();
    } else {
        Statement &st = updateStatement(changed);
        st.reset();
        int n = 1;
        for (int f : changed)
            st.bind(n++, m_buffer[static_cast<size_t>(f)]);
        st.bindInt64(n, rowid);
        try {
            st.run();
        } catch (const RuntimeError &e) {
            st.reset();
            m_faultField = fieldOfColumn(e.field());
            throw;
        }
        st.reset();
        if (m_db->changes() != 1)
            throw gone();
        dropCached(rowid);
        // The row now holds what the buffer holds, each value already of its column's type, so
        // it need not be read again; a column of no known type may store a value otherwise.
        if (m_allColumnsTyped) {
            m_current.values = std::move(m_buffer);
            m_current.deleted = false;
            m_currentRowid = rowid;
        }
    }
    endEdit();
    emit rowChanged(m_pos);
    emit currentChanged();
}

void Recordset::dropCurrentIfDeleted()
{
    completeKeys();
    if (!hasCurrentRow())
        return;
    const std::int64_t rowid = m_keys[static_cast<size_t>(m_pos)];
    dropCached(rowid);
    if (!fetch(rowid).deleted)
        return;
    if (m_mode != EditMode::None)
        endEdit();
    const int index = m_pos;
    eraseKeys(index, index);
    emit rowRemoved(index);
    emit currentChanged();
}

void Recordset::deleteCurrent()
{
    requireWritable();
    completeKeysKeepingCurrent();
    if (!hasCurrentRow())
        noCurrentRecord();
    if (m_mode != EditMode::None)
        endEdit();
    Statement st = m_db->prepare(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?1").arg(quoteName(m_table)));
    const std::int64_t rowid = m_keys[static_cast<size_t>(m_pos)];
    st.bindInt64(1, rowid);
    st.run();
    dropCached(rowid);
    const int index = m_pos;
    eraseKeys(index, index);
    emit rowRemoved(index);
    emit currentChanged();
}

void Recordset::deleteRows(std::vector<int> indexes)
{
    requireWritable();
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.empty())
        return;
    if (indexes.front() >= recordCount() || indexes.back() < 0)
        noCurrentRecord();
    if (!m_keys.isComplete()) {
        // The rows asked for, wherever reading the rest of the keys finds them; one gone
        // already counts as deleted.
        std::vector<std::int64_t> keys;
        bool unread = false;
        for (int index : indexes) {
            if (static_cast<size_t>(index) < m_keys.readCount())
                keys.push_back(m_keys[static_cast<size_t>(index)]);
            else
                unread = true;
        }
        if (!completeKeys()) {
            if (unread)
                throw RuntimeError(Err::NoCurrentRecord,
                                   QStringLiteral("The rows changed while they were being read; nothing was deleted."));
            indexes.clear();
            for (std::int64_t key : keys) {
                if (const int index = indexOfKey(key); index >= 0)
                    indexes.push_back(index);
            }
            std::sort(indexes.begin(), indexes.end(), std::greater<>());
            if (indexes.empty())
                return;
        }
    }
    {
        // The statement ends before the transaction does, so that a rollback finds it done.
        Database::Transaction transaction(*m_db);
        Statement st = m_db->prepare(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?1").arg(quoteName(m_table)));
        for (int index : indexes) {
            st.reset();
            st.bindInt64(1, m_keys[static_cast<size_t>(index)]);
            st.run();
        }
        st.reset();
        transaction.commit();
    }
    // Written: only now does the keyset follow, one run of neighbouring rows at a time from
    // the last row up, so that each run's indexes still name its rows when it is announced.
    if (m_mode != EditMode::None)
        endEdit();
    for (size_t i = 0; i < indexes.size();) {
        const int last = indexes[i];
        int first = last;
        while (++i < indexes.size() && indexes[i] == first - 1)
            --first;
        for (int index = first; index <= last; ++index)
            dropCached(m_keys[static_cast<size_t>(index)]);
        eraseKeys(first, last);
        m_pos = first;
        emit rowsRemoved(first, last);
    }
    emit currentChanged();
}

} // namespace garvelo
