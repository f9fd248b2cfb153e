#pragma once

#include "runtime/engine/database.h"

#include <QCache>
#include <QObject>

#include <initializer_list>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace garvelo {

enum class RecordsetType { Table, Dynaset };

// The rows of one table, or of a SELECT from one table, as a keyset: the rowids in the
// source's order, each row read by its rowid when it is shown or read. Writes go by rowid too,
// so two rows with the same values are never mistaken for each other.
//
// A source of more rows than a screen shows is opened with its first keys and its number of
// rows; the rest of its keys are read once a grid has painted, or at once when anything needs
// them (see completeKeysSoon()).
//
// AddNew and Edit fill a pending buffer; Update writes it and keeps it when the engine
// refuses, so the entry can be corrected. Moving to another row drops a pending buffer.
// It calls only downwards, into the engine; whoever shows its rows follows its signals.
class Recordset : public QObject
{
    Q_OBJECT

public:
    enum class EditMode { None, Edit, AddNew };

    // Opens `source` (a table name, or a SELECT of columns of one table) on `db`. Raises
    // 3078 for a missing table and the engine's error for a query it refuses.
    Recordset(std::shared_ptr<Database> db, const QString &source, RecordsetType type, QObject *parent = nullptr);
    // The same, taking the keyset of the first of `keysetsFrom` (null ones are passed over) that
    // holds the very keys this one would read: on the same connection, from the same query,
    // with nothing written to the file since it read them (see canTakeKeysOf()). The two then
    // share one list of keys until either changes it; when none of them qualifies, the keys
    // are read.
    Recordset(std::shared_ptr<Database> db, const QString &source, RecordsetType type,
              std::initializer_list<const Recordset *> keysetsFrom, QObject *parent = nullptr);
    ~Recordset() override;

    const std::shared_ptr<Database> &database() const { return m_db; }
    const QString &source() const { return m_source; }
    RecordsetType type() const { return m_type; }
    const QString &tableName() const { return m_table; }

    // The fields, in the source's order.
    const std::vector<ColumnInfo> &fields() const { return m_fields; }
    // The index of a field matched without regard to case, or -1.
    int fieldIndex(const QString &name) const;
    // The same, raising 3265 when no field has that name.
    int requireField(const QString &name) const;

    // True when `other` holds the keys a fresh read of this record set's query would give:
    // it is on the same connection, reads the same query, and nothing has been written to the
    // file since it read them, by this connection or any other.
    bool canTakeKeysOf(const Recordset &other) const;
    // A large source is opened with its first keys and its number of rows, and the rest of
    // its keys are read at once by whatever needs one of them or changes the file or the keys.
    // This has the rest of every such record set's keys read as soon as the event being
    // handled is over: a grid asks once it has painted, so that a window shows its first rows
    // before the rest are read.
    static void completeKeysSoon();
    // True once every key is read.
    bool isKeysetComplete() const { return m_keys.isComplete(); }
    // True while this record set and `other` hold one list of keys between them.
    bool holdsKeysetOf(const Recordset &other) const { return m_keys.isSharedWith(other.m_keys); }
    // True when the keyset still holds what the file holds: nothing was written to the file
    // since it was read.
    bool isKeysetCurrent() const;

    // ---- position ----
    int recordCount() const { return static_cast<int>(m_keys.size()); }
    // The current row's index, -1 before the first row, recordCount() past the last.
    int position() const { return m_pos; }
    bool isEOF() const { return m_keys.empty() || m_pos >= recordCount(); }
    bool isBOF() const { return m_keys.empty() || m_pos < 0; }
    bool hasCurrentRow() const { return m_pos >= 0 && m_pos < recordCount(); }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Makes row `index` current (0 <= index < recordCount()).
    void moveTo(int index);
    // Reads the keyset anew from the source, so that rows written since it was opened, by
    // this record set or another one, are in it; the first row becomes current and a pending
    // buffer is dropped.
    void requery();

    // ---- editing ----
    EditMode editMode() const { return m_mode; }
    // True when a pending buffer holds a value set since AddNew or Edit.
    bool isDirty() const;
    void addNew();
    void edit();
    // Writes the pending buffer as it stands: a new row is appended to the keyset and becomes
    // current. A refusal raises the engine's error and keeps the buffer; see faultField().
    void update();
    void cancelUpdate();
    // Deletes the current row; the row after it (or past the end) becomes current.
    void deleteCurrent();
    // Deletes the rows at `indexes` (any order, repeats ignored) in one transaction: all of
    // them, or, when the engine refuses any, none, with the error raised and the keyset and
    // current row as they were. A row another program deleted already counts as deleted. On
    // success the row that followed the first one deleted (or past the end) becomes current.
    void deleteRows(std::vector<int> indexes);
    // When the current row has been deleted by another program, takes it out of the keyset;
    // the row after it becomes current.
    void dropCurrentIfDeleted();

    // The field at fault in the last refused Update or setValue, or -1.
    int faultField() const { return m_faultField; }

    // ---- fields of the current row, or of the pending buffer while editing ----
    Value value(int field) const;
    Value value(const QString &field) const { return value(requireField(field)); }
    // Sets a field of the pending buffer, converted to the column's type (3020 outside
    // AddNew or Edit; 3421, 3349 or 3163 when the value does not fit).
    void setValue(int field, const Value &value);
    void setValue(const QString &field, const Value &value) { setValue(requireField(field), value); }

    // ---- any row, for grids ----
    // The row at `index`, read by its rowid (a small cache keeps recent rows). A row that is
    // gone from the table reads as all Null; isDeletedAt() tells.
    std::vector<Value> rowAt(int index) const;
    bool isDeletedAt(int index) const;
    // Reads the row at `index` anew on its next use.
    void forgetRow(int index) const;

signals:
    // The current row changed: a move, AddNew, or the end of a pending buffer.
    void currentChanged();
    void editModeChanged();
    void rowChanged(int index);
    void rowInserted(int index);
    void rowRemoved(int index);
    // The rows first to last were deleted together (deleteRows(): one signal for each run of
    // neighbouring rows, the last run first).
    void rowsRemoved(int first, int last);
    // A field of the pending buffer was set; -1: any field may have changed (a dropped Edit
    // shows the stored row again).
    void pendingValueChanged(int field);
    // The keyset is about to be read anew (requery()), and has been: every row may have moved.
    void aboutToRequery();
    void requeried();

private:
    struct CachedRow
    {
        std::vector<Value> values;
        bool deleted = false;
    };

    // The rowids in the source's order, shared between record sets that read the same keys
    // and copied before either one changes them. A large source's list may be partial: its
    // first keys and the number of rows, until the rest is read (completed in place, so that
    // every record set sharing the list has it).
    class Keyset
    {
    public:
        Keyset() : m_list(std::make_shared<List>()) {}
        // The number of rows, whether or not every key is read yet.
        std::size_t size() const { return m_list->complete ? m_list->keys.size() : m_list->count; }
        bool empty() const { return size() == 0; }
        bool isComplete() const { return m_list->complete; }
        // The keys read so far: all of them once complete.
        std::size_t readCount() const { return m_list->keys.size(); }
        // Key `i` of those read (i < readCount()).
        std::int64_t operator[](std::size_t i) const { return m_list->keys[i]; }
        // The list to change, copied first when another record set shares it; complete only.
        std::vector<std::int64_t> &toChange();
        // Adds a key at the end, growing the list by an eighth when it is full: a list of
        // 100,000 keys takes one more entry without doubling in size. Complete only.
        void append(std::int64_t key);
        // Takes `keys` in place of the list held.
        void replace(std::vector<std::int64_t> keys);
        // Takes the first keys of a source of `count` rows in place of the list held.
        void replacePartial(std::vector<std::int64_t> firstKeys, std::size_t count);
        // True when `keys`, every key of the source, begins with the keys read and numbers
        // the rows counted.
        bool isCompletedBy(const std::vector<std::int64_t> &keys) const;
        // Completes a partial list with every key, for every record set sharing it.
        void complete(std::vector<std::int64_t> keys);
        void share(const Keyset &other) { m_list = other.m_list; }
        bool isSharedWith(const Keyset &other) const { return m_list == other.m_list; }

    private:
        struct List
        {
            std::vector<std::int64_t> keys;
            std::size_t count = 0; // the rows counted, while partial
            bool complete = true;
        };
        std::shared_ptr<List> m_list;
    };

    // Everything but the keyset: the fields and the statements to read and write rows, as
    // the schema of version `schema` gives them.
    void prepareSource(std::int64_t schema);
    // Takes what prepareSource() found from `other`, a record set of the same source on the
    // same connection, the schema unchanged since: only the statements are prepared anew.
    void takeSourceOf(const Recordset &other);
    // The statements that read a row by its rowid (and, on demand, that insert a row).
    void prepareStatements();
    // Reads the keys; `expected` is how many there were when last read, if known. With
    // `firstOnly`, a source of more rows than a screen shows gets its first keys and its number
    // of rows only; completeKeys() reads the rest. `readBefore`: the file's version, read
    // before anything else of this read; read here when not given.
    void loadKeys(std::size_t expected, bool firstOnly = false,
                  std::optional<Database::Version> readBefore = std::nullopt);
    // Every key of the source, in order.
    std::vector<std::int64_t> readAllKeys(std::size_t expected) const;
    // Reads the rest of a partial keyset; true when the keys read before still stand. When the
    // file no longer holds what the first keys and the count told (another program wrote in
    // between), the keys are taken as read anew and false is returned: the current row stays
    // current when it is still there, and aboutToRequery, requeried and currentChanged are
    // emitted, at once or, with `announceLater`, once the caller (a paint reading a row) has
    // returned.
    bool completeKeys(bool announceLater = false);
    // completeKeys() before a write on the current row; raises 3167 when the current row is
    // gone from the keys read anew.
    void completeKeysKeepingCurrent();
    // completeKeys() for a read of row `index`, when the list lacks it.
    bool completeKeysFor(std::size_t index) const;
    // True when row `index` is one of the rows, its key read (reading the rest if needed).
    bool hasKeyFor(int index) const;
    // Reads the rest of the keys when row `index` is one whose key is not read yet.
    void requireKeyAt(int index);
    // The index of `key` among the keys read, or -1.
    int indexOfKey(std::int64_t key) const;
    void eraseKeys(int first, int last);
    CachedRow fetch(std::int64_t rowid) const;
    // Reads a row by its rowid, past the cache.
    CachedRow readRow(std::int64_t rowid) const;
    // Forgets what was read of a row, so that it is read anew.
    void dropCached(std::int64_t rowid) const;
    // The current row, read once per position.
    const CachedRow &currentRow() const;
    Statement &updateStatement(const std::vector<int> &changedFields);
    // Prepared on the first new row written.
    Statement &insertStatement();
    void requireWritable() const;
    void setPosition(int pos);
    void endEdit();
    // The field of the table column a refusal names, or -1.
    int fieldOfColumn(const QString &column) const;

    std::shared_ptr<Database> m_db;
    QString m_source;
    RecordsetType m_type;
    QString m_table;
    std::vector<ColumnInfo> m_fields; // named as the source names them
    QStringList m_columns;            // the table's own name of each field
    bool m_allColumnsTyped = false;   // every field of a type the program declares
    QString m_keysetSql;
    QString m_countSql;
    std::int64_t m_sourceSchema = -1; // the schema's version when the fields were found
    Keyset m_keys;
    Database::Version m_keysRead; // the file as it was when the keys were read
    int m_pos = -1;

    EditMode m_mode = EditMode::None;
    std::vector<Value> m_buffer;
    std::vector<bool> m_changed;
    std::vector<int> m_changedFields;
    int m_faultField = -1;

    mutable Statement m_fetch;
    Statement m_insert;
    std::map<std::vector<int>, Statement> m_updates; // by the list of changed fields
    // Recently read rows, the least recently used dropped first. Any rowid is a valid key,
    // negative ones included.
    mutable QCache<std::int64_t, CachedRow> m_cache;
    mutable std::optional<std::int64_t> m_currentRowid; // the row m_current holds, if any
    mutable CachedRow m_current;
};

} // namespace garvelo
