// The data-access interfaces over the storage engine: the provider (an engine
// instance), databases (one session each), statements of the engine's SQL
// dialect with their plans, and cursors over a SELECT.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Ko/Data.h"
#include "ese_jet.h"
#include "ese_sql_parser.h"
#include "kocore/object.h"

namespace Vu::Ese {

class Instance final : public Ko::Object<Instance, Ko::Data::IProvider> {
public:
    explicit Instance(std::shared_ptr<ko::ese::jet::instance> engine) noexcept : m_engine(std::move(engine)) {}
    HRESULT Open(KoString* connection, Ko::Data::IDatabase** out) override;

private:
    std::shared_ptr<ko::ese::jet::instance> m_engine;
};

class Database final : public Ko::Object<Database, Ko::Data::IDatabase> {
public:
    explicit Database(std::shared_ptr<ko::ese::jet::database> database) noexcept : m_database(std::move(database)) {}
    HRESULT Execute(KoString* sql, Ko::Data::ICursor** out) override;
    HRESULT Prepare(KoString* sql, Ko::Data::IStatement** out) override;
    HRESULT BeginTransaction() override;
    HRESULT Commit() override;
    HRESULT Rollback() override;

    const std::shared_ptr<ko::ese::jet::database>& engine() const noexcept { return m_database; }

private:
    std::shared_ptr<ko::ese::jet::database> m_database;
};

// One table of a statement and where the statement stands in it.
struct TablePosition {
    enum State : int { MustSeek = -1, First = 0, SeekNow = 1, Next = 2 };
    std::shared_ptr<ko::ese::jet::table> table;
    int state = First;
    std::vector<ko::ese::jet::column> values;
    std::vector<ko::ese::jet::column> keys;
    std::string targetKey;  // the key the WHERE value makes
};

class Statement final : public Ko::Object<Statement, Ko::Data::IStatement> {
public:
    Statement(Database* database, std::string_view sql);
    ~Statement() override;
    // Parses the text and builds the plan; raises the failure.
    void Plan();

    HRESULT Bind(const Ko::Variant* value) override;
    HRESULT Execute(Ko::Data::ICursor** out) override;
    HRESULT Reset() override;

    // The cursor's operations on the statement's one table position.
    HRESULT NextRow();
    HRESULT ValueAt(UINT column, Ko::Variant* out);

private:
    bool ReadNext(TablePosition& position, bool readValues);
    void SetValues();
    void SetValue(ko::ese::jet::column& column, const ko::ese::token& value);
    void WriteSetColumns(TablePosition& position);
    HRESULT RunModifying();
    void BuildCreation();
    void RunCreation();

    Ko::Handle<Database> m_database;
    std::string m_sql;
    ko::ese::parsed_statement m_parsed;
    std::vector<TablePosition> m_positions;
    std::vector<Ko::Variant> m_parameters;
    // CREATE: the table definition the engine's creation call reads.
    std::vector<qm::platform::JET_COLUMNCREATE_A> m_columnCreates;
    std::vector<qm::platform::JET_INDEXCREATE_A> m_indexCreates;
    std::vector<std::string> m_indexKeys;
    qm::platform::JET_TABLECREATE_A m_tableCreate{};
};

class Cursor final : public Ko::Object<Cursor, Ko::Data::ICursor> {
public:
    explicit Cursor(Statement* statement) noexcept : m_statement(statement) {}
    HRESULT Next() override { return m_statement->NextRow(); }
    HRESULT GetValue(UINT column, Ko::Variant* out) override { return m_statement->ValueAt(column, out); }

private:
    Ko::Handle<Statement> m_statement;
};

}  // namespace Vu::Ese
