// The library as a host sees it: its export table and the message builder,
// whose output python3-hl7 parses.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostHarness.h"
#include "hl7gate/Hl7Gate.h"

namespace hl7test {
namespace ExportsTest {

// Loads the library at run time and looks its functions up by name, as a host would. The decltype
// expressions only borrow the declared signatures, so the test itself needs no link to these
// symbols.
class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the library's own function references at once, so an unresolved one
        // fails the load here instead of a later call.
        library_ = ::dlopen(HL7GATE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        makeMessage = reinterpret_cast<decltype(&Hl7_MakeMessage)>(::dlsym(library_, "Hl7_MakeMessage"));
        freeMessage = reinterpret_cast<decltype(&Hl7_FreeMessage)>(::dlsym(library_, "Hl7_FreeMessage"));
        ASSERT_NE(makeMessage, nullptr);
        ASSERT_NE(freeMessage, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, so the library may never have
        // been loaded.
        if (library_ != nullptr) ::dlclose(library_);
    }

    void* library_ = nullptr;
    decltype(&Hl7_MakeMessage) makeMessage = nullptr;
    decltype(&Hl7_FreeMessage) freeMessage = nullptr;
};

// nm prints an address, a type letter and a name for each defined symbol, which the loop reads in
// threes. Comparing whole sets means an extra export fails the test just as a missing one does.
TEST_F(ExportsTest, OnlyTheSevenFunctionsAreExported) {
    const CommandResult result = RunCommand(std::string("nm -D --defined-only ") + HL7GATE_LIBRARY);
    ASSERT_EQ(result.status, 0) << result.output;
    std::set<std::string> names;
    std::istringstream lines(result.output);
    std::string address, type, name;
    while (lines >> address >> type >> name) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"Hl7Gate_NetStartup", "Hl7Gate_NetShutdown", "Hl7Gate_Start",
                                            "Hl7Gate_Stop", "Hl7Gate_GetInfo", "Hl7_MakeMessage",
                                            "Hl7_FreeMessage"}));
}

TEST_F(ExportsTest, NullMshGivesNullAndFreeingNullDoesNothing) {
    EXPECT_EQ(makeMessage(nullptr, 0), nullptr);
    freeMessage(nullptr);
}

TEST_F(ExportsTest, MessagesOfEverySupportedVersionParseWithPython) {
    // Field counts per version (MSH-1 and MSH-2 included for MSH), as HL7 defines them.
    struct Row {
        const char* version;
        int msh, msa, err, pid, pv1, pv2;
    };
    // A PV2 count of 0 for version 2.1 is a real case: the segment is still passed and still
    // appears in the message.
    const Row rows[] = {
        {"2.1", 14, 5, 1, 20, 49, 0},   {"2.2", 17, 6, 1, 27, 50, 9},   {"2.3", 19, 6, 1, 30, 52, 37},
        {"2.3.1", 20, 6, 1, 30, 52, 37}, {"2.4", 21, 6, 1, 38, 52, 47}, {"2.5", 21, 6, 12, 39, 52, 49},
        {"2.5.1", 21, 6, 12, 39, 52, 49}, {"2.6", 25, 8, 12, 39, 52, 50},
    };
    TempDir dir;
    std::string files;
    for (const Row& row : rows) {
        std::vector<std::string> texts;
        // Builds a null-filled array with the segment name at index 0 and room for the given
        // number of elements after it, so unset fields reach the library as null pointers.
        auto segment = [&](const char* name, size_t elements) {
            std::vector<const char*> array(elements + 1, nullptr);
            array[0] = name;
            return array;
        };
        // The array leaves out MSH-1 and MSH-2, so index n holds MSH-(n+2): index 1 is read back
        // as MSH.3, 7 as MSH.9 and 10 as MSH.12. Its 23 elements therefore reach MSH-25, the
        // largest count in the table. In the other segments the index equals the field number.
        std::vector<const char*> msh = segment("MSH", 23);
        msh[1] = "SENDAPP";
        msh[7] = "ADT^A01^ADT_A01";
        msh[8] = "CTRL";
        msh[9] = "P";
        msh[10] = row.version;
        std::vector<const char*> msa = segment("MSA", 8);
        msa[1] = "AA";
        msa[2] = "CTRL";
        std::vector<const char*> err = segment("ERR", 12);
        std::vector<const char*> pid = segment("PID", 39);
        pid[3] = "12345";
        pid[5] = "Doe^John";
        std::vector<const char*> pv1 = segment("PV1", 52);
        pv1[2] = "I";
        std::vector<const char*> pv2 = segment("PV2", 50);
        pv2[1] = "BED";
        // The 5 is the number of segment arrays that follow it. They have the same sizes for every
        // version, so the shorter counts expected of older versions must come from the version in
        // msh[10].
        char* text = makeMessage(msh.data(), 5, msa.data(), err.data(), pid.data(), pv1.data(), pv2.data());
        ASSERT_NE(text, nullptr);
        files += " " + dir.Write(std::string("v") + row.version, text);
        // The text was allocated by the library, so it goes back through the library's own
        // function, and only after it has been written to the file.
        freeMessage(text);
    }
    // One run parses all the files, and the loop below relies on the results coming back in the
    // order of the rows.
    const CommandResult result = RunCommand(PythonPeer() + " parse" + files);
    ASSERT_EQ(result.status, 0) << result.output;
    std::istringstream lines(result.output);
    std::string line;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        // Skips output until a line starts with "file=". The assertion inside ends the test when
        // the output runs out, so a missing result cannot loop forever.
        do {
            ASSERT_TRUE(std::getline(lines, line)) << result.output;
        } while (line.rfind("file=", 0) != 0);
        Fields parsed = ParseWords(line, '\t');
        EXPECT_EQ(parsed["segments"], "MSH,MSA,ERR,PID,PV1,PV2");
        EXPECT_EQ(parsed["MSH.12"], row.version);
        EXPECT_EQ(parsed["MSH.9"], "ADT^A01^ADT_A01");
        EXPECT_EQ(parsed["MSH.3"], "SENDAPP");
        EXPECT_EQ(parsed["MSA.2"], "CTRL");
        EXPECT_EQ(parsed["PID.3"], "12345");
        EXPECT_EQ(parsed["PID.5"], "Doe^John");
        EXPECT_EQ(parsed["PV1.2"], "I");
        // python-hl7 counts the name as one more element; a count of 0 still writes one field.
        EXPECT_EQ(parsed["MSH.count"], std::to_string(row.msh + 1));
        EXPECT_EQ(parsed["MSA.count"], std::to_string(row.msa + 1));
        EXPECT_EQ(parsed["ERR.count"], std::to_string(row.err + 1));
        EXPECT_EQ(parsed["PID.count"], std::to_string(row.pid + 1));
        EXPECT_EQ(parsed["PV1.count"], std::to_string(row.pv1 + 1));
        // For version 2.1 this expects max(0, 1) + 1 = 2, the name and one field; for 2.6 it
        // expects 51.
        EXPECT_EQ(parsed["PV2.count"], std::to_string(std::max(row.pv2, 1) + 1));
        EXPECT_EQ(parsed["PV2.1"], "BED");
    }
}

}  // namespace ExportsTest
}  // namespace hl7test
