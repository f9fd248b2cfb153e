#include "datasource.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>

namespace garvelo {

DataSource::DataSource(const QString &objectName, QObject *parent) : QObject(parent)
{
    setObjectName(objectName);
}

DataSource::~DataSource() = default;

DataSource::Staged DataSource::stage(const QString &databaseName) const
{
    return stage(databaseName, Database::open(databaseName));
}

DataSource::Staged DataSource::stage(const QString &databaseName, std::shared_ptr<Database> db,
                                     const Recordset *alsoKeysetOf) const
{
    Staged staged;
    staged.databaseName = databaseName;
    staged.recordset = std::make_unique<Recordset>(std::move(db), m_recordSource, m_type,
                                                   std::initializer_list<const Recordset *>{m_recordset.get(), alsoKeysetOf});
    return staged;
}

void DataSource::adopt(Staged staged)
{
    emit recordsetAboutToBeReplaced();
    m_databaseName = staged.databaseName;
    m_recordset = std::move(staged.recordset);
    m_recordset->setParent(this);
    m_faultBinding = nullptr;
    // Read anew, the record set is as good as a new one for whatever shows it.
    connect(m_recordset.get(), &Recordset::aboutToRequery, this, &DataSource::recordsetAboutToBeReplaced);
    connect(m_recordset.get(), &Recordset::requeried, this, &DataSource::recordsetReplaced);
    emit recordsetReplaced();
}

void DataSource::refresh()
{
    // Read anew under the same name, the file must still be the one in use: another file put
    // in its place would take this source alone, and what it writes, away from the others.
    if (m_recordset && m_recordset->database()->path() == QFileInfo(m_databaseName).absoluteFilePath())
        m_recordset->database()->requireSameFile();
    if (m_recordset && m_recordset->database()->canServeFor(m_databaseName))
        adopt(stage(m_databaseName, m_recordset->database()));
    else
        adopt(stage(m_databaseName));
}

Recordset &DataSource::requireRecordset() const
{
    if (!m_recordset)
        throw RuntimeError(Err::ObjectNotSet,
                           QStringLiteral("%1 has no open database.")
                               .arg(objectName().isEmpty() ? QStringLiteral("The data source") : objectName()));
    return *m_recordset;
}

void DataSource::addBinding(FieldBinding *binding)
{
    if (std::find(m_bindings.begin(), m_bindings.end(), binding) == m_bindings.end())
        m_bindings.push_back(binding);
}

void DataSource::removeBinding(FieldBinding *binding)
{
    std::erase(m_bindings, binding);
    if (m_faultBinding == binding)
        m_faultBinding = nullptr;
}

void DataSource::beginEdit(Recordset &rs)
{
    try {
        rs.edit();
    } catch (const RuntimeError &e) {
        // The row is gone: say so once, then show the next one.
        if (e.number() == Err::RecordDeleted)
            rs.dropCurrentIfDeleted();
        throw;
    }
}

void DataSource::commitBindings()
{
    Recordset &rs = requireRecordset();
    m_faultBinding = nullptr;
    // What each control holds is taken before the row is put in edit: beginning the edit may
    // read the rest of the keys and show the rows anew, which puts the rows' values back in
    // the controls. A text that does not convert is refused where it would have been.
    struct Typed
    {
        FieldBinding *binding;
        int field;
        std::optional<Value> value;
        std::exception_ptr refusal;
    };
    std::vector<Typed> typed;
    for (FieldBinding *b : m_bindings) {
        if (!b->isModified())
            continue;
        const int field = rs.fieldIndex(b->boundField());
        if (field < 0)
            continue;
        Typed t{b, field, std::nullopt, nullptr};
        try {
            t.value = b->editedValue(rs.fields()[static_cast<size_t>(field)]);
        } catch (const RuntimeError &) {
            t.refusal = std::current_exception();
        }
        typed.push_back(std::move(t));
    }
    for (const Typed &t : typed) {
        if (rs.editMode() == Recordset::EditMode::None) {
            if (!rs.hasCurrentRow())
                continue; // bound controls take no typing without a row to hold it
            beginEdit(rs);
        }
        try {
            if (t.refusal)
                std::rethrow_exception(t.refusal);
            rs.setValue(t.field, *t.value);
        } catch (const RuntimeError &) {
            m_faultBinding = t.binding;
            throw;
        }
    }
}

FieldBinding *DataSource::bindingAtFault() const
{
    if (m_faultBinding)
        return m_faultBinding;
    if (!m_recordset || m_recordset->faultField() < 0)
        return nullptr;
    const QString field = m_recordset->fields()[static_cast<size_t>(m_recordset->faultField())].name;
    for (FieldBinding *b : m_bindings) {
        if (b->boundField().compare(field, Qt::CaseInsensitive) == 0)
            return b;
    }
    return nullptr;
}

void DataSource::update()
{
    Recordset &rs = requireRecordset();
    commitBindings();
    rs.update();
}

void DataSource::saveIfChanged()
{
    Recordset &rs = requireRecordset();
    commitBindings();
    if (rs.editMode() != Recordset::EditMode::None && rs.isDirty())
        rs.update();
}

void DataSource::reposition(int index)
{
    Recordset &rs = requireRecordset();
    saveIfChanged();
    rs.moveTo(index);
}

void DataSource::addNew()
{
    requireRecordset().addNew();
}

void DataSource::setPendingValue(int field, const Value &value)
{
    Recordset &rs = requireRecordset();
    if (rs.editMode() == Recordset::EditMode::None)
        rs.edit(); // a row deleted meanwhile stays in the grid, shown empty, and is refused
    rs.setValue(field, value);
}

void DataSource::cancelUpdate()
{
    requireRecordset().cancelUpdate();
}

void DataSource::deleteCurrent()
{
    requireRecordset().deleteCurrent();
}

void DataSource::deleteRows(const std::vector<int> &indexes)
{
    Recordset &rs = requireRecordset();
    const bool editingOneOfThem = rs.editMode() == Recordset::EditMode::Edit
                                  && std::find(indexes.begin(), indexes.end(), rs.position()) != indexes.end();
    if (!editingOneOfThem)
        saveIfChanged();
    rs.deleteRows(indexes);
}

} // namespace garvelo
