// The Part 10 read and write exports: argument checks, files and buffers, and
// the replacement of an existing file that keeps it when writing fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Ko/DicomFile.h"
#include "dicom_model_support.h"
#include "kodicom/file_meta.h"
#include "kodicom/gathered_file.h"
#include "kodicom/implementation_identity.h"
#include "part10_support.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace part10_exports_tests {

using namespace part10_test;
using ko::dicom::element_value;
using ko::dicom::value_type;

// Read through the stream buffer in one piece: the long-file case reads back
// twelve files of 20 MiB, which character by character through an unoptimised
// iterator loop takes seconds.
std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return std::move(contents).str();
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

// The bytes the exports write for a dataset: its meta group completed.
std::string WrittenAsFile(const Vu::Dicom::Dataset& dataset) { return Write(*Vu::Dicom::WithFileMeta(dataset).Get()); }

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
    EXPECT_EQ(bytes, WrittenAsFile(*dataset.Get()));

    Ko::Handle<Ko::Dicom::IDataset> read;
    ASSERT_EQ(Ko_ReadDicomDataset(bytes.data(), static_cast<UINT>(bytes.size()), read.ReleaseAndGetAddressOf()),
              S_OK);
    Ko::Handle<Vu::Dicom::Dataset> own;
    ASSERT_EQ(Vu::Dicom::Dataset::From(read.Get(), own), S_OK);
    EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*own.Get(), *Vu::Dicom::WithFileMeta(*dataset.Get()).Get()));

    // A read failure is recorded with its text and hands out nothing.
    Bytes body;
    body.Ex(0x00100010, "XX", "AB");
    const std::string bad = Part10("1.2.840.10008.1.2.1", body.data);
    EXPECT_EQ(Ko_ReadDicomDataset(bad.data(), static_cast<UINT>(bad.size()), read.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_EQ(read.Get(), nullptr);
    EXPECT_EQ(dicom_test::LastError().message, "Invalid VR");
}

// A dataset that brings no file meta group is written with one: the version,
// the SOP class and instance of the dataset, the transfer syntax of the body
// and this library as implementation. DCMTK reads it without a warning.
TEST(Part10Exports, FileWithoutMetaGroupGetsOne)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("dcmdump"), "DCMTK (Debian dcmtk)");
    qm::test::TempFolder folder("qm-part10-meta");
    auto dataset = Vu::Dicom::Dataset::Create();
    auto put = [&](uint32_t tag, uint16_t vr, const char* text) {
        element_value value(value_type::text);
        value.append_text(text);
        dataset->Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
    };
    put(0x00080016, ko::dicom::vr::UI, "1.2.840.10008.5.1.4.1.1.7");
    put(0x00080018, ko::dicom::vr::UI, "1.2.3.4.5");
    put(0x00100010, ko::dicom::vr::PN, "Doe^Jane");
    const std::filesystem::path file = folder.path() / "bare.dcm";
    ASSERT_EQ(Ko_WriteDicomFile(Interface(dataset), Ko::Path(file.string().c_str()).Get()), S_OK);

    const qm::test::Ran dumped = qm::test::Shell("dcmdump -Un " + qm::test::Quote(file));
    ASSERT_EQ(dumped.status, 0) << dumped.output;
    EXPECT_EQ(dumped.output.find("W: "), std::string::npos) << dumped.output;
    for (const char* line : {"(0002,0001) OB 00\\01", "(0002,0002) UI [1.2.840.10008.5.1.4.1.1.7]",
                             "(0002,0003) UI [1.2.3.4.5]", "(0002,0010) UI [1.2.840.10008.1.2.1]",
                             "(0002,0012) UI [", "(0002,0013) SH [", "(0010,0010) PN [Doe^Jane]"})
        EXPECT_NE(dumped.output.find(line), std::string::npos) << line << "\n" << dumped.output;

    // The buffer export writes the same file; the dataset itself is unchanged.
    Ko::Handle<Ko::IBuffer> buffer;
    ASSERT_EQ(Ko_WriteDicomDataset(Interface(dataset), buffer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize()), Slurp(file));
    EXPECT_TRUE(dataset->GetGroup(0x0002).empty());

    // A dataset with a meta group of its own has it completed the same way.
    auto own = Sample();
    ASSERT_EQ(Ko_WriteDicomDataset(Interface(own), buffer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize()),
              WrittenAsFile(*own.Get()));
    EXPECT_EQ(own->GetGroup(0x0002).size(), 1u);
}

// What DCMTK dumps of one file, and dciodvfy's complaints about its meta group.
struct Checked {
    std::string dump;
    std::vector<std::string> metaErrors;
};

Checked Check(const std::filesystem::path& file)
{
    Checked checked;
    const qm::test::Ran dumped = qm::test::Shell("dcmdump -Un " + qm::test::Quote(file));
    EXPECT_EQ(dumped.status, 0) << dumped.output;
    checked.dump = dumped.output;
    for (const std::string& error : qm::test::VerifierErrors(file))
        for (const char* word : {"Meta", "Media Storage", "Implementation", "Transfer Syntax", "Group Length"})
            if (error.find(word) != std::string::npos) {
                checked.metaErrors.push_back(error);
                break;
            }
    return checked;
}

// A dataset keeps the meta group of the file it came from (a plug-in's, a
// peer's) while the program gives it new UIDs or only part of a group: the
// file written names what it holds and who wrote it, with a true group
// length, and elements of the group the writer does not own stay.
TEST(Part10Exports, AFormerWritersMetaGroupIsMadeTrue)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("dcmdump"), "DCMTK (Debian dcmtk)");
    QM_REQUIRE_PEER(qm::test::HaveTool("dciodvfy"), "dciodvfy (dicom3tools)");
    qm::test::TempFolder folder("qm-part10-stale-meta");
    auto dataset = Vu::Dicom::Dataset::Create();
    auto put = [&](uint32_t tag, uint16_t vr, const char* text) {
        element_value value(value_type::text);
        value.append_text(text);
        dataset->Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
    };
    element_value length(value_type::uint32, 1);
    length.values<uint32_t>()[0] = 28;  // the group length of the file it was read from
    dataset->Put(Vu::Dicom::Element::CreateWithValue(0x00020000, ko::dicom::vr::UL, std::move(length)));
    put(0x00020002, ko::dicom::vr::UI, "1.2.840.10008.5.1.4.1.1.1.1");
    put(0x00020003, ko::dicom::vr::UI, "2.25.1");
    put(0x00020010, ko::dicom::vr::UI, "1.2.840.10008.1.2.1");
    put(0x00020012, ko::dicom::vr::UI, "1.2.826.0.1.3680043.8.498.1");
    put(0x00020013, ko::dicom::vr::SH, "SENSOR 1.0");
    put(0x00020016, ko::dicom::vr::AE, "SENSOR");
    put(0x00080016, ko::dicom::vr::UI, "1.2.840.10008.5.1.4.1.1.7");
    put(0x00080018, ko::dicom::vr::UI, "1.2.826.0.1.3680043.10.1234.77.1");
    put(0x00080060, ko::dicom::vr::CS, "OT");
    put(0x00100010, ko::dicom::vr::PN, "Doe^Jane");

    struct Case {
        const char* installedUid;
        const char* installedName;
        std::string uid;
        std::string name;
    };
    // Without an identity installed the former writer's names stay; the
    // program's installed identity replaces them.
    const Case cases[] = {
        {nullptr, nullptr, "1.2.826.0.1.3680043.8.498.1", "SENSOR 1.0"},
        {"1.2.826.0.1.3680043.10.1234", "ORVANE-2", "1.2.826.0.1.3680043.10.1234", "ORVANE-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        ASSERT_EQ(Ko_SetDicomImplementation(Ko::String(c.installedUid).Get(), Ko::String(c.installedName).Get()),
                  S_OK);
        const std::filesystem::path file = folder.path() / "image.dcm";
        ASSERT_EQ(Ko_WriteDicomFile(Interface(dataset), Ko::Path(file.string().c_str()).Get()), S_OK);
        const Checked checked = Check(file);
        EXPECT_EQ(checked.dump.find("W: "), std::string::npos) << checked.dump;
        EXPECT_EQ(checked.dump.find("E: "), std::string::npos) << checked.dump;
        for (const std::string& line :
             {std::string("(0002,0001) OB 00\\01"), std::string("(0002,0002) UI [1.2.840.10008.5.1.4.1.1.7]"),
              std::string("(0002,0003) UI [1.2.826.0.1.3680043.10.1234.77.1]"),
              std::string("(0002,0010) UI [1.2.840.10008.1.2.1]"), "(0002,0012) UI [" + c.uid + "]",
              "(0002,0013) SH [" + c.name + "]", std::string("(0002,0016) AE [SENSOR]"),
              std::string("(0010,0010) PN [Doe^Jane]")})
            EXPECT_NE(checked.dump.find(line), std::string::npos) << line << "\n" << checked.dump;
        EXPECT_TRUE(checked.metaErrors.empty()) << checked.metaErrors.front();
    }
    // The caller's dataset keeps what it had.
    EXPECT_EQ(dataset->GetGroup(0x0002).size(), 7u);
    // Identities that no file may carry are refused.
    EXPECT_EQ(Ko_SetDicomImplementation(Ko::String("1.2.x").Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_SetDicomImplementation(Ko::String("1.2.3").Get(), Ko::String("SEVENTEEN-LETTERS").Get()),
              E_INVALIDARG);
    ASSERT_EQ(Ko_SetDicomImplementation(nullptr, nullptr), S_OK);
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
    EXPECT_EQ(Slurp(target), WrittenAsFile(*dataset.Get()));  // exactly the encoded size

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

// The write that leaves a new file's flush to its caller names the file as
// the flushing write does: whole at its place, nothing else in the folder,
// and an existing file replaced whole (that one flushed before its rename).
TEST(Part10Exports, AWriteLeavingTheFlushNamesTheFileAsTheFlushingOneDoes)
{
    qm::test::TempFolder folder;
    auto dataset = Sample();
    const std::string encoded = WrittenAsFile(*dataset.Get());
    const auto fresh = folder / "fresh.dcm";
    ASSERT_EQ(Ko_WriteDicomFileLeavingFlush(Interface(dataset), Ko::Path(fresh.string().c_str()).Get()), S_OK);
    EXPECT_EQ(Slurp(fresh), encoded);
    const auto replaced = folder / "replaced.dcm";
    std::ofstream(replaced, std::ios::binary) << std::string(5000, 'x');
    ASSERT_EQ(Ko_WriteDicomFileLeavingFlush(Interface(dataset), Ko::Path(replaced.string().c_str()).Get()), S_OK);
    EXPECT_EQ(Slurp(replaced), encoded);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
    // One that cannot be encoded leaves the stored file as it was.
    auto tooLong = Sample(70000);
    EXPECT_EQ(Ko_WriteDicomFileLeavingFlush(Interface(tooLong), Ko::Path(replaced.string().c_str()).Get()), E_FAIL);
    EXPECT_EQ(Slurp(replaced), encoded);
    EXPECT_EQ(Ko_WriteDicomFileLeavingFlush(nullptr, Ko::Path(fresh.string().c_str()).Get()), E_INVALIDARG);
}

size_t OpenDescriptorsNow()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// A file where none stood is named at its place before its flush and holds
// the encoded bytes with no other name left in the folder; when another
// writer makes the target while the new file is being written, the new file
// replaces that one as it replaces any existing file.
TEST(Part10Exports, NewFileIsNamedAtItsPlaceOrReplacesOneMadeMeanwhile)
{
    qm::test::TempFolder folder;
    auto dataset = Sample();
    const std::string encoded = WrittenAsFile(*dataset.Get());

    const auto fresh = folder / "fresh.dcm";
    ASSERT_EQ(Ko_WriteDicomFile(Interface(dataset), Ko::Path(fresh.string().c_str()).Get()), S_OK);
    EXPECT_EQ(Slurp(fresh), encoded);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    const auto raced = folder / "raced.dcm";
    {
        ko::dicom::replacement_file file(raced.string());
        ASSERT_EQ(write(file.fd(), encoded.data(), encoded.size()), static_cast<ssize_t>(encoded.size()));
        std::ofstream(raced, std::ios::binary) << "the other writer's file";
        file.commit();
    }
    EXPECT_EQ(Slurp(raced), encoded);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);

    // A new file that is never committed leaves nothing behind.
    {
        ko::dicom::replacement_file file((folder / "dropped.dcm").string());
        ASSERT_EQ(write(file.fd(), encoded.data(), encoded.size()), static_cast<ssize_t>(encoded.size()));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "dropped.dcm"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

// A file written ahead without a name is nowhere to be seen until it is
// named: named over an existing file it holds the encoded bytes with the
// replaced file's permissions, named where none stood it is the new file,
// dropped it leaves nothing; named on another file system it fails and the
// target stays. Its descriptor is closed however the naming ends.
TEST(Part10Exports, AFileWrittenAheadIsSeenOnlyOnceNamed)
{
    qm::test::TempFolder folder;
    auto dataset = Sample();
    const std::string encoded = WrittenAsFile(*dataset.Get());
    const Ko::Path where(folder.path().string().c_str());
    const size_t descriptors = OpenDescriptorsNow();
    auto entries = [&] { return std::distance(std::filesystem::directory_iterator(folder.path()), {}); };

    const auto target = folder / "image.dcm";
    {
        std::ofstream(target, std::ios::binary) << std::string(5000, 'x');
    }
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    int fd = -1;
    ASSERT_EQ(Ko_WriteUnnamedDicomFile(Interface(dataset), where.Get(), &fd), S_OK);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(Slurp(target), std::string(5000, 'x'));
    ASSERT_EQ(Ko_NameDicomFile(fd, Ko::Path(target.string().c_str()).Get()), S_OK);
    EXPECT_EQ(Slurp(target), encoded);
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(entries(), 1);

    const auto fresh = folder / "fresh.dcm";
    ASSERT_EQ(Ko_WriteUnnamedDicomFile(Interface(dataset), where.Get(), &fd), S_OK);
    ASSERT_EQ(Ko_NameDicomFile(fd, Ko::Path(fresh.string().c_str()).Get()), S_OK);
    EXPECT_EQ(Slurp(fresh), encoded);
    EXPECT_EQ(entries(), 2);

    ASSERT_EQ(Ko_WriteUnnamedDicomFile(Interface(dataset), where.Get(), &fd), S_OK);
    close(fd);
    EXPECT_EQ(entries(), 2);

    // Another file system: the name cannot be linked there.
    std::string shm = "/dev/shm/qm-kolib-XXXXXX";
    if (access("/dev/shm", W_OK) == 0 && mkdtemp(shm.data()) != nullptr) {
        const std::filesystem::path other(shm);
        struct stat here {}, there {};
        ASSERT_EQ(stat(folder.path().c_str(), &here), 0);
        ASSERT_EQ(stat(other.c_str(), &there), 0);
        if (here.st_dev != there.st_dev) {
            const auto elsewhere = other / "image.dcm";
            {
                std::ofstream(elsewhere, std::ios::binary) << "kept";
            }
            ASSERT_EQ(Ko_WriteUnnamedDicomFile(Interface(dataset), where.Get(), &fd), S_OK);
            EXPECT_NE(Ko_NameDicomFile(fd, Ko::Path(elsewhere.string().c_str()).Get()), S_OK);
            EXPECT_EQ(Slurp(elsewhere), "kept");
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other), {}), 1);
        }
        std::filesystem::remove_all(other);
    }
    // A folder that is none, and a dataset that cannot be encoded, give no file.
    fd = 7;
    EXPECT_NE(Ko_WriteUnnamedDicomFile(Interface(dataset), Ko::Path((folder / "none").string().c_str()).Get(), &fd),
              S_OK);
    EXPECT_EQ(fd, -1);
    auto tooLong = Sample(70000);
    EXPECT_EQ(Ko_WriteUnnamedDicomFile(Interface(tooLong), where.Get(), &fd), E_FAIL);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(Ko_NameDicomFile(-1, Ko::Path(fresh.string().c_str()).Get()), E_INVALIDARG);
    EXPECT_EQ(Slurp(fresh), encoded);
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(OpenDescriptorsNow(), descriptors);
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
// A store names the file it writes: a link, or a folder, in that place is
// refused, written at once or ahead, and the file a link names stays as it was.
TEST(Part10Exports, ALinkOrFolderAtTheTargetIsRefusedNotFollowed)
{
    qm::test::TempFolder folder;
    auto dataset = Sample();
    const auto outside = folder / "outside";
    std::ofstream(outside) << "not the store's";
    const auto link = folder / "1.2.3.DIC";
    std::filesystem::create_symlink(outside, link);
    std::filesystem::create_directory(folder / "1.2.4.DIC");
    for (const auto& target : {link, folder / "1.2.4.DIC"}) {
        SCOPED_TRACE(target.string());
        EXPECT_TRUE(FAILED(Ko_WriteDicomFile(Interface(dataset), Ko::Path(target.string().c_str()).Get())));
        int fd = -1;
        ASSERT_EQ(Ko_WriteUnnamedDicomFile(Interface(dataset), Ko::Path(folder.path().string().c_str()).Get(), &fd),
                  S_OK);
        EXPECT_TRUE(FAILED(Ko_NameDicomFile(fd, Ko::Path(target.string().c_str()).Get())));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "1.2.4.DIC"));
    EXPECT_EQ(Slurp(outside), "not the store's");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);
}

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
    const std::string encoded = WrittenAsFile(*dataset.Get());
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

}  // namespace part10_exports_tests
