// The label defaults file with the measurement and graphic blocks in their
// places: the kinds not built yet are stood in for by holders that keep
// their blocks' bytes, so that the file can be written and read whole; a
// Python struct reader checks the blocks at their offsets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "annotations/install.h"
#include "annotations/label_defaults.h"
#include "annotations/label_graphic.h"
#include "annotations/label_measurement.h"
#include "blob_support.h"
#include "imaging/image.h"

namespace {

// A kind this library does not make yet: its block's bytes, kept as read.
template <int Block>
struct StandIn {
    static std::vector<BYTE>& Bytes()
    {
        static std::vector<BYTE> bytes = std::vector<BYTE>(size_t(kLabelDefaultsBlockBytes[Block]), BYTE(Block));
        return bytes;
    }
    static BOOL Load(int fd) { return ::read(fd, Bytes().data(), Bytes().size()) == ssize_t(Bytes().size()); }
    static BOOL Save(int fd) { return ::write(fd, Bytes().data(), Bytes().size()) == ssize_t(Bytes().size()); }
};

template <int Block>
void InstallStandIn()
{
    SetLabelDefaultsHolder(static_cast<LabelDefaultsBlock>(Block), {&StandIn<Block>::Load, &StandIn<Block>::Save, nullptr});
}

class DefaultsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMeasurementCommon = CLabelMeasurement::DefaultCommon();
        savedMeasurementType = CLabelMeasurement::DefaultType();
        savedGraphic = CLabelGraphic::DefaultCommon();
        qm::annotations::InstallAnnotations();
        InstallStandIn<kDefaultsArrow>();
        InstallStandIn<kDefaultsCallout>();
        InstallStandIn<kDefaultsRectangle>();
        InstallStandIn<kDefaultsAngle>();
        InstallStandIn<kDefaultsImplant>();
        InstallStandIn<kDefaultsBisectingLine>();
        InstallStandIn<kDefaultsFourPointBisection>();
        InstallStandIn<kDefaultsRelativeAngle>();
        ASSERT_EQ(CountLabelDefaultsHolders(), kDefaultsBlockCount);
    }
    void TearDown() override
    {
        ClearLabelDefaultsHolders();
        qm::annotations::InstallAnnotations();
        CLabelMeasurement::DefaultCommon() = savedMeasurementCommon;
        CLabelMeasurement::DefaultType() = savedMeasurementType;
        CLabelGraphic::DefaultCommon() = savedGraphic;
    }
    LabelCommonRecord savedMeasurementCommon{}, savedGraphic{};
    LabelMeasurementRecord savedMeasurementType{};
    qm::test::TempFolder folder;
};

TEST_F(DefaultsFile, MeasurementAndGraphicBlocksSitAtTheirOffsetsAndComeBack)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const std::string path = (folder / "KRM.iniLabels").string();
    // No file yet: the measurement's dots are 2, and nothing is read.
    CLabelMeasurement::DefaultCommon().penSize = 9;
    EXPECT_FALSE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 2u);

    CLabelMeasurement::DefaultCommon().penSize = 5;
    CLabelMeasurement::DefaultCommon().color = 0x123456;
    CLabelMeasurement::DefaultType().unit = kMeasureCentimeters;
    CLabelMeasurement::DefaultType().totalPosition = kMeasurePositionEnd;
    CLabelGraphic::DefaultCommon().colorScheme = kLabelSchemeXor;
    CLabelGraphic::DefaultCommon().watermarkLevel = 33;
    ASSERT_TRUE(SaveLabelDefaults(path.c_str()));
    EXPECT_EQ(annotations_test::ReadAll(path).size(), 9800u);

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

    CLabelMeasurement::DefaultCommon() = savedMeasurementCommon;
    CLabelMeasurement::DefaultType() = savedMeasurementType;
    CLabelGraphic::DefaultCommon() = savedGraphic;
    ASSERT_TRUE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 5u);
    EXPECT_EQ(CLabelMeasurement::DefaultType().unit, kMeasureCentimeters);
    EXPECT_EQ(CLabelMeasurement::DefaultType().totalPosition, kMeasurePositionEnd);
    EXPECT_EQ(CLabelGraphic::DefaultCommon().colorScheme, kLabelSchemeXor);
    EXPECT_EQ(CLabelGraphic::DefaultCommon().watermarkLevel, 33);
    CLabelGraphic fresh;
    EXPECT_EQ(fresh.Common().colorScheme, kLabelSchemeXor);

    // A file cut inside the graphic block: the measurement still comes back.
    ASSERT_EQ(::truncate(path.c_str(), 4820), 0);
    CLabelMeasurement::DefaultCommon().penSize = 1;
    CLabelGraphic::DefaultCommon().watermarkLevel = -25;
    EXPECT_FALSE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelMeasurement::DefaultCommon().penSize, 5u);
    EXPECT_EQ(CLabelGraphic::DefaultCommon().watermarkLevel, -25);
}

}  // namespace
