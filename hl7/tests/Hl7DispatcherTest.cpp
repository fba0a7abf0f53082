#include "Hl7Dispatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Hl7Message.h"
#include "Hl7Writer.h"

namespace Orvane::Hl7 {
namespace {

// What the host callback saw, copied out while the record was valid.
struct Seen {
    int calls = 0;
    std::string kind;
    void* context = nullptr;
    std::string msh[HL7GATE_MSH_ELEMENTS];
    bool mshNull[HL7GATE_MSH_ELEMENTS] = {};
    std::string replyMsh1, replyMsh2, ackType, msa1, msa2, raw;
    uint32_t version = 0;
    std::string pid1, pid39, pv1_52, pv2_1;
    bool pv2Empty = true;
    // What the host does to the record.
    const char* setCode = nullptr;
    bool clearCode = false;
    const char* setReplyText = nullptr;
};

thread_local Seen* seen = nullptr;

std::string Text(const char* value) { return value != nullptr ? value : "(null)"; }

void Record(const char* kind, Hl7GateMessageRecord* record, void* context) {
    Seen& s = *seen;
    ++s.calls;
    s.kind = kind;
    s.context = context;
    for (int i = 0; i < HL7GATE_MSH_ELEMENTS; ++i) {
        s.msh[i] = Text(record->msh[i]);
        s.mshNull[i] = record->msh[i] == nullptr;
    }
    s.replyMsh1 = Text(record->replyMsh[1]);
    s.replyMsh2 = Text(record->replyMsh[2]);
    s.ackType = Text(record->replyMsh[7]);
    s.msa1 = Text(record->msa[1]);
    s.msa2 = Text(record->msa[2]);
    s.raw = record->rawMessage;
    s.version = record->hl7Version;
    if (std::strcmp(kind, "other") != 0) {
        s.pid1 = Text(record->pid[1]);
        s.pid39 = Text(record->pid[39]);
        s.pv1_52 = Text(record->pv1[52]);
        s.pv2_1 = Text(record->pv2[1]);
        for (int i = 1; i < HL7GATE_PV2_ELEMENTS; ++i) s.pv2Empty = s.pv2Empty && record->pv2[i] == nullptr;
        EXPECT_STREQ(record->pid[0], "PID");
        EXPECT_STREQ(record->pv2[0], "PV2");
    }
    if (s.setCode != nullptr) record->msa[1] = s.setCode;
    if (s.clearCode) record->msa[1] = nullptr;
    if (s.setReplyText != nullptr) record->replyText = ::strdup(s.setReplyText);
}

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen = &observed;
        settings.onAdtA01 = [](Hl7GateMessageRecord* r, void* c) { Record("adt_a01", r, c); };
        settings.onAdtA08 = [](Hl7GateMessageRecord* r, void* c) { Record("adt_a08", r, c); };
        settings.onOtherMessage = [](Hl7GateMessageRecord* r, void* c) { Record("other", r, c); };
        settings.applicationName = "GATE";
        settings.facilityName = "";
        settings.context = &context;
    }
    std::string Run(const std::string& text) { return Dispatch(text.data(), text.size(), settings); }

    static std::string Message(const std::string& type, const std::string& msh15 = "", const std::string& msh16 = "",
                               const std::string& receiving = "RA") {
        return "MSH|^~\\&|SA|SF|" + receiving + "|RF|20240101||" + type + "|CTRL|P|2.5|||" + msh15 + "|" + msh16 +
               "\rPID|1||ID\rPV1|1|I\r";
    }

    Seen observed;
    DispatchSettings settings;
    int contextTarget = 0;
    std::atomic<void*> context{&contextTarget};
};

TEST_F(DispatcherTest, AdtA01WithoutCallbackIsStillAcknowledged) {
    settings.onAdtA01 = nullptr;
    const std::string reply = Run(Message("ADT^A01^ADT_A01"));
    EXPECT_EQ(observed.calls, 0);
    EXPECT_EQ(reply,
              "MSH|^~\\&|RA|RF|SA|SF|20240101||ACK^A01^ACK|CTRL|P|2.5|||||||||\rMSA|AA|CTRL||||\r");
}

TEST_F(DispatcherTest, RecordCarriesTheReceivedFieldsAndTheContext) {
    Run(Message("ADT^A01^ADT_A01"));
    ASSERT_EQ(observed.calls, 1);
    EXPECT_EQ(observed.kind, "adt_a01");
    EXPECT_EQ(observed.context, &contextTarget);
    EXPECT_EQ(observed.msh[0], "MSH");
    EXPECT_EQ(observed.msh[1], "SA");        // MSH-3
    EXPECT_EQ(observed.msh[7], "ADT^A01^ADT_A01");  // MSH-9
    EXPECT_EQ(observed.msh[10], "2.5");      // MSH-12
    EXPECT_EQ(observed.msh[13], "");         // MSH-15 present and empty
    EXPECT_TRUE(observed.mshNull[15]);       // past the last received field
    EXPECT_EQ(observed.version, 250u);
    EXPECT_EQ(observed.raw, Message("ADT^A01^ADT_A01"));
    EXPECT_EQ(observed.ackType, "ACK^A01^ACK");
    EXPECT_EQ(observed.msa1, "AA");
    EXPECT_EQ(observed.msa2, "CTRL");
    EXPECT_EQ(observed.pid1, "1");
    EXPECT_EQ(observed.pid39, "(null)");
    EXPECT_EQ(observed.pv1_52, "(null)");
    EXPECT_TRUE(observed.pv2Empty);  // no PV2 segment
}

TEST_F(DispatcherTest, LongSegmentsFillOnlyTheirSlots) {
    std::string msh = "MSH|^~\\&";
    for (int i = 3; i <= 30; ++i) msh += "|M" + std::to_string(i);
    std::string pid = "pid";
    for (int i = 1; i <= 45; ++i) pid += "|P" + std::to_string(i);
    msh.replace(msh.find("M9"), 2, "ADT^A08");
    msh.replace(msh.find("M12"), 3, "2.5.1");
    Run(msh + "\r" + pid + "\rPV2|BED\r");
    ASSERT_EQ(observed.kind, "adt_a08");
    EXPECT_EQ(observed.msh[23], "M25");  // MSH-25 is the last one represented
    EXPECT_EQ(observed.pid39, "P39");
    EXPECT_EQ(observed.pv2_1, "BED");
    EXPECT_EQ(observed.version, 251u);
}

TEST_F(DispatcherTest, TypeSelectsTheCallback) {
    struct Row {
        const char* type;
        const char* kind;
    };
    const Row rows[] = {{"ADT^A01", "adt_a01"}, {"adt^a08", "adt_a08"}, {"ADT^A01^ADT_A01", "adt_a01"},
                        {"ADT^A04", "other"},   {"ORU^R01", "other"},   {"ADT^A0", "other"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Run(Message(row.type));
        EXPECT_EQ(observed.kind, row.kind);
    }
}

TEST_F(DispatcherTest, AcknowledgementRules) {
    struct Row {
        const char* msh15;
        const char* msh16;
        const char* code;
        bool due;
    };
    const Row rows[] = {
        {"", "", "AA", true},    {"", "NE", "AA", false}, {"", "ne", "AE", false}, {"", "AL", "AR", true},
        {"", "ER", "AA", false}, {"", "ER", "AE", true},  {"", "ER", "aa", false}, {"", "SU", "AA", true},
        {"SU", "", "AR", false}, {"SU", "", "ae", false}, {"", "XX", "AA", true},  {"NE", "AL", "AA", true},
        {"", "ER", nullptr, true}, {"", "SU", nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.msh15) + "/" + row.msh16 + "/" + (row.code ? row.code : "null"));
        observed.setCode = row.code;
        observed.clearCode = row.code == nullptr;  // a null code counts as empty
        const std::string reply = Run(Message("ADT^A01", row.msh15, row.msh16));
        EXPECT_EQ(!reply.empty(), row.due);
        EXPECT_EQ(ReplyIsDue(row.msh15, row.msh16, row.code), row.due);
    }
}

TEST_F(DispatcherTest, HostReplyTextIsSentWhenDueAndReleasedAlways) {
    observed.setReplyText = "MSH|^~\\&|HOST\r";
    EXPECT_EQ(Run(Message("ADT^A01")), "MSH|^~\\&|HOST\r");
    EXPECT_EQ(Run(Message("ADT^A01", "", "NE")), "");  // the leak checker sees it released
    observed.setReplyText = "";
    EXPECT_EQ(Run(Message("ADT^A01")), "");
}

TEST_F(DispatcherTest, ReplyNamesFallBackToTheConfiguredOnes) {
    Run(Message("ADT^A01", "", "", ""));
    EXPECT_EQ(observed.replyMsh1, "GATE");
    EXPECT_EQ(observed.replyMsh2, "RF");
}

TEST_F(DispatcherTest, UnparseableTextRaisesBeforeAnyCallback) {
    EXPECT_THROW(Run("MSH|^~\\&|A\r"), Orvane::Hl7::Message::invalid_encoding);
    EXPECT_THROW(Run(""), Orvane::Hl7::Message::invalid_encoding);
    EXPECT_EQ(observed.calls, 0);
}

TEST(AcknowledgementTypeTest, DerivedFromMsh9) {
    struct Row {
        const char* type;
        const char* ack;
    };
    const std::string forty(40, 'X');
    const Row rows[] = {
        {"ADT^A01^ADT_A01", "ACK^A01^ACK"}, {"ADT^A08", "ACK^A08"}, {"ORU^R01^ORU_R01^EXTRA", "ACK^R01^ACK"},
        {"ACK", "ACK"},  {"AB", "ACK"},  {"", "ACK"},  {nullptr, "ACK"},  {"AB^C", "ACKC"},
        {forty.c_str(), "ACKXXXXXXXXXXXXXXXXXXXX"},
        {"ADT^A01^ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ACK^A01^ACK"},
        {"ADT^ABCDEFGHIJKLMNOPQR^X", "ACK^ABCDEFGHIJKLMNOPQR^"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type != nullptr ? row.type : "(null)");
        const std::string ack = AcknowledgementType(row.type);
        EXPECT_EQ(ack, row.ack);
        EXPECT_LE(ack.size(), 23u);
    }
}

}  // namespace
}  // namespace Orvane::Hl7
