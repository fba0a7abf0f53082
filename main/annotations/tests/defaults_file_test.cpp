// The label defaults file with all fourteen kinds' blocks: the measurement
// and graphic blocks at their offsets, a file written by the Python peer of
// the table read into every kind and written back, short and locked files,
// and a failed write that leaves the old file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "annotations/install.h"
#include "annotations/label_defaults.h"
#include "annotations/label_graphic.h"
#include "annotations/label_arrow.h"
#include "annotations/label_callout.h"
#include "annotations/label_implant.h"
#include "annotations/label_line.h"
#include "annotations/label_measurement.h"
#include "annotations/label_pencil.h"
#include "annotations/label_text.h"
#include "blob_support.h"
#include "imaging/image.h"
#include "platform/crt_file.h"

namespace {

// Checks that the label defaults of every kind go to one 9800-byte file and come back through it.
// The fixture copies the class-wide defaults, installs the annotation kinds so that each registers
// a holder for its block, and saves everything to a scratch file; teardown puts it all back,
// because the defaults are static and outlive a test. The tests change those defaults or have a
// Python peer write a file, call LoadLabelDefaults or SaveLabelDefaults, and compare memory and
// bytes. Values set just before a load are chosen to differ from the file's, so that a field that
// was read can be told from one left alone.
class DefaultsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied in memory before any load runs, since even a load that finds no file writes the
        // measurement's pen size. These copies do not depend on the save below succeeding.
        savedMeasurementCommon = CLabelMeasurement::DefaultCommon();
        savedMeasurementType = CLabelMeasurement::DefaultType();
        savedGraphic = CLabelGraphic::DefaultCommon();
        qm::annotations::InstallAnnotations();
        // Checked before the save: a kind without a holder could not put its defaults into the
        // file that TearDown restores from.
        ASSERT_EQ(CountLabelDefaultsHolders(), kDefaultsBlockCount);
        // Every kind's defaults as they were, for the tests that run after.
        ASSERT_TRUE(SaveLabelDefaults(saved.c_str()));
    }
    void TearDown() override
    {
        // A test may have replaced a holder with one that fails, so the holders are cleared and
        // installed afresh before the load; the load needs the real ones to reach every kind.
        ClearLabelDefaultsHolders();
        qm::annotations::InstallAnnotations();
        LoadLabelDefaults(saved.c_str());
        // After the load, not before it: if the saved file could not be read, the load would leave
        // the measurement's pen at 2, and these copies overwrite that.
        CLabelMeasurement::DefaultCommon() = savedMeasurementCommon;
        CLabelMeasurement::DefaultType() = savedMeasurementType;
        CLabelGraphic::DefaultCommon() = savedGraphic;
    }
    LabelCommonRecord savedMeasurementCommon{}, savedGraphic{};
    LabelMeasurementRecord savedMeasurementType{};
    qm::test::TempFolder folder;
    // Members are initialised in the order of their declaration and this one reads folder, so it
    // has to stay below it.
    std::string saved = (folder / "saved").string();
};

TEST_F(DefaultsFile, MeasurementAndGraphicBlocksSitAtTheirOffsetsAndComeBack)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const std::string path = (folder / "KRM.iniLabels").string();
    // No file yet: the measurement's dots are 2, and nothing is read.
    CLabelMeasurement::DefaultCommon().penSize = 9;
    EXPECT_FALSE(LoadLabelDefaults(path.c_str()));
    // The 9 set above shows that the failed load itself writes the 2.
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 2u);

    CLabelMeasurement::DefaultCommon().penSize = 5;
    CLabelMeasurement::DefaultCommon().color = 0x123456;
    CLabelMeasurement::DefaultType().unit = kMeasureCentimeters;
    CLabelMeasurement::DefaultType().totalPosition = kMeasurePositionEnd;
    CLabelGraphic::DefaultCommon().colorScheme = kLabelSchemeXor;
    CLabelGraphic::DefaultCommon().watermarkLevel = 33;
    ASSERT_TRUE(SaveLabelDefaults(path.c_str()));
    EXPECT_EQ(annotations_test::ReadAll(path).size(), 9800u);

    // Unpacks the bytes without the C++ structs, so a shifted field shows up. The '<' means
    // little-endian without padding, and eleven 4-byte fields make a common record of 44 bytes,
    // which is why the measurement's type record is read at 44. Within a common record, index 5 is
    // the scheme (byte 20), 6 the watermark level (24), 7 the colour (28) and 8 the pen size (32).
    // In the type record, index 5 is the unit at byte 24, because the double before it takes eight
    // bytes.
    const char* reader =
        "import struct, sys\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "m = struct.unpack_from('<IIiiIIiIIII', d, 0)\n"
        "t = struct.unpack_from('<IIdIIIIII', d, 44)\n"
        "pos = struct.unpack_from('<I', d, 44 + 112)[0]\n"
        "g = struct.unpack_from('<IIiiIIiIIII', d, 4812)\n"
        "print(hex(m[4]), m[8], hex(m[7]), hex(t[0]), t[5], pos, hex(g[4]), g[5], g[6], len(d))\n";
    const auto result = qm::test::RunCommand({annotations_test::SystemPython(), "-c", reader, path});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "0x40 5 0x123456 0xaebeeaee 2 1 0x20 1 33 9800\n");

    // Undoes the changes in memory, so the values checked next have to come from the file.
    CLabelMeasurement::DefaultCommon() = savedMeasurementCommon;
    CLabelMeasurement::DefaultType() = savedMeasurementType;
    CLabelGraphic::DefaultCommon() = savedGraphic;
    ASSERT_TRUE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 5u);
    EXPECT_EQ(CLabelMeasurement::DefaultType().unit, kMeasureCentimeters);
    EXPECT_EQ(CLabelMeasurement::DefaultType().totalPosition, kMeasurePositionEnd);
    EXPECT_EQ(CLabelGraphic::DefaultCommon().colorScheme, kLabelSchemeXor);
    EXPECT_EQ(CLabelGraphic::DefaultCommon().watermarkLevel, 33);
    // Built after the load, so it shows that a new label starts from the loaded class defaults.
    CLabelGraphic fresh;
    EXPECT_EQ(fresh.Common().colorScheme, kLabelSchemeXor);

    // A file cut inside the graphic block: the measurement still comes back;
    // the file was opened, so the answer is TRUE.
    ASSERT_EQ(::truncate(path.c_str(), 4820), 0);
    // Neither value is the file's (5 and 33), so each tells whether its block was applied. The cut
    // at 4820 leaves 8 bytes of the graphic's common record, which starts at 4812; its watermark
    // level sits at 4812 + 24 = 4836, past the end.
    CLabelMeasurement::DefaultCommon().penSize = 1;
    CLabelGraphic::DefaultCommon().watermarkLevel = -25;
    EXPECT_TRUE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 5u);
    EXPECT_EQ(CLabelGraphic::DefaultCommon().watermarkLevel, -25);
}

std::string DefaultsPeer()
{
    return std::string(QM_TEST_DATA_DIR) + "/label_defaults_peer.py";
}

// The peer's account of a file: a JSON object by kind name.
std::string PeerRead(const std::string& path)
{
    const auto result = qm::test::RunCommand({annotations_test::SystemPython(), DefaultsPeer(), "read", path});
    // A failure comes back as text too: the searches for expected fragments then miss, and the
    // message they print holds the peer's own output.
    return result.exitCode == 0 ? result.output : "peer failed: " + result.output;
}

TEST_F(DefaultsFile, PeerFileReachesEveryKindAndComesBackWithTheSignatures)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const std::string path = (folder / "KRM_Configuration.CFGLabels").string();
    // Each entry gives a kind, one of its two records, a byte offset, a struct format and a value.
    // For example, "arrow", "type", 8, "I", 9 puts 9 where the arrow's width lies, and "common",
    // 28 is the colour.
    const auto written = qm::test::RunCommand(
        {annotations_test::SystemPython(), DefaultsPeer(), "write", path,
         R"({"set":[["arrow","type",8,"I",9],["arrow","common",28,"I",255],
                    ["callout","type",4072,"I",2],["callout","type",4148,"I",0],
                    ["text","type",4068,"i",-30],["implant","type",0,"I",305419896],["implant","type",8,"I",0],
                    ["implant","type",12,"I",65280],["implant","type",16,"d",3.0],
                    ["line","type",8,"i",77],["line","common",8,"i",1234],["pencil","type",16,"I",1]]})"});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    ASSERT_EQ(annotations_test::ReadAll(path).size(), 9800u);
    // Noted before the load, since the file carries 77 and 1234 in these two fields and neither
    // may arrive.
    const int32_t lineDx = CLabelLine::DefaultType().dx;
    const int32_t lineX = CLabelLine::DefaultCommon().x;
    ASSERT_TRUE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelArrow::DefaultType().width, 9u);
    EXPECT_EQ(CLabelArrow::DefaultCommon().color, 255u);
    EXPECT_EQ(CLabelArrow::DefaultCommon().kind, kLabelKindArrow);
    EXPECT_EQ(CLabelCallout::DefaultType().justify, 2u);
    EXPECT_EQ(CLabelCallout::DefaultType().frameStyle, 0u);
    EXPECT_EQ(CLabelText::DefaultType().font.lfHeight, -30);
    EXPECT_EQ(CLabelImplant::DefaultType().noFill, 0u);
    EXPECT_EQ(CLabelImplant::DefaultType().fillColor, 65280u);
    EXPECT_EQ(CLabelImplant::DefaultType().factor, 1.0);  // only the fill is taken
    // The file holds 305419896 (0x12345678) here, so a load that copied the whole record would
    // fail this check and would pass the wrong signature on to the next save.
    EXPECT_NE(CLabelImplant::DefaultType().signature, 305419896u);
    EXPECT_EQ(CLabelPencil::DefaultType().closed, 1u);
    EXPECT_EQ(CLabelLine::DefaultType().dx, lineDx);  // the line's type record is read and dropped
    EXPECT_EQ(CLabelLine::DefaultCommon().x, lineX);  // positions are never taken
    // New labels take them.
    CLabelArrow arrow;
    EXPECT_EQ(arrow.Type().width, 9u);
    CLabelCallout callout;
    EXPECT_EQ(callout.Type().justify, 2u);

    const std::string again = (folder / "again").string();
    ASSERT_TRUE(SaveLabelDefaults(again.c_str()));
    const auto bytes = annotations_test::ReadAll(again);
    ASSERT_EQ(bytes.size(), 9800u);
    // Offsets count from the start of the file. The implant's entry matters most, as the file
    // loaded above had a different word for its signature.
    const struct {
        size_t offset;
        uint32_t signature;
    } signatures[] = {{9356, kLabelImplantSignature}, {9448, 0xAEBECE01u}, {9592, 0xFBEC0000u}, {9700, 0xEAEAE000u}};
    for (const auto& s : signatures) {
        uint32_t word = 0;
        // Copied out rather than read through a uint32_t pointer into the byte buffer. The
        // comparison takes the host's byte order to be the file's, little-endian.
        std::memcpy(&word, bytes.data() + s.offset, 4);
        EXPECT_EQ(word, s.signature) << s.offset;
    }
    // The peer's JSON is matched as plain text, so key order and spacing count. The arrow's 255
    // and 9 have gone from the first file through a load and a save. The implant's colour here,
    // 16711680, is its common one, not the fill colour 65280.
    const std::string account = PeerRead(again);
    EXPECT_NE(account.find(R"("arrow": {"color": 255, "kind": 8, "pen": 4, "scheme": 0, "typeword": 2931728384, "width": 9})"),
              std::string::npos)
        << account;
    EXPECT_NE(account.find(R"("implant": {"color": 16711680, "kind": 4096, "pen": 4, "scheme": 0, "typeword": 2931728385})"),
              std::string::npos)
        << account;
    EXPECT_NE(account.find(R"("length": 9800)"), std::string::npos) << account;
}

TEST_F(DefaultsFile, ShortFileGivesItsCompleteBlocksAndTheCommonFieldsOfTheCutOne)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const std::string path = (folder / "short").string();
    // The file stops at 400 bytes, after the pencil's common record but before the end of its type
    // record.
    const auto written = qm::test::RunCommand(
        {annotations_test::SystemPython(), DefaultsPeer(), "write", path,
         R"({"length":400,"set":[["measurement","common",32,"I",7],["pencil","common",28,"I",4660],
                                 ["pencil","type",8,"I",0],["arrow","type",8,"I",9]]})"});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    // The peer's value for this field is 0, so a 1 after the load shows that no part of the cut
    // record was applied.
    CLabelPencil::DefaultType().hollow = 1;
    const uint32_t arrowWidth = CLabelArrow::DefaultType().width;
    EXPECT_TRUE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 7u);
    EXPECT_EQ(CLabelPencil::DefaultCommon().color, 4660u);  // its common record was whole
    EXPECT_EQ(CLabelPencil::DefaultType().hollow, 1u);      // its type record was not
    EXPECT_EQ(CLabelArrow::DefaultType().width, arrowWidth);
}

TEST_F(DefaultsFile, LockedMissingAndFailedFilesLeaveDefaultsAndFileAlone)
{
    const std::string path = (folder / "Labels").string();
    ASSERT_TRUE(SaveLabelDefaults(path.c_str()));
    const auto before = annotations_test::ReadAll(path);
    ASSERT_EQ(before.size(), 9800u);
    // Held by another reader or writer: neither read nor written.
    const int other = _sopen(path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(other, 0);
    // Stays in memory only, as every later save in this test has to fail. TearDown loads the old
    // width back.
    CLabelArrow::DefaultType().width = 21;
    // The other handle only reads and was opened with _SH_DENYNO, yet both calls must refuse.
    EXPECT_FALSE(LoadLabelDefaults(path.c_str()));
    EXPECT_FALSE(SaveLabelDefaults(path.c_str()));
    // Closed before the next save, which would otherwise fail because of this handle and prove
    // nothing about the holder.
    _close(other);
    EXPECT_EQ(annotations_test::ReadAll(path), before);
    EXPECT_EQ(CLabelArrow::DefaultType().width, 21u);
    // A kind that cannot write its block: the old file stays whole.
    SetLabelDefaultsHolder(kDefaultsImplant, {&CLabelImplant::LoadClassDefaults, [](int) -> BOOL { return FALSE; },
                                              nullptr});
    // Only the implant's save function answers FALSE. The arrow's width in memory is now 21, so
    // unchanged bytes also show that no other kind's block reached the old file.
    EXPECT_FALSE(SaveLabelDefaults(path.c_str()));
    EXPECT_EQ(annotations_test::ReadAll(path), before);
    // No file: the built-in looks stay and the measurement's pen is 2.
    CLabelMeasurement::DefaultCommon().penSize = 6;
    EXPECT_FALSE(LoadLabelDefaults((folder / "missing").string().c_str()));
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 2u);
    EXPECT_EQ(CLabelArrow::DefaultType().width, 21u);
    // A folder cannot be the file.
    EXPECT_FALSE(SaveLabelDefaults(folder.path().string().c_str()));
}

}  // namespace
