// The Part 10 read and write exports: argument checks, files and buffers, and
// the replacement of an existing file that keeps it when writing fails.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Ko/DicomFile.h"
#include "dicom_model_support.h"
#include "part10_support.h"
#include "testsupport/isolated_folders.h"

namespace {

using namespace part10_test;
using ko::dicom::element_value;
using ko::dicom::value_type;

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Ko::Handle<Vu::Dicom::Dataset> Sample(size_t nameLength = 8)
{
    auto dataset = Vu::Dicom::Dataset::Create();
    element_value uid(value_type::text);
    uid.append_text("1.2.840.10008.1.2.1");
    dataset->Put(Vu::Dicom::Element::CreateWithValue(0x00020010, ko::dicom::vr::UI, std::move(uid)));
    element_value name(value_type::text);
    name.append_text(std::string(nameLength, 'A'));
    dataset->Put(Vu::Dicom::Element::CreateWithValue(0x00100010, ko::dicom::vr::PN, std::move(name)));
    return dataset;
}

Ko::Dicom::IDataset* Interface(const Ko::Handle<Vu::Dicom::Dataset>& dataset) { return dataset.Get(); }

TEST(Part10Exports, ArgumentsAreChecked)
{
    Ko::Handle<Ko::Dicom::IDataset> out;
    const char byte = 0;
    EXPECT_EQ(Ko_ReadDicomDataset(nullptr, 4, out.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(Ko_ReadDicomDataset(&byte, 0, out.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(Ko_ReadDicomDataset(&byte, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_ReadDicomFile(nullptr, out.ReleaseAndGetAddressOf()), E_INVALIDARG);
    Ko::Handle<Ko::IBuffer> buffer;
    EXPECT_EQ(Ko_WriteDicomDataset(nullptr, buffer.ReleaseAndGetAddressOf()), E_INVALIDARG);
    auto dataset = Sample();
    EXPECT_EQ(Ko_WriteDicomDataset(Interface(dataset), nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_WriteDicomFile(Interface(dataset), nullptr), E_INVALIDARG);
}

TEST(Part10Exports, BufferRoundTripAndRecordedFailures)
{
    auto dataset = Sample();
    Ko::Handle<Ko::IBuffer> buffer;
    ASSERT_EQ(Ko_WriteDicomDataset(Interface(dataset), buffer.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_NE(buffer.Get(), nullptr);
    const std::string bytes(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
    EXPECT_EQ(bytes, Write(*dataset.Get()));

    Ko::Handle<Ko::Dicom::IDataset> read;
    ASSERT_EQ(Ko_ReadDicomDataset(bytes.data(), static_cast<UINT>(bytes.size()), read.ReleaseAndGetAddressOf()),
              S_OK);
    Ko::Handle<Vu::Dicom::Dataset> own;
    ASSERT_EQ(Vu::Dicom::Dataset::From(read.Get(), own), S_OK);
    EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*own.Get(), *dataset.Get()));

    // A read failure is recorded with its text and hands out nothing.
    Bytes body;
    body.Ex(0x00100010, "XX", "AB");
    const std::string bad = Part10("1.2.840.10008.1.2.1", body.data);
    EXPECT_EQ(Ko_ReadDicomDataset(bad.data(), static_cast<UINT>(bad.size()), read.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_EQ(read.Get(), nullptr);
    EXPECT_EQ(dicom_test::LastError().message, "Invalid VR");
}

TEST(Part10Exports, FileIsReplacedWholeOrKept)
{
    qm::test::TempFolder folder;
    const auto target = folder / "image.dcm";
    {
        std::ofstream(target, std::ios::binary) << std::string(5000, 'x');
    }
    Ko::Path path(target.string().c_str());

    auto dataset = Sample();
    ASSERT_EQ(Ko_WriteDicomFile(Interface(dataset), path.Get()), S_OK);
    EXPECT_EQ(Slurp(target), Write(*dataset.Get()));  // exactly the encoded size

    Ko::Handle<Ko::Dicom::IDataset> read;
    ASSERT_EQ(Ko_ReadDicomFile(path.Get(), read.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::IPath> readPath;
    ASSERT_EQ(read->GetPath(readPath.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(readPath->Equals(path.Get()));

    // A dataset that cannot be encoded leaves the stored file as it was and
    // no temporary file behind.
    const std::string before = Slurp(target);
    auto tooLong = Sample(70000);
    EXPECT_EQ(Ko_WriteDicomFile(Interface(tooLong), path.Get()), E_FAIL);
    EXPECT_EQ(Slurp(target), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    // A folder that cannot be written keeps the old file too.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (access(folder.path().c_str(), W_OK) != 0) {
        EXPECT_NE(Ko_WriteDicomFile(Interface(Sample(20)), path.Get()), S_OK);
        EXPECT_EQ(Slurp(target), before);
    }
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);

    Ko::Path missing((folder / "missing.dcm").string().c_str());
    EXPECT_NE(Ko_ReadDicomFile(missing.Get(), read.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(read.Get(), nullptr);
}

size_t OpenDescriptors()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Long files go to the disk in steps (writes cut within one long value), and
// each file replaced is held across its rename and let go in the background:
// the bytes are the encoded ones, the permissions the replaced file's, and no
// descriptor stays open, also when more files are replaced at once than are
// let go in the background.
TEST(Part10Exports, LongFilesReplaceOldOnesAndNoDescriptorStaysOpen)
{
    qm::test::TempFolder folder;
    auto dataset = Sample();
    std::vector<uint8_t> pixels((20u << 20) + 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 29 >> 2);
    element_value value(value_type::fragments);
    value.append_fragment(ko::dicom::fragment(std::move(pixels)));
    dataset->Put(Vu::Dicom::Element::CreateWithValue(0x7FE00010, ko::dicom::vr::OB, std::move(value)));
    const std::string encoded = Write(*dataset.Get());
    const size_t before = OpenDescriptors();
    for (int i = 0; i < 12; ++i) {
        const auto target = folder / ("image" + std::to_string(i % 3) + ".dcm");
        if (i < 3) {
            std::ofstream(target, std::ios::binary) << std::string(3u << 20, 'x');
            std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                     std::filesystem::perms::group_read);
        }
        Ko::Path path(target.string().c_str());
        ASSERT_EQ(Ko_WriteDicomFile(Interface(dataset), path.Get()), S_OK);
        EXPECT_TRUE(Slurp(target) == encoded) << i;
        // The replacement keeps the replaced file's permissions.
        EXPECT_EQ(std::filesystem::status(target).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);
    for (int wait = 0; wait < 500 && OpenDescriptors() != before; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
