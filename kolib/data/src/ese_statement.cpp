// Statements of the storage engine's dialect: the plan built when prepared
// and its execution over the engine's table, index and record calls.
#include <cstring>
#include <stdexcept>

#include "ese_objects.h"
#include "ese_values.h"
#include "kocore/error.h"
#include "variant_ops.h"

namespace Vu::Ese {

using namespace qm::platform;
using ko::ese::check;
using ko::ese::jet::column;
namespace sql = ko::ese;

namespace {

constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x800710DD);

bool same_name(const char* text, const char* word) noexcept
{
    for (; *text && *word; ++text, ++word) {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *word)
            return false;
    }
    return *text == *word;
}

bool is_variable(JET_COLTYP coltyp) noexcept
{
    return coltyp == JET_coltypBinary || coltyp == JET_coltypText || coltyp == JET_coltypLongBinary ||
           coltyp == JET_coltypLongText;
}

JET_GRBIT seek_option(int32_t op) noexcept
{
    switch (op) {
    case sql::tk_equal: return JET_bitSeekEQ;
    case sql::tk_less: return JET_bitSeekLT;
    case sql::tk_less_equal: return JET_bitSeekLE;
    case sql::tk_greater_equal: return JET_bitSeekGE;
    default: return JET_bitSeekGT;
    }
}

// The column of the open table by name, once per column id.
void add_column(std::vector<column>& columns, const ko::ese::jet::table& table, JET_DBID dbid, const char* name)
{
    JET_COLUMNDEF definition{};
    check(JetGetColumnInfoA(table.sesid(), dbid, table.name().c_str(), name, &definition, sizeof definition, JET_ColInfo));
    for (const column& c : columns)
        if (c.definition().columnid == definition.columnid)
            return;
    columns.emplace_back(definition, name);
}

JET_COLTYP create_type(int32_t keyword)
{
    switch (keyword) {
    case sql::tk_bool: return JET_coltypBit;
    case sql::tk_int8: return JET_coltypUnsignedByte;
    case sql::tk_int16: return JET_coltypShort;
    case sql::tk_int32: return JET_coltypLong;
    case sql::tk_int64: return JET_coltypLongLong;
    case sql::tk_float32: return JET_coltypIEEESingle;
    case sql::tk_float64: return JET_coltypIEEEDouble;
    case sql::tk_datetime: return JET_coltypDateTime;
    case sql::tk_guid: return JET_coltypGUID;
    case sql::tk_text: return JET_coltypLongText;
    case sql::tk_blob: return JET_coltypLongBinary;
    default: throw std::runtime_error("Invalid column type");
    }
}

}  // namespace

Statement::Statement(Database* database, std::string_view sql) : m_database(database), m_sql(sql) {}

Statement::~Statement() = default;

void Statement::Plan()
{
    m_parsed = sql::parse_sql(m_sql);
    const auto& db = m_database->engine();
    if (m_parsed.kind == sql::tk_create) {
        BuildCreation();
        return;
    }
    const bool hasWhere = m_parsed.whereColumn.kind != sql::tk_none;
    if (same_name(m_parsed.tables.front().text(), "sys.tables")) {
        if (hasWhere)
            throw std::runtime_error("Invalid select");
        JET_OBJECTLIST list{};
        check(JetGetObjectInfoA(db->sesid(), db->id(), JET_objtypTable, nullptr, nullptr, &list, sizeof list,
                                JET_ObjInfoList));
        TablePosition position;
        position.table = std::make_shared<ko::ese::jet::table>(db, "sys.tables", list.tableid);
        auto fixed = [](JET_COLUMNID id, JET_COLTYP coltyp) {
            JET_COLUMNDEF definition{};
            definition.cbStruct = sizeof definition;
            definition.columnid = id;
            definition.coltyp = coltyp;
            return definition;
        };
        position.values.emplace_back(fixed(list.columnidcontainername, JET_coltypLongText), "type");
        position.values.emplace_back(fixed(list.columnidobjectname, JET_coltypLongText), "name");
        position.values.emplace_back(fixed(list.columnidflags, JET_coltypLong), "flags");
        m_positions.push_back(std::move(position));
        return;
    }
    const JET_GRBIT open = m_parsed.kind == sql::tk_select ? JET_bitTableReadOnly : JET_bitTableUpdatable;
    for (const sql::token& name : m_parsed.tables) {
        JET_TABLEID id = JET_tableidNil;
        check(JetOpenTableA(db->sesid(), db->id(), name.text(), nullptr, 0, open, &id));
        TablePosition position;
        position.table = std::make_shared<ko::ese::jet::table>(db, name.text(), id);
        check(JetSetCurrentIndexA(db->sesid(), id, hasWhere ? m_parsed.whereColumn.text() : nullptr));
        m_positions.push_back(std::move(position));
    }
    if (m_parsed.kind != sql::tk_delete && m_parsed.columns.empty())
        throw std::runtime_error("Select all not supported");
    for (TablePosition& position : m_positions) {
        for (const sql::token& name : m_parsed.columns)
            add_column(position.values, *position.table, db->id(), name.text());
        if (m_parsed.kind == sql::tk_upsert) {
            if (!hasWhere)
                throw std::runtime_error("Invalid upsert");
            add_column(position.values, *position.table, db->id(), m_parsed.whereColumn.text());
        }
    }
}

void Statement::BuildCreation()
{
    for (const sql::column_definition& definition : m_parsed.columnDefinitions) {
        JET_COLUMNCREATE_A create{};
        create.cbStruct = sizeof create;
        create.szColumnName = definition.name.text();
        create.coltyp = create_type(definition.type.kind);
        create.cbMax = is_variable(create.coltyp) ? definition.maxLength : 0;
        create.grbit = definition.nullable ? 0 : JET_bitColumnNotNULL;
        m_columnCreates.push_back(create);
    }
    // "+column" and two NULs, the key length counting both.
    for (const sql::index_definition& definition : m_parsed.indexDefinitions)
        m_indexKeys.push_back(std::string("+") + definition.column.text() + std::string(2, '\0'));
    for (size_t i = 0; i < m_parsed.indexDefinitions.size(); ++i) {
        JET_INDEXCREATE_A create{};
        create.cbStruct = sizeof create;
        create.szIndexName = m_parsed.indexDefinitions[i].column.text();
        create.szKey = m_indexKeys[i].data();
        create.cbKey = static_cast<uint32_t>(m_indexKeys[i].size());
        create.grbit = m_parsed.indexDefinitions[i].unique ? JET_bitIndexUnique : 0;
        create.ulDensity = 100;
        m_indexCreates.push_back(create);
    }
    m_tableCreate.cbStruct = sizeof m_tableCreate;
    m_tableCreate.szTableName = m_parsed.tables.front().text();
    m_tableCreate.ulDensity = 100;
    m_tableCreate.rgcolumncreate = m_columnCreates.data();
    m_tableCreate.cColumns = static_cast<uint32_t>(m_columnCreates.size());
    m_tableCreate.rgindexcreate = m_indexCreates.data();
    m_tableCreate.cIndexes = static_cast<uint32_t>(m_indexCreates.size());
    m_tableCreate.tableid = JET_tableidNil;
}

void Statement::RunCreation()
{
    const auto& db = m_database->engine();
    ko::ese::jet::create_database(db->owner()->owner(), db->path(), &m_tableCreate);
}

HRESULT Statement::Bind(const Ko::Variant* value)
{
    if (!value)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        Ko::Variant copy;
        const HRESULT copied = Vu::Variants::Copy(copy, *value);
        if (FAILED(copied))
            return copied;
        m_parameters.push_back(std::move(copy));
        return S_OK;
    });
}

void Statement::SetValue(column& target, const sql::token& value)
{
    switch (value.kind) {
    case sql::tk_parameter:
        // A marker without its parameter is refused rather than read.
        if (static_cast<size_t>(value.parameter) >= m_parameters.size())
            throw std::runtime_error("Missing parameter");
        ko::ese::set_from_parameter(target, m_parameters[static_cast<size_t>(value.parameter)]);
        break;
    case sql::tk_null: ko::ese::set_null(target); break;
    default: ko::ese::set_from_literal(target, value.text(), value.kind == sql::tk_string); break;
    }
}

void Statement::SetValues()
{
    const auto& db = m_database->engine();
    for (TablePosition& position : m_positions) {
        if (m_parsed.values.size() > position.values.size())
            throw std::runtime_error("More values than columns");
        for (size_t i = 0; i < m_parsed.values.size(); ++i)
            SetValue(position.values[i], m_parsed.values[i]);
        if (m_parsed.whereColumn.kind == sql::tk_none)
            continue;
        if (position.keys.empty())
            add_column(position.keys, *position.table, db->id(), m_parsed.whereColumn.text());
        column& key = position.keys.front();
        key.keyOption = seek_option(m_parsed.whereOperator.kind);
        SetValue(key, m_parsed.whereValue);
        position.state = TablePosition::MustSeek;
    }
}

bool Statement::ReadNext(TablePosition& position, bool readValues)
{
    const JET_SESID sesid = position.table->sesid();
    const JET_TABLEID tableid = position.table->id();
    JET_GRBIT seek = 0;
    if (position.state == TablePosition::MustSeek) {
        bool made = false;
        position.targetKey.clear();
        for (column& key : position.keys) {
            if (!(key.flags & column::set))
                continue;
            check(JetMakeKey(sesid, tableid, key.data(), key.length(), made ? 0 : JET_bitNewKey));
            made = true;
            seek = key.keyOption;
        }
        if (made) {
            char buffer[256];
            uint32_t length = 0;
            check(JetRetrieveKey(sesid, tableid, buffer, sizeof buffer, &length, JET_bitRetrieveCopy));
            std::string target(std::max<uint32_t>(length, 1), '\0');
            check(JetRetrieveKey(sesid, tableid, target.data(), length, &length, JET_bitRetrieveCopy));
            position.targetKey.assign(target.data(), length);
        }
        // Rows below the key are read from the first row up to the key, so
        // that they come in index order and stop where the comparison fails.
        position.state = !made ? TablePosition::First
                         : (seek == JET_bitSeekLT || seek == JET_bitSeekLE) ? TablePosition::First
                                                                            : TablePosition::SeekNow;
    }
    if (!position.keys.empty())
        seek = position.keys.front().keyOption;
    JET_ERR rc = JET_errSuccess;
    switch (position.state) {
    case TablePosition::First: rc = JetMove(sesid, tableid, JET_MoveFirst, 0); break;
    case TablePosition::SeekNow: rc = JetSeek(sesid, tableid, seek); break;
    default: rc = JetMove(sesid, tableid, JET_MoveNext, 0); break;
    }
    position.state = TablePosition::Next;
    if (rc == JET_errRecordNotFound || rc == JET_errNoCurrentRecord)
        return false;
    check(rc);
    if (!position.targetKey.empty()) {
        // A WHERE clause ends at the first row that fails its comparison.
        std::string key(512, '\0');
        uint32_t length = 0;
        JET_ERR got = JetRetrieveKey(sesid, tableid, key.data(), static_cast<uint32_t>(key.size()), &length, 0);
        if (got == JET_wrnBufferTruncated) {
            key.resize(length);
            got = JetRetrieveKey(sesid, tableid, key.data(), length, &length, 0);
        }
        check(got);
        key.resize(length);
        const int order = key.compare(0, position.targetKey.size(), position.targetKey);
        const bool inside = seek == JET_bitSeekEQ   ? order == 0
                            : seek == JET_bitSeekLT ? order < 0
                            : seek == JET_bitSeekLE ? order <= 0
                                                    : true;
        if (!inside)
            return false;
    }
    if (!readValues)
        return true;
    for (column& value : position.values) {
        const JET_GRBIT option = (value.definition().grbit & JET_bitColumnAutoincrement) ? JET_bitRetrieveCopy : 0;
        uint32_t actual = 0;
        rc = JetRetrieveColumn(sesid, tableid, value.definition().columnid, value.data(), value.length(), &actual,
                               option, nullptr);
        const bool variable = is_variable(value.definition().coltyp);
        if (rc == JET_wrnBufferTruncated) {
            if (!variable)
                throw std::runtime_error("Column error.");
            value.resize(actual);
            rc = JetRetrieveColumn(sesid, tableid, value.definition().columnid, value.data(), value.length(), &actual,
                                   option, nullptr);
        }
        check(rc);
        if (variable)
            value.resize(actual);
        if (actual == 0)
            value.flags |= column::null;
        else
            value.flags &= ~static_cast<uint32_t>(column::null);
    }
    return true;
}

void Statement::WriteSetColumns(TablePosition& position)
{
    const JET_SESID sesid = position.table->sesid();
    const JET_TABLEID tableid = position.table->id();
    for (column& value : position.values) {
        if (!(value.flags & column::set) || (value.definition().grbit & JET_bitColumnAutoincrement))
            continue;
        if (value.flags & column::null)
            check(JetSetColumn(sesid, tableid, value.definition().columnid, nullptr, 0, JET_bitSetZeroLength, nullptr));
        else
            check(JetSetColumn(sesid, tableid, value.definition().columnid, value.data(), value.length(), 0, nullptr));
    }
}

HRESULT Statement::RunModifying()
{
    const JET_SESID sesid = m_database->engine()->sesid();
    auto write = [&](TablePosition& position, uint32_t prep) {
        const JET_TABLEID tableid = position.table->id();
        check(JetPrepareUpdate(sesid, tableid, prep));
        JET_ERR rc = JET_errSuccess;
        try {
            WriteSetColumns(position);
            rc = JetUpdate2(sesid, tableid, nullptr, 0, nullptr, 0);
        } catch (...) {
            JetPrepareUpdate(sesid, tableid, JET_prepCancel);
            throw;
        }
        if (rc < 0)
            JetPrepareUpdate(sesid, tableid, JET_prepCancel);
        if (prep == JET_prepInsert && rc == JET_errKeyDuplicate)
            return false;
        check(rc);
        return true;
    };
    bool inserted = false;
    check(JetBeginTransaction2(sesid, 0));
    try {
        for (TablePosition& position : m_positions) {
            switch (m_parsed.kind) {
            case sql::tk_insert: inserted = write(position, JET_prepInsert) || inserted; break;
            case sql::tk_update:
                // Rows are only positioned on: reading them into the value
                // columns would overwrite the values being set.
                while (ReadNext(position, false))
                    write(position, JET_prepReplace);
                break;
            case sql::tk_upsert: {
                bool found = false;
                while (ReadNext(position, false)) {
                    write(position, JET_prepReplace);
                    found = true;
                }
                if (!found) {
                    const JET_COLUMNID where = position.keys.front().definition().columnid;
                    for (column& value : position.values)
                        if (value.definition().columnid == where)
                            SetValue(value, m_parsed.whereValue);
                    write(position, JET_prepInsert);
                }
                break;
            }
            default:
                while (ReadNext(position, false)) {
                    const JET_ERR rc = JetDelete(sesid, position.table->id());
                    if (rc != JET_errRecordNotFound && rc != JET_errNoCurrentRecord)
                        check(rc);
                }
                break;
            }
        }
        check(JetCommitTransaction(sesid, 0));
    } catch (...) {
        JetRollback(sesid, 0);
        throw;
    }
    return m_parsed.kind == sql::tk_insert && !inserted ? S_FALSE : S_OK;
}

HRESULT Statement::Execute(Ko::Data::ICursor** out)
{
    return Vu::Guarded([&]() -> HRESULT {
        if (m_parsed.kind == sql::tk_create) {
            RunCreation();
            return S_OK;
        }
        SetValues();
        if (m_parsed.kind != sql::tk_select)
            return RunModifying();
        if (out)
            *out = new Cursor(this);
        return S_FALSE;
    });
}

HRESULT Statement::Reset()
{
    m_parameters.clear();
    for (TablePosition& position : m_positions) {
        for (column& value : position.values)
            value.flags &= ~static_cast<uint32_t>(column::set);
        position.state = position.keys.empty() ? TablePosition::First : TablePosition::MustSeek;
    }
    return S_OK;
}

HRESULT Statement::NextRow()
{
    if (m_positions.size() != 1)
        return Vu::SetError(kInvalidOperation);
    return Vu::Guarded([&] { return ReadNext(m_positions.front(), true) ? S_OK : S_FALSE; });
}

HRESULT Statement::ValueAt(UINT index, Ko::Variant* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (m_positions.size() != 1)
        return Vu::SetError(kInvalidOperation);
    const auto& values = m_positions.front().values;
    // An index past the last column is refused rather than read.
    if (index >= values.size())
        return Vu::SetError(E_BOUNDS);
    return ko::ese::variant_of(values[index], *out);
}

}  // namespace Vu::Ese
