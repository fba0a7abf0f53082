#include "Hl7Writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvane::Hl7 {
namespace {

struct AckArrays {
    std::vector<const char*> msh = std::vector<const char*>(24, nullptr);
    std::vector<const char*> msa = std::vector<const char*>(9, nullptr);
    explicit AckArrays(const char* version) {
        // Element i is MSH-(i+2); element 6 (MSH-8) is empty, element 5 (MSH-7) null.
        const char* fields[] = {"MSH", "RF", "SA", "SF", "20240101", nullptr, "", "ACK^A01^ACK", "CTRL", "P", version};
        for (int i = 0; i <= 10; ++i) msh[i] = fields[i];
        msa[0] = "MSA";
        msa[1] = "AA";
        msa[2] = "CTRL";
    }
};

TEST(Hl7WriterTest, AcknowledgementLinesFollowTheVersionsFieldCounts) {
    struct Row {
        const char* version;
        const char* expected;
    };
    const Row rows[] = {
        {"2.5", "MSH|^~\\&|RF|SA|SF|20240101|||ACK^A01^ACK|CTRL|P|2.5|||||||||\rMSA|AA|CTRL||||\r"},
        {"2.3.1", "MSH|^~\\&|RF|SA|SF|20240101|||ACK^A01^ACK|CTRL|P|2.3.1||||||||\rMSA|AA|CTRL||||\r"},
        {"2.7", "MSH|^~\\&|RF\rMSA|AA\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        AckArrays arrays(row.version);
        EXPECT_EQ(WriteMessage(arrays.msh.data(), {arrays.msa.data()}), row.expected);
    }
}

TEST(Hl7WriterTest, FieldCountTable) {
    EXPECT_EQ(FieldCount("MSH", 260), 25u);
    EXPECT_EQ(FieldCount("MSA", 210), 5u);
    EXPECT_EQ(FieldCount("ERR", 250), 12u);
    EXPECT_EQ(FieldCount("PID", 240), 38u);
    EXPECT_EQ(FieldCount("PV1", 220), 50u);
    EXPECT_EQ(FieldCount("PV2", 210), 0u);
    EXPECT_EQ(FieldCount("msa", 250), 0u);
    EXPECT_EQ(FieldCount("ZZZ", 250), 0u);
    EXPECT_EQ(FieldCount("MSH", 270), 0u);
    EXPECT_EQ(FieldCount(nullptr, 250), 0u);
}

TEST(Hl7WriterTest, SegmentsWithoutATableEntryWriteOneField) {
    AckArrays arrays("2.5");
    const char* custom[] = {"ZXY", "one", "two"};
    const char* lower[] = {"msa", "AA", "CTRL"};
    const std::string text = WriteMessage(arrays.msh.data(), {custom, lower});
    EXPECT_NE(text.find("\rZXY|one\rmsa|AA\r"), std::string::npos) << text;
}

TEST(Hl7WriterTest, ValuesAreCopiedUnescapedAndNullVersionCountsAsZero) {
    AckArrays arrays("2.5");
    arrays.msa[3] = "a|b";
    EXPECT_NE(WriteMessage(arrays.msh.data(), {arrays.msa.data()}).find("MSA|AA|CTRL|a|b|||\r"), std::string::npos);
    arrays.msh[10] = nullptr;
    EXPECT_EQ(WriteMessage(arrays.msh.data(), {}), "MSH|^~\\&|RF\r");
}

}  // namespace
}  // namespace Orvane::Hl7
