// The data-access export and interfaces called with one required pointer
// missing: the documented code, recorded, the out slot left alone.
#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"

namespace null_arguments_data_test {

using namespace ko_null_arguments;

// Borrowed from the Ko::String in the test, which must outlive the loop over the cases.
struct Peers {
    KoString* name = nullptr;
};

using NullCase = NullCaseOf<Peers>;

const NullCase DataCases[] = {
    {"Ko_CreateDataProvider out", [](const Peers& p, void**) -> LONG { return Ko_CreateDataProvider(p.name, nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateDataProvider name",
     [](const Peers&, void** out) -> LONG {
         // The second argument is null in the successful call further down as well, so the refusal
         // here comes from the missing name.
         return Ko_CreateDataProvider(nullptr, nullptr, As<Ko::Data::IProvider>(out));
     },
     E_INVALIDARG},
};

TEST(NullArgumentsData, EveryRequiredPointerIsCheckedAndRecorded)
{
    Ko::String name("sqlite");
    Peers peers{name.Get()};
    for (const NullCase& c : DataCases)
        ExpectCheckedAndRecorded(peers, c);
}

// Walks provider, database, statement and cursor, since each object can be had just from the one
// before. At the first three levels the refused call comes before a good one on the same object,
// which also shows that a refusal leaves the object usable.
TEST(NullArgumentsData, InterfaceOutputsAreChecked)
{
    Ko::String name("sqlite");
    Ko::Handle<Ko::Data::IProvider> provider;
    ASSERT_EQ(Ko_CreateDataProvider(name.Get(), nullptr, provider.ReleaseAndGetAddressOf()), S_OK);
    // SQLite's name for a private in-memory database, so the test leaves no file behind.
    Ko::String memory(":memory:");
    EXPECT_EQ(provider->Open(memory.Get(), nullptr), E_INVALIDARG);
    Ko::Handle<Ko::Data::IDatabase> db;
    ASSERT_EQ(provider->Open(memory.Get(), db.ReleaseAndGetAddressOf()), S_OK);
    Ko::String sql("select 1");
    EXPECT_EQ(db->Prepare(sql.Get(), nullptr), E_INVALIDARG);
    Ko::Handle<Ko::Data::IStatement> statement;
    ASSERT_EQ(db->Prepare(sql.Get(), statement.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(statement->Bind(nullptr), E_INVALIDARG);
    Ko::Handle<Ko::Data::ICursor> cursor;
    // The statement has no parameters, so it can run although nothing was bound.
    ASSERT_EQ(statement->Execute(cursor.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(cursor->GetValue(0, nullptr), E_INVALIDARG);
    // The record is read once, after the last refusal; the earlier ones are checked by their
    // return codes.
    EXPECT_EQ(RecordedCode(), E_INVALIDARG);
}

}  // namespace null_arguments_data_test
