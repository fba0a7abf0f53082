// The engine stand-in through its calls: files and their error numbers,
// seeks and moves over an index with duplicate keys, unique keys, nested
// transactions and the error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jet/jet.h"
#include "testsupport/isolated_folders.h"

namespace jet_engine_test {

using namespace qm::platform;

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(JetCreateInstance2A(&instance, nullptr, nullptr, 0), JET_errSuccess);
        ASSERT_EQ(JetInit2(&instance, 0), JET_errSuccess);
        ASSERT_EQ(JetBeginSessionW(instance, &sesid, nullptr, nullptr), JET_errSuccess);
        path = Wide((folder / "engine.edb").string());
        ASSERT_EQ(JetCreateDatabase2W(sesid, path.c_str(), 0, &dbid, 0), JET_errSuccess);
        JET_COLUMNCREATE_A columns[2] = {{sizeof(JET_COLUMNCREATE_A), "k", JET_coltypLong, 0, 0, nullptr, 0, 0, 0, 0},
                                         {sizeof(JET_COLUMNCREATE_A), "v", JET_coltypLongText, 0, 0, nullptr, 0, 0, 0, 0}};
        static const char key[] = "+k\0";
        JET_INDEXCREATE_A index = {sizeof(JET_INDEXCREATE_A), "k", key, sizeof key, 0, 100, 0};
        JET_TABLECREATE_A table = {sizeof(JET_TABLECREATE_A), "t", nullptr, 0, 100, columns, 2, &index, 1, 0, 0, 0};
        ASSERT_EQ(JetCreateTableColumnIndexA(sesid, dbid, &table), JET_errSuccess);
        ASSERT_EQ(JetOpenTableA(sesid, dbid, "t", nullptr, 0, JET_bitTableUpdatable, &tableid), JET_errSuccess);
        k = columns[0].columnid;
        v = columns[1].columnid;
        // Keys 1, 2, 2, 2, 3, 5: duplicates under one key.
        ASSERT_EQ(JetBeginTransaction2(sesid, 0), JET_errSuccess);
        int n = 0;
        for (int32_t key : {1, 2, 2, 2, 3, 5})
            Insert(key, "row" + std::to_string(n++));
        ASSERT_EQ(JetCommitTransaction(sesid, 0), JET_errSuccess);
        ASSERT_EQ(JetSetCurrentIndexA(sesid, tableid, "k"), JET_errSuccess);
    }
    void TearDown() override
    {
        JetCloseTable(sesid, tableid);
        JetCloseDatabase(sesid, dbid, 0);
        JetEndSession(sesid, 0);
        JetTerm2(instance, JET_bitTermComplete);
    }
    JET_ERR Insert(int32_t key, const std::string& text)
    {
        EXPECT_EQ(JetPrepareUpdate(sesid, tableid, JET_prepInsert), JET_errSuccess);
        EXPECT_EQ(JetSetColumn(sesid, tableid, k, &key, 4, 0, nullptr), JET_errSuccess);
        EXPECT_EQ(JetSetColumn(sesid, tableid, v, text.data(), static_cast<uint32_t>(text.size()), 0, nullptr),
                  JET_errSuccess);
        const JET_ERR rc = JetUpdate2(sesid, tableid, nullptr, 0, nullptr, 0);
        if (rc < 0)
            JetPrepareUpdate(sesid, tableid, JET_prepCancel);
        return rc;
    }
    std::string Current()
    {
        char text[64] = {};
        uint32_t actual = 0;
        if (JetRetrieveColumn(sesid, tableid, v, text, sizeof text, &actual, 0, nullptr) < 0)
            return "<none>";
        return std::string(text, actual);
    }
    JET_ERR SeekTo(int32_t key, JET_GRBIT option)
    {
        EXPECT_EQ(JetMakeKey(sesid, tableid, &key, 4, JET_bitNewKey), JET_errSuccess);
        return JetSeek(sesid, tableid, option);
    }
    std::vector<std::string> Forward()
    {
        std::vector<std::string> rows;
        do
            rows.push_back(Current());
        while (JetMove(sesid, tableid, JET_MoveNext, 0) == JET_errSuccess);
        return rows;
    }

    qm::test::TempFolder folder{"qm-jet"};
    std::u16string path;
    JET_INSTANCE instance = 0;
    JET_SESID sesid = 0;
    JET_DBID dbid = 0;
    JET_TABLEID tableid = 0;
    JET_COLUMNID k = 0, v = 0;
};

using Rows = std::vector<std::string>;

TEST_F(Engine, SeeksLandWhereTheirComparisonSays)
{
    ASSERT_EQ(SeekTo(2, JET_bitSeekEQ), JET_errSuccess);
    EXPECT_EQ(Forward(), (Rows{"row1", "row2", "row3", "row4", "row5"})) << "the first of the duplicates, in order";
    ASSERT_EQ(SeekTo(2, JET_bitSeekGT), JET_errSuccess);
    EXPECT_EQ(Current(), "row4");
    ASSERT_EQ(SeekTo(4, JET_bitSeekGE), JET_errSuccess);
    EXPECT_EQ(Current(), "row5");
    ASSERT_EQ(SeekTo(2, JET_bitSeekLE), JET_errSuccess);
    EXPECT_EQ(Current(), "row3") << "the last entry of the key";
    ASSERT_EQ(SeekTo(2, JET_bitSeekLT), JET_errSuccess);
    EXPECT_EQ(Current(), "row0");
    EXPECT_EQ(SeekTo(4, JET_bitSeekEQ), JET_errRecordNotFound);
    EXPECT_EQ(SeekTo(6, JET_bitSeekGE), JET_errRecordNotFound);
    EXPECT_EQ(SeekTo(1, JET_bitSeekLT), JET_errRecordNotFound);
}

TEST_F(Engine, MovingOnFromADeletedRowReachesTheNextOne)
{
    ASSERT_EQ(SeekTo(2, JET_bitSeekEQ), JET_errSuccess);
    ASSERT_EQ(JetMove(sesid, tableid, JET_MoveNext, 0), JET_errSuccess);
    ASSERT_EQ(Current(), "row2");
    ASSERT_EQ(JetDelete(sesid, tableid), JET_errSuccess);
    EXPECT_EQ(Current(), "<none>");
    EXPECT_EQ(JetDelete(sesid, tableid), JET_errNoCurrentRecord);
    ASSERT_EQ(JetMove(sesid, tableid, JET_MoveNext, 0), JET_errSuccess);
    EXPECT_EQ(Current(), "row3");
    ASSERT_EQ(JetMove(sesid, tableid, JET_MoveLast, 0), JET_errSuccess);
    EXPECT_EQ(Current(), "row5");
    EXPECT_EQ(JetMove(sesid, tableid, JET_MoveNext, 0), JET_errNoCurrentRecord);
}

TEST_F(Engine, NestedTransactionsRollBackOnlyTheirOwnWork)
{
    ASSERT_EQ(JetBeginTransaction2(sesid, 0), JET_errSuccess);
    ASSERT_EQ(Insert(7, "kept"), JET_errSuccess);
    ASSERT_EQ(JetBeginTransaction2(sesid, 0), JET_errSuccess);
    ASSERT_EQ(Insert(8, "dropped"), JET_errSuccess);
    ASSERT_EQ(JetRollback(sesid, 0), JET_errSuccess);
    ASSERT_EQ(JetCommitTransaction(sesid, 0), JET_errSuccess);
    EXPECT_EQ(SeekTo(7, JET_bitSeekEQ), JET_errSuccess);
    EXPECT_EQ(SeekTo(8, JET_bitSeekEQ), JET_errRecordNotFound);
    EXPECT_EQ(JetRollback(sesid, 0), JET_errNotInTransaction);
    // A second session of this thread cannot write while the first holds the file.
    JET_SESID other = 0;
    ASSERT_EQ(JetBeginSessionW(instance, &other, nullptr, nullptr), JET_errSuccess);
    JET_DBID otherDb = 0;
    ASSERT_EQ(JetOpenDatabaseW(other, path.c_str(), nullptr, &otherDb, 0), JET_errSuccess);
    JET_TABLEID otherTable = 0;
    ASSERT_EQ(JetOpenTableA(other, otherDb, "t", nullptr, 0, JET_bitTableUpdatable, &otherTable), JET_errSuccess);
    ASSERT_EQ(JetBeginTransaction2(sesid, 0), JET_errSuccess);
    ASSERT_EQ(Insert(9, "first"), JET_errSuccess);
    ASSERT_EQ(JetPrepareUpdate(other, otherTable, JET_prepInsert), JET_errSuccess);
    EXPECT_EQ(JetUpdate2(other, otherTable, nullptr, 0, nullptr, 0), JET_errWriteConflict);
    JetPrepareUpdate(other, otherTable, JET_prepCancel);
    ASSERT_EQ(JetCommitTransaction(sesid, 0), JET_errSuccess);
    JetCloseTable(other, otherTable);
    JetEndSession(other, 0);
}

TEST_F(Engine, UniqueKeysRefuseDuplicates)
{
    static const char key[] = "+v\0";
    JET_INDEXCREATE_A index = {sizeof(JET_INDEXCREATE_A), "v", key, sizeof key, JET_bitIndexUnique, 100, 0};
    JET_COLUMNCREATE_A column = {sizeof(JET_COLUMNCREATE_A), "v", JET_coltypText, 0, JET_bitColumnNotNULL, nullptr, 0, 0, 0, 0};
    JET_TABLECREATE_A table = {sizeof(JET_TABLECREATE_A), "u", nullptr, 0, 100, &column, 1, &index, 1, 0, 0, 0};
    ASSERT_EQ(JetCreateTableColumnIndexA(sesid, dbid, &table), JET_errSuccess);
    EXPECT_EQ(JetCreateTableColumnIndexA(sesid, dbid, &table), JET_errTableDuplicate);
    JET_TABLEID u = 0;
    ASSERT_EQ(JetOpenTableA(sesid, dbid, "u", nullptr, 0, JET_bitTableUpdatable, &u), JET_errSuccess);
    for (JET_ERR expected : {JET_errSuccess, JET_errKeyDuplicate}) {
        ASSERT_EQ(JetPrepareUpdate(sesid, u, JET_prepInsert), JET_errSuccess);
        ASSERT_EQ(JetSetColumn(sesid, u, column.columnid, "same", 4, 0, nullptr), JET_errSuccess);
        EXPECT_EQ(JetUpdate2(sesid, u, nullptr, 0, nullptr, 0), expected);
        JetPrepareUpdate(sesid, u, JET_prepCancel);
    }
    ASSERT_EQ(JetPrepareUpdate(sesid, u, JET_prepInsert), JET_errSuccess);
    EXPECT_EQ(JetUpdate2(sesid, u, nullptr, 0, nullptr, 0), JET_errNullInvalid);
    JetPrepareUpdate(sesid, u, JET_prepCancel);
    JetCloseTable(sesid, u);
}

TEST_F(Engine, FilesAndErrorTexts)
{
    EXPECT_EQ(JetCreateDatabase2W(sesid, path.c_str(), 0, &dbid, 0), JET_errDatabaseDuplicate);
    const std::u16string missing = Wide((folder / "missing.edb").string());
    EXPECT_EQ(JetAttachDatabase2W(sesid, missing.c_str(), 0, 0), JET_errFileNotFound);
    JET_DBID none = 0;
    EXPECT_EQ(JetOpenDatabaseW(sesid, missing.c_str(), nullptr, &none, 0), JET_errDatabaseNotFound);
    JET_API_PTR code = static_cast<JET_API_PTR>(static_cast<intptr_t>(JET_errKeyDuplicate));
    char small[8];
    EXPECT_EQ(JetGetSystemParameterA(0, 0, JET_paramErrorToString, &code, small, sizeof small), JET_errBufferTooSmall);
    char text[128];
    ASSERT_EQ(JetGetSystemParameterA(0, 0, JET_paramErrorToString, &code, text, sizeof text), JET_errSuccess);
    EXPECT_STREQ(text, "JET_errKeyDuplicate, Illegal duplicate key");
}

}  // namespace jet_engine_test
