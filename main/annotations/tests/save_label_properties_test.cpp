// "Save Label Properties": the selected label's records become its kind's
// defaults and the defaults file is written, block by block in file order.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "annotations/install.h"
#include "annotations/label_defaults.h"
#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_manager.h"
#include "annotations/label_pencil.h"
#include "blob_support.h"

namespace {

// Blocks of the other kinds: zeros of the block's size, so that reading the
// file back changes only the three kinds under test.
template <int Block>
BOOL WriteZeros(int fd)
{
    const std::vector<char> zeros(kLabelDefaultsBlockBytes[Block], 0);
    return ::write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size());
}

template <int Block>
BOOL ReadBlock(int fd)
{
    std::vector<char> bytes(kLabelDefaultsBlockBytes[Block]);
    return ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

template <int Block>
void Hold()
{
    SetLabelDefaultsHolder(static_cast<LabelDefaultsBlock>(Block), {&ReadBlock<Block>, &WriteZeros<Block>, nullptr});
}

TEST(SaveLabelProperties, SelectedLineBecomesTheDefaultsAndItsBlockLandsInPlace)
{
    const LabelCommonRecord savedCommon = CLabelLine::DefaultCommon();
    qm::test::TempFolder folder;
    const std::string path = (folder / "Labels").string();
    CLabelManagerImg manager;
    auto* line = new CLabelLine;
    line->SetPoints(1, 2, 30, 40);
    line->Common().penSize = 9;
    line->Common().color = 0x123456;
    manager.AddLabel(line);

    EXPECT_FALSE(manager.CanSaveLabelProperties());
    EXPECT_FALSE(manager.SaveLabelProperties(path.c_str()));
    EXPECT_EQ(CLabelLine().Common().penSize, savedCommon.penSize);

    manager.SelectLabel(line);
    ASSERT_TRUE(manager.CanSaveLabelProperties());
    ClearLabelDefaultsHolders();
    SetLabelDefaultsHolder(kDefaultsLine, {&CLabelLine::LoadClassDefaults, &CLabelLine::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsPencil,
                           {&CLabelPencil::LoadClassDefaults, &CLabelPencil::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsEllipse,
                           {&CLabelEllipse::LoadClassDefaults, &CLabelEllipse::SaveClassDefaults, nullptr});
    // Three kinds only: the defaults change, the file is not written.
    EXPECT_FALSE(manager.SaveLabelProperties(path.c_str()));
    EXPECT_EQ(CLabelLine().Common().penSize, 9u);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);

    Hold<kDefaultsMeasurement>();
    Hold<kDefaultsArrow>();
    Hold<kDefaultsCallout>();
    Hold<kDefaultsGraphic>();
    Hold<kDefaultsRectangle>();
    Hold<kDefaultsText>();
    Hold<kDefaultsAngle>();
    Hold<kDefaultsImplant>();
    Hold<kDefaultsBisectingLine>();
    Hold<kDefaultsFourPointBisection>();
    Hold<kDefaultsRelativeAngle>();
    ASSERT_TRUE(manager.SaveLabelProperties(path.c_str()));
    const auto file = annotations_test::ReadAll(path);
    ASSERT_EQ(file.size(), 9800u);
    uint32_t pen = 0;
    uint32_t colour = 0;
    std::memcpy(&pen, file.data() + 4856 + 32, 4);
    std::memcpy(&colour, file.data() + 4856 + 28, 4);
    EXPECT_EQ(pen, 9u);
    EXPECT_EQ(colour, 0x123456u);
    uint32_t lineSignature = 0;
    std::memcpy(&lineSignature, file.data() + 4856 + 44, 4);
    EXPECT_EQ(lineSignature, kLabelLineSignature);
    uint32_t ellipseHollow = 0;
    std::memcpy(&ellipseHollow, file.data() + 4744 + 44 + 16, 4);
    EXPECT_EQ(ellipseHollow, 1u);

    // Read back after changing the defaults: the file's style returns.
    CLabelLine::DefaultCommon().penSize = 1;
    EXPECT_TRUE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelLine::DefaultCommon().penSize, 9u);
    // A file cut right after the line's common record: that much is still
    // taken, and the file was read.
    ::truncate(path.c_str(), 4900);
    CLabelLine::DefaultCommon().penSize = 1;
    EXPECT_TRUE(LoadLabelDefaults(path.c_str()));
    EXPECT_EQ(CLabelLine::DefaultCommon().penSize, 9u);

    ClearLabelDefaultsHolders();
    qm::annotations::InstallAnnotations();
    CLabelLine::DefaultCommon() = savedCommon;
    CLabelLine::DefaultType() = LabelLineRecord{0, kLabelRecordVersion, 0, 0};
}

}  // namespace
