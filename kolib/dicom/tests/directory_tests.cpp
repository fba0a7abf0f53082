// DICOMDIR directories: records built from instances (types, keys, file
// names), the file written and read back, damaged offsets, and DCMTK,
// dicom3tools and pydicom reading what we write and writing what we read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Ko/DicomDirectory.h"
#include "Ko/DicomFile.h"
#include "Ko/Error.h"
#include "dicom_model_support.h"
#include "kodicom/directory.h"
#include "kodicom/implementation_identity.h"
#include "testsupport/shell.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace directory_tests {

namespace fs = std::filesystem;

// SOP class UIDs of the DICOM standard: computed radiography, digital X-ray for presentation,
// intra-oral X-ray for presentation, and grayscale softcopy presentation state. Only the last
// takes the presentation branch in Instance; the others get pixel data.
constexpr const char* kCr = "1.2.840.10008.5.1.4.1.1.1";
constexpr const char* kDx = "1.2.840.10008.5.1.4.1.1.1.1";
constexpr const char* kIo = "1.2.840.10008.5.1.4.1.1.1.3";
constexpr const char* kGsps = "1.2.840.10008.5.1.4.1.1.11.1";
// Prefix of every UID that Instance builds. Patient, study, series and instance numbers are
// appended in turn, so Instance(1, 1, 2, 7, ...) has a study UID ending in .1.1, a series UID
// ending in .1.1.2 and an instance UID ending in .1.1.2.7.
constexpr const char* kRoot = "1.2.826.0.1.3680043.10.4711";

void SetText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const std::string& text)
{
    // A failed ASSERT returns from this helper only. The calling test goes on, though it is marked
    // as failed.
    ASSERT_TRUE(dataset.GetOrCreate(tag).SetString(0, Ko::String(text)));
}

std::string Text(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    const Ko::Dicom::Element element = dataset.GetElement(tag);
    // A missing element and an element without values both give an empty string, so a caller that
    // must tell them apart has to use Contains.
    return element.Get() && element.GetCount() > 0 ? element.GetString(0).ToStdString() : std::string();
}

std::string Type(const Ko::Dicom::DirectoryRecord& record)
{
    return record.GetRecordType().ToStdString();
}

// An instance of patient p, study s, series e, number n.
Ko::Dicom::Dataset Instance(int p, int s, int e, int n, const char* modality, const char* sopClass)
{
    // The same four numbers always give the same UIDs and keys. Tests rely on this to add an
    // instance that matches an earlier one, or to change one number and get a new patient, study
    // or series.
    Ko::Dicom::Dataset dataset;
    const std::string study = std::string(kRoot) + "." + std::to_string(p) + "." + std::to_string(s);
    const std::string series = study + "." + std::to_string(e);
    // Explicit VR little endian, so the dataset can be written as a file as it stands.
    SetText(dataset, 0x00020010, "1.2.840.10008.1.2.1");
    SetText(dataset, 0x00080016, sopClass);
    SetText(dataset, 0x00080018, series + "." + std::to_string(n));
    // The VR is given explicitly here because the value goes in as raw bytes, not as text or a
    // number.
    const uint8_t version[2] = {0, 1};
    EXPECT_EQ(dataset.GetOrCreate(0x00020001, dicom_test::Vr("OB")).Get()->SetBytes(version, 2), S_OK);
    SetText(dataset, 0x00020002, sopClass);
    SetText(dataset, 0x00020003, series + "." + std::to_string(n));
    SetText(dataset, 0x00020012, std::string(kRoot) + ".1");
    SetText(dataset, 0x00080020, "20240102");
    SetText(dataset, 0x00080030, "101500");
    // A null modality leaves the element out altogether, which is not the same as an empty value.
    // The file name test needs that case.
    if (modality)
        SetText(dataset, 0x00080060, modality);
    SetText(dataset, 0x00100010, "Patient^" + std::to_string(p));
    SetText(dataset, 0x00100020, "ID" + std::to_string(p));
    SetText(dataset, 0x0020000D, study);
    SetText(dataset, 0x0020000E, series);
    SetText(dataset, 0x00200010, "S" + std::to_string(s));
    SetText(dataset, 0x00200011, std::to_string(e));
    SetText(dataset, 0x00200013, std::to_string(n));
    // Compares the text, not the pointers, so a caller may pass any string with the same UID.
    if (std::string(sopClass) == kGsps) {
        SetText(dataset, 0x00700080, "LABEL" + std::to_string(n));
        SetText(dataset, 0x00700082, "20240102");
        SetText(dataset, 0x00700083, "101500");
        // A sequence the PRESENTATION record takes along: nested items in records.
        Ko::Dicom::Dataset referenced;
        SetText(referenced, 0x0020000E, study + ".1");
        EXPECT_TRUE(dataset.GetOrCreate(0x00081115).SetItem(0, referenced));
    } else {
        // The image attributes must agree with the pixel data below: 2 rows by 2 columns of one
        // 8-bit sample make 4 bytes, and the high bit is 7 because 8 bits are stored.
        dataset.GetOrCreate(0x00280002).SetUInt64(0, 1);
        SetText(dataset, 0x00280004, "MONOCHROME2");
        dataset.GetOrCreate(0x00280010).SetUInt64(0, 2);
        dataset.GetOrCreate(0x00280011).SetUInt64(0, 2);
        dataset.GetOrCreate(0x00280100).SetUInt64(0, 8);
        dataset.GetOrCreate(0x00280101).SetUInt64(0, 8);
        dataset.GetOrCreate(0x00280102).SetUInt64(0, 7);
        dataset.GetOrCreate(0x00280103).SetUInt64(0, 0);
        const uint8_t pixels[4] = {1, 2, 3, 4};
        EXPECT_EQ(dataset.GetOrCreate(0x7FE00010, dicom_test::Vr("OB")).Get()->SetFragment(0, pixels, 4), S_OK);
    }
    return dataset;
}

// Adds one instance and copies the returned strings out. With recordType null the library gets a
// null pointer for the type, so that form of the call is exercised too. When the library returns
// no type, *recordType keeps its old value, which lets a test tell "no new record reported" from
// an empty string.
HRESULT AddFile(const Ko::Dicom::Directory& directory, const Ko::Dicom::Dataset& instance, bool write,
                std::string* fileId = nullptr, std::string* recordType = nullptr)
{
    Ko::String id, type;
    const HRESULT result = directory->AddFile(instance.Get(), write, id.ReleaseAndGetAddressOf(),
                                              recordType ? type.ReleaseAndGetAddressOf() : nullptr);
    if (fileId)
        *fileId = id.ToStdString();
    if (recordType && type.Get())
        *recordType = type.ToStdString();
    return result;
}

// The tree as text: one line per record, indented by level, type and file ID.
std::string Outline(const Ko::Dicom::Directory& directory)
{
    std::ostringstream text;
    // A named struct rather than a lambda, because the walk has to call itself for the children.
    // The recursion takes one call per level, so it suits the shallow trees here but not the chain
    // of 200000 records further down.
    struct Walk {
        std::ostringstream& out;
        void operator()(const Ko::Dicom::DirectoryRecord& record, int depth) const
        {
            const Ko::Dicom::Dataset data = record.GetDataset();
            out << std::string(static_cast<size_t>(depth) * 2, ' ') << Type(record);
            const Ko::Dicom::Element id = data.GetElement(0x00041500);
            // A file ID has one value per path component. They are joined with backslashes, so the
            // values SUB and IM1 print as SUB\IM1. Records without a file ID print their type
            // alone.
            for (UINT i = 0; id.Get() && i < id.GetCount(); ++i)
                out << (i ? "\\" : " ") << id.GetString(i).ToStdString();
            out << "\n";
            for (const Ko::Dicom::DirectoryRecord& child : record)
                (*this)(child, depth + 1);
        }
    } walk{text};
    for (const Ko::Dicom::DirectoryRecord& record : directory)
        walk(record, 0);
    return text.str();
}

// Returns the path so that calls can be nested, as in ReadBytes(WriteFile(...)). The stream is
// closed when the function returns, so the caller reads a complete file.
fs::path WriteFile(const Ko::Dicom::Directory& directory, const fs::path& file)
{
    const Ko::Buffer bytes = directory.Write();
    EXPECT_TRUE(bytes.Get());
    std::ofstream out(file, std::ios::binary);
    if (bytes.Get())
        out.write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    return file;
}

std::vector<uint8_t> ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators take the raw bytes. Formatted reading would skip bytes that look
    // like white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DicomDirectory, OneChainPerPatientStudyAndSeriesInTheOrderAdded)
{
    const Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create();
    ASSERT_TRUE(directory.Get());
    // A new directory already carries the SOP class of a media storage directory, before any file
    // is added.
    EXPECT_EQ(Text(directory.GetDataset(), 0x00080016), "1.2.840.10008.1.3.10");
    std::string first, second, type;
    ASSERT_EQ(AddFile(directory, Instance(1, 1, 1, 1, "CR", kCr), false, &first, &type), S_OK);
    EXPECT_EQ(type, "IMAGE");
    // Same patient, study and series as the first instance, so only an IMAGE record is added and
    // the number in the file name goes up by one.
    ASSERT_EQ(AddFile(directory, Instance(1, 1, 1, 2, "CR", kCr), false, &second), S_OK);
    EXPECT_EQ(first, "CR0001");
    EXPECT_EQ(second, "CR0002");
    EXPECT_EQ(Outline(directory), "PATIENT\n  STUDY\n    SERIES\n      IMAGE CR0001\n      IMAGE CR0002\n");
    // The instance's own elements are shared, not copied.
    const Ko::Dicom::Dataset instance = Instance(2, 1, 1, 1, "DX", kDx);
    ASSERT_EQ(AddFile(directory, instance, false), S_OK);
    // Patient 2 matches no existing record, so it becomes the second root. The pointers compared
    // next show that the record holds the very element object of the instance; changing one would
    // change the other.
    const Ko::Dicom::Dataset patient = directory[1].GetDataset();
    EXPECT_EQ(patient.GetElement(0x00100010).Get(), instance.GetElement(0x00100010).Get());
    const Ko::Dicom::Dataset image = directory[1][0][0][0].GetDataset();
    // In an image record the class and instance UIDs stand under the directory's own tags
    // (0004,1510) and (0004,1511), with the values of (0008,0016) and (0008,0018).
    EXPECT_EQ(Text(image, 0x00041510), kDx);
    EXPECT_EQ(Text(image, 0x00041511), Text(instance, 0x00080018));
    EXPECT_FALSE(image.Contains(0x00080018));
}

TEST(DicomDirectory, MissingKeysNeverMatchAndPresentationStatesAreFoundAgain)
{
    const Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create();
    for (int n = 1; n <= 2; ++n) {
        const Ko::Dicom::Dataset instance = Instance(1, 1, 1, n, "CR", kCr);
        // Both instances still share the study UID. Without a Study ID the second finds no match
        // below the common patient, so directory[0] ends up with two STUDY records.
        instance.Remove(0x00200010);
        ASSERT_EQ(AddFile(directory, instance, false), S_OK);
    }
    EXPECT_EQ(directory[0].GetCount(), 2u) << "each study without a Study ID stands alone";

    const Ko::Dicom::Directory states = Ko::Dicom::Directory::Create();
    const Ko::Dicom::Dataset state = Instance(1, 1, 2, 7, "PR", kGsps);
    // The second type starts with a marker. Adding the same state again finds its record and
    // reports no type, so the marker must survive, while a fresh file ID, PR0002, is still handed
    // out.
    std::string id1, id2, type1, type2 = "untouched";
    ASSERT_EQ(AddFile(states, state, false, &id1, &type1), S_OK);
    ASSERT_EQ(AddFile(states, state, false, &id2, &type2), S_OK);
    EXPECT_EQ(type1, "PRESENTATION");
    EXPECT_EQ(type2, "untouched");
    EXPECT_EQ(id1, "PR0001");
    EXPECT_EQ(id2, "PR0002");
    EXPECT_EQ(states[0][0][0].GetCount(), 1u);
    // An image holds (0004,1511), not (0008,0018): it is never found again.
    const Ko::Dicom::Dataset image = Instance(1, 1, 1, 1, "CR", kCr);
    ASSERT_EQ(AddFile(states, image, false), S_OK);
    ASSERT_EQ(AddFile(states, image, false), S_OK);
    // Index 1 is the image's series: series 2 of the presentation state came first and is index 0,
    // since records keep the order in which they were added.
    EXPECT_EQ(states[0][0][1].GetCount(), 2u);
}

TEST(DicomDirectory, UnknownAndImplantClassesGetPrivateRecords)
{
    const Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create();
    std::string type;
    // The last UID comes twice, with the same instance UID each time. A third record must still
    // appear, as private records are not matched against earlier ones.
    for (const char* uid : {"1.2.3.4.5", "1.2.840.10008.5.1.4.43.1", "1.2.840.10008.5.1.4.43.1"}) {
        const Ko::Dicom::Dataset instance = Instance(1, 1, 1, 1, "OT", uid);
        SetText(instance, 0x00080070, "Maker");
        ASSERT_EQ(AddFile(directory, instance, false, nullptr, &type), S_OK);
    }
    EXPECT_EQ(Outline(directory),
              "PATIENT\n  STUDY\n    SERIES\n      PRIVATE OT0001\n      PRIVATE OT0002\n      PRIVATE OT0003\n");
}

TEST(DicomDirectory, FileNamesTakeOnlySafeModalityCharacters)
{
    struct Case {
        const char* modality;
        const char* name;
    };
    // The cases show how the prefix is formed: letters are raised to upper case, path characters
    // are dropped, at most four characters are kept, and OT stands in when nothing is left. So
    // "../../x" becomes X and "ABCDEFGH" becomes ABCD. An underscore is kept.
    for (const Case& c : {Case{nullptr, "OT0001"}, Case{"cr", "CR0001"}, Case{"../../x", "X0001"},
                          Case{"ABCDEFGH", "ABCD0001"}, Case{"/\\..", "OT0001"}, Case{"I_O", "I_O0001"}}) {
        SCOPED_TRACE(c.modality ? c.modality : "(none)");
        // A new directory per case, so the number is 0001 each time and only the prefix differs.
        const Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create();
        std::string id;
        ASSERT_EQ(AddFile(directory, Instance(1, 1, 1, 1, c.modality, kCr), false, &id), S_OK);
        EXPECT_EQ(id, c.name);
    }
}

TEST(DicomDirectory, WrittenFilesGoIntoTheFolderAndReadBackAsTheSameTree)
{
    qm::test::TempFolder folder;
    const Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create(Ko::Path(folder.path().string()));
    ASSERT_TRUE(directory.Get());
    // Each patient gets two images in series 1 and one presentation state in series 2. Numbers run
    // per prefix across patients: patient 1 takes IO0001, IO0002 and PR0001, patient 2 takes
    // IO0003, IO0004 and PR0002.
    for (int p = 1; p <= 2; ++p)
        for (int n = 1; n <= 3; ++n)
            ASSERT_EQ(AddFile(directory, Instance(p, 1, n == 3 ? 2 : 1, n, n == 3 ? "PR" : "IO",
                                                  n == 3 ? kGsps : kIo),
                              true),
                      S_OK);
    EXPECT_TRUE(fs::is_regular_file(folder / "IO0001"));
    EXPECT_TRUE(fs::is_regular_file(folder / "PR0002"));
    // The directory is written beside the instance files. The directory read back takes this place
    // as its folder, which is why the later AddFile with writing puts IO0005 here.
    const fs::path file = WriteFile(directory, folder / "DICOMDIR");
    const Ko::Dicom::Directory read = Ko::Dicom::Directory::Read(Ko::Path(file.string()));
    ASSERT_TRUE(read.Get()) << dicom_test::LastError().message;
    EXPECT_EQ(Outline(read), Outline(directory));
    EXPECT_FALSE(read.GetDataset().Contains(0x00041220)) << "the records live as objects";
    // Written again, the bytes are the same.
    EXPECT_EQ(ReadBytes(WriteFile(read, folder / "AGAIN")), ReadBytes(file));
    // Names in use are skipped: the next IO instance is IO0005.
    std::string id;
    ASSERT_EQ(AddFile(read, Instance(3, 1, 1, 1, "IO", kIo), true, &id), S_OK);
    EXPECT_EQ(id, "IO0005");
    EXPECT_TRUE(fs::is_regular_file(folder / "IO0005"));
}

TEST(DicomDirectory, AnEmptyDirectoryHasNoRecordSequence)
{
    qm::test::TempFolder folder;
    const fs::path file = WriteFile(Ko::Dicom::Directory::Create(), folder / "DICOMDIR");
    const Ko::Dicom::Directory read = Ko::Dicom::Directory::Read(Ko::Path(file.string()));
    ASSERT_TRUE(read.Get());
    EXPECT_EQ(read.GetCount(), 0u);
    Ko::Dicom::Dataset dataset;
    // Read again as a plain dataset, because the directory object keeps its records out of its
    // dataset and so could not show whether the file holds the sequence.
    const std::vector<uint8_t> bytes = ReadBytes(file);
    ASSERT_EQ(Ko_ReadDicomDataset(bytes.data(), static_cast<UINT>(bytes.size()), dataset.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_FALSE(dataset.Contains(0x00041220));
    // Starts at 1 so that the zero checked below must come from the file. Zero in (0004,1200)
    // means that there is no first root record.
    uint64_t offset = 1;
    EXPECT_TRUE(dataset.GetElement(0x00041200).TryGetUInt64(0, offset));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(Text(dataset, 0x00020002), "1.2.840.10008.1.3.10");
    // Its writer is named as in every other file the library writes.
    EXPECT_EQ(Text(dataset, 0x00020012), Vu::Dicom::LibraryImplementationUid());
    EXPECT_EQ(Text(dataset, 0x00020013), Vu::Dicom::LibraryImplementationVersion());
}

// The offset of the first root record, and of the item's (0004,1400) value.
uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at)
{
    // Assembles four little-endian bytes: 10 02 00 00 in hex gives 0x210, or 528. The top byte is
    // cast before the shift because a byte is promoted to int, and a value of 0x80 or more shifted
    // by 24 would not fit. The caller must make sure that at + 3 lies inside the buffer.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Returns the index of the first match at or after from, or npos when there is none. The index
// counts from the start of the buffer, not from the search position, so it can be compared with
// DICOMDIR offsets.
size_t Find(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> pattern, size_t from = 0)
{
    const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), pattern.begin(),
                                pattern.end());
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

TEST(DicomDirectory, OffsetsThatLoopOrPointAtTheirOwnItemFail)
{
    qm::test::TempFolder folder;
    const Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create();
    ASSERT_EQ(AddFile(directory, Instance(1, 1, 1, 1, "CR", kCr), false), S_OK);
    // A second patient gives the first root record a real next record, so the damage below
    // replaces an offset that was in use.
    ASSERT_EQ(AddFile(directory, Instance(2, 1, 1, 1, "CR", kCr), false), S_OK);
    const std::vector<uint8_t> good = ReadBytes(WriteFile(directory, folder / "GOOD"));
    // The pattern is the explicit VR header of (0004,1200): tag, UL and a length of 4. It is 8
    // bytes long, so the value starts 8 bytes after the match.
    const size_t firstRootField = Find(good, {0x04, 0x00, 0x00, 0x12, 'U', 'L', 4, 0}) + 8;
    const uint32_t firstRoot = Little32(good, firstRootField);
    // The offset names the item tag. The item header takes 8 bytes and the header of (0004,1400)
    // another 8, so an item at 400 has this value at 416.
    const size_t next = firstRoot + 8 + 8;     // the first record's (0004,1400) value
    // Past the 4-byte value come the whole (0004,1410), an 8-byte header with a 2-byte value, and
    // the 8-byte header of (0004,1420). With the next value at 416 this one is at 438.
    const size_t lower = next + 4 + 10 + 8;  // its (0004,1420) value
    struct Case {
        const char* name;
        size_t field;
        uint32_t value;
    };
    // The first two cases would send a reader round in circles, sideways and downwards. The third
    // points 2 bytes into an item tag, so no item starts there. All three must fail with the same
    // error.
    for (const Case& c : {Case{"next points at itself", next, firstRoot},
                          Case{"child points at its parent", lower, firstRoot},
                          Case{"offset names no item", next, firstRoot + 2}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from the intact bytes, so exactly one offset is wrong. Four bytes
        // replace four, and nothing else in the file moves.
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[c.field + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
        const fs::path file = folder / "BAD";
        // The temporary stream closes at the end of this statement, before the file is read.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        Ko::Dicom::IDirectory* read = nullptr;
        EXPECT_EQ(Ko_ReadDicomDirectory(Ko::Path(file.string()).Get(), &read), E_FAIL);
        // On failure the output pointer must stay null, so a caller has nothing to release.
        EXPECT_EQ(read, nullptr);
        const dicom_test::Recorded error = dicom_test::LastError();
        EXPECT_EQ(error.category, 0x20000u);
        EXPECT_EQ(error.code, 16) << error.message;
    }
}

TEST(DicomDirectory, DeepChainsOfRecordsNeedNoDeepCalls)
{
    // Each record the only child of the one before: writing, reading and
    // releasing must not take one call per level.
    Ko::Handle<Vu::Dicom::Directory> directory = Vu::Dicom::Directory::Create(Ko::Path());
    ASSERT_TRUE(directory.Get());
    Vu::Dicom::RecordList* list = &directory->Roots();
    for (int depth = 0; depth < 200000; ++depth) {
        Vu::Dicom::RecordHandle record = Vu::Dicom::DirectoryRecord::Create(Vu::Dicom::Dataset::Create());
        ASSERT_TRUE(record.Get());
        list->push_back(record);
        // The pointer stays valid after the local handle goes out of scope, because the list above
        // now holds a reference to the record that owns this child list.
        list = &record->Children();
    }
    qm::test::TempFolder folder;
    const fs::path file = folder / "DEEP";
    {
        // The inner scope frees the image and closes the file before the directory is released and
        // read back.
        const std::vector<uint8_t> bytes = Vu::Dicom::WriteDirectoryImage(*directory.Get());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // Drops the whole chain at once. If releasing a record released its child through a nested
    // call, 200000 levels could exhaust the stack here.
    directory = {};
    Ko::Dicom::Directory read = Ko::Dicom::Directory::Read(Ko::Path(file.string()));
    ASSERT_TRUE(read.Get());
    size_t depth = 0;
    // Follows the first child in a loop, since a recursive walk such as Outline would itself need
    // a call per level. An empty record ends the loop after the leaf.
    for (Ko::Dicom::DirectoryRecord record = read[0]; record.Get(); record = record.GetCount() ? record[0] : Ko::Dicom::DirectoryRecord())
        ++depth;
    EXPECT_EQ(depth, 200000u);
}

TEST(DicomDirectory, ExportsCheckTheirArguments)
{
    Ko::Dicom::IDirectory* directory = nullptr;
    qm::test::TempFolder folder;
    const std::string file = (folder / "file").string();
    std::ofstream(file) << "x";
    // The path exists but names an ordinary file, so existence alone must not be enough.
    EXPECT_EQ(Ko_CreateDicomDirectory(Ko::Path(file).Get(), &directory), E_INVALIDARG) << "not a folder";
    EXPECT_EQ(directory, nullptr);
    const Ko::Dicom::Directory made = Ko::Dicom::Directory::Create();
    EXPECT_EQ(made->AddFile(nullptr, false, nullptr, nullptr), E_INVALIDARG);
    // An element is a valid object of the library but not a directory record, so it passes a null
    // check and fails on the interface query.
    const Ko::Handle<Vu::Dicom::Element> element = dicom_test::Make(0x00100010, "PN");
    EXPECT_EQ(made->AddRecord(dicom_test::Unknown(element)), E_NOINTERFACE);
    Ko::Dicom::IDirectoryRecord* record = nullptr;
    EXPECT_EQ(made->GetAt(0, &record), E_BOUNDS);
    ASSERT_EQ(AddFile(made, Instance(1, 1, 1, 1, "CR", kCr), false), S_OK);
    EXPECT_EQ(made[0]->Reserved(nullptr), E_NOTIMPL);
    // A record handed out by one directory can be attached to another.
    const Ko::Dicom::Directory other = Ko::Dicom::Directory::Create();
    EXPECT_EQ(other->AddRecord(made[0].Get()), S_OK);
    // Both directories now refer to the same record object; attaching makes no copy and does not
    // take it away from the first.
    EXPECT_EQ(other[0].Get(), made[0].Get());
    // IDirectory2 takes instances that lie in the folder already.
    const Ko::Dicom::Directory inFolder = Ko::Dicom::Directory::Create(Ko::Path(folder.path().string()));
    Ko::Handle<Ko::Dicom::IDirectory2> second;
    ASSERT_EQ(inFolder->QueryInterface(Ko::Dicom::IDirectory2::IID, reinterpret_cast<void**>(second.ReleaseAndGetAddressOf())), S_OK);
    const Ko::Dicom::Dataset instance = Instance(1, 1, 1, 1, "CR", kCr);
    // The HRESULT form of the Windows error "file not found". The instance was only built in
    // memory and has no file path yet.
    EXPECT_EQ(second->AddFile(instance.Get()), static_cast<HRESULT>(0x80070002u)) << "no file behind it";
    fs::create_directories(folder / "SUB");
    const std::string stored = (folder / "SUB" / "IM1").string();
    // The order matters: the file must exist and the dataset must know its path before the short
    // AddFile is called, for the file ID is taken from the path below the directory's folder.
    // SUB/IM1 there becomes SUB\IM1, with no generated name.
    ASSERT_EQ(Ko_WriteDicomFile(instance.Get(), Ko::Path(stored).Get()), S_OK);
    ASSERT_TRUE(instance.SetPath(Ko::Path(stored)));
    ASSERT_EQ(second->AddFile(instance.Get()), S_OK);
    EXPECT_EQ(Outline(inFolder), "PATIENT\n  STUDY\n    SERIES\n      IMAGE SUB\\IM1\n");
}

// ---- peers ---------------------------------------------------------------

using qm::test::HaveTool;
using qm::test::Quote;
using qm::test::Ran;
using qm::test::Shell;

bool HavePydicom()
{
    // Tries the import in the same interpreter that PydicomOutline runs, so another Python on the
    // search path does not count.
    return std::system("/usr/bin/python3 -c 'import pydicom.fileset' >/dev/null 2>&1") == 0;
}


// pydicom's FileSet view: one line per record (depth, type, file ID), in
// the DICOMDIR's own order.
std::string PydicomOutline(const fs::path& dicomdir)
{
    // Returns the output without looking at the exit status, so a script that fails shows up as a
    // difference between outlines.
    return Shell("/usr/bin/python3 " QM_TEST_DATA_DIR "/dicomdir_outline.py " + Quote(dicomdir)).output;
}

// A folder of 50 instances: CR, DX, IO and presentation states of several
// patients, studies and series, written by our exports.
void MakeFifty(const fs::path& folder)
{
    int made = 0;
    for (int p = 1; p <= 5; ++p)
        for (int s = 1; s <= 2; ++s)
            for (int n = 1; n <= 5; ++n, ++made) {
                // The fifth instance of each study is a presentation state, in series 9. The rest
                // go by patient: 1 and 4 are DX, 2 and 5 are IO, 3 is CR.
                const char* modality = n == 5 ? "PR" : p % 3 == 0 ? "CR" : p % 3 == 1 ? "DX" : "IO";
                const char* uid = n == 5 ? kGsps : p % 3 == 0 ? kCr : p % 3 == 1 ? kDx : kIo;
                const Ko::Dicom::Dataset instance = Instance(p, s, n == 5 ? 9 : 1, n, modality, uid);
                // Names run from F1000 to F1049. Their equal length makes sorting by name the same
                // as the order of creation.
                const std::string name = "F" + std::to_string(1000 + made);
                ASSERT_EQ(Ko_WriteDicomFile(instance.Get(), Ko::Path((folder / name).string()).Get()), S_OK);
            }
}

TEST(DicomDirectoryPeers, FiftyInstancesReadByDcmtkCheckedByDciodvfyAndListedAsDcmmkdirDoes)
{
    QM_REQUIRE_PEER(HaveTool("dcmmkdir") && HaveTool("dcmdump"), "DCMTK (Debian dcmtk)");
    QM_REQUIRE_PEER(HaveTool("dciodvfy"), "dciodvfy (dicom3tools)");
    QM_REQUIRE_PEER(HavePydicom(), "pydicom (python3-pydicom)");
    qm::test::TempFolder ours, theirs, source;
    MakeFifty(source.path());
    // Ours: every instance added with writing into the file-set folder.
    const Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create(Ko::Path(ours.path().string()));
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(source.path()))
        files.push_back(entry.path());
    // A directory iterator gives no fixed order. Sorting makes the order of adding, and with it
    // the generated file names, the same on every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const Ko::Dicom::Dataset instance{Ko::Path(file.string())};
        ASSERT_TRUE(instance.Get());
        ASSERT_EQ(AddFile(directory, instance, true), S_OK);
    }
    const fs::path dicomdir = WriteFile(directory, ours / "DICOMDIR");

    const Ran dump = Shell("dcmdump " + Quote(dicomdir));
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("DirectoryRecordSequence"), std::string::npos);
    const Ran verified = Shell("dciodvfy " + Quote(dicomdir));
    std::istringstream lines(verified.output);
    for (std::string line; std::getline(lines, line);) {
        // Tests whether the line begins with "Error"; warnings and other lines are passed over.
        if (line.rfind("Error", 0) == 0) {
            // Errors of structure and offsets, not of record contents.
            for (const char* word : {"ffset", "elimit", "ength", "ncoding", "read failed", "nconsistent", "Bad"})
                EXPECT_EQ(line.find(word), std::string::npos) << line;
        }
    }

    // DCMTK's DICOMDIR of the same files under the same names.
    for (const auto& entry : fs::directory_iterator(ours.path()))
        if (entry.path().filename() != "DICOMDIR")
            fs::copy_file(entry.path(), theirs / entry.path().filename());
    // The second command, with other options, runs when the first one fails, and still in the
    // folder entered by cd. What counts is the DICOMDIR checked next, not the exit status.
    const Ran made = Shell("cd " + Quote(theirs.path()) + " && dcmmkdir -Pgp +r -W --invent +I +id . -A 2>&1 || "
                           "dcmmkdir +r +I -Pgp --invent --input-directory . 2>&1");
    ASSERT_TRUE(fs::exists(theirs / "DICOMDIR")) << made.output;
    const std::string ourOutline = PydicomOutline(dicomdir);
    const std::string theirOutline = PydicomOutline(theirs / "DICOMDIR");
    ASSERT_FALSE(ourOutline.empty());
    // DCMTK orders records by its own rules; the sets of lines must agree.
    auto sorted = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(sorted(ourOutline), sorted(theirOutline)) << ourOutline << "----\n" << theirOutline;
}

TEST(DicomDirectoryPeers, DcmmkdirDirectoriesReadAsPydicomShowsAndWriteBackInOrder)
{
    QM_REQUIRE_PEER(HaveTool("dcmmkdir"), "DCMTK (Debian dcmtk)");
    QM_REQUIRE_PEER(HavePydicom(), "pydicom (python3-pydicom)");
    qm::test::TempFolder folder;
    MakeFifty(folder.path());
    const Ran made = Shell("cd " + Quote(folder.path()) + " && dcmmkdir +r -Pgp --invent +id .");
    ASSERT_TRUE(fs::exists(folder / "DICOMDIR")) << made.output;
    const Ko::Dicom::Directory read = Ko::Dicom::Directory::Read(Ko::Path((folder / "DICOMDIR").string()));
    ASSERT_TRUE(read.Get()) << dicom_test::LastError().message;
    // Our outline in pydicom's form.
    std::ostringstream ours;
    struct Walk {
        std::ostringstream& out;
        void operator()(const Ko::Dicom::DirectoryRecord& record, int depth) const
        {
            const Ko::Dicom::Element id = record.GetDataset().GetElement(0x00041500);
            std::string text;
            for (UINT i = 0; id.Get() && i < id.GetCount(); ++i)
                text += (i ? "\\" : "") + id.GetString(i).ToStdString();
            // The depth, type and file ID must match the script's lines to the character. A record
            // without a file ID still has a space after its type.
            out << depth << " " << Type(record) << " " << text << "\n";
            for (const Ko::Dicom::DirectoryRecord& child : record)
                (*this)(child, depth + 1);
        }
    } walk{ours};
    for (const Ko::Dicom::DirectoryRecord& record : read)
        walk(record, 0);
    const std::string theirs = PydicomOutline(folder / "DICOMDIR");
    // Compared unsorted, unlike in the test above: reading must keep the order in which the other
    // writer linked its records.
    EXPECT_EQ(ours.str(), theirs);
    const fs::path again = WriteFile(read, folder / "AGAIN");
    // The rewritten file is compared by its outline, not byte by byte, since only the tree and its
    // order have to survive.
    EXPECT_EQ(PydicomOutline(again), theirs);
}

}  // namespace directory_tests

namespace directory_tests {

// The seeds of the DICOMDIR fuzz target: files of dcmmkdir and of pydicom's
// FileSet writer, read into the tree pydicom shows.
TEST(DicomDirectoryPeers, SeedDirectoriesOfOtherWritersRead)
{
    QM_REQUIRE_PEER(HavePydicom(), "pydicom (python3-pydicom)");
    for (const char* name : {"dcmmkdir_three_records", "pydicom_fileset"}) {
        SCOPED_TRACE(name);
        const fs::path file = fs::path(QM_SOURCE_DIR) / "fuzz/corpus/fuzz_dicomdir_reader" / name;
        const Ko::Dicom::Directory read = Ko::Dicom::Directory::Read(Ko::Path(file.string()));
        ASSERT_TRUE(read.Get()) << dicom_test::LastError().message;
        std::ostringstream ours;
        // A stack of records still to be printed, each with its depth, takes the place of
        // recursion.
        std::vector<std::pair<Ko::Dicom::DirectoryRecord, int>> work;
        // Pushed last to first, so that the first record is popped first. With roots A and B, A is
        // popped and its children go on top of B, which gives parents before children in file
        // order. Testing before the decrement also makes the loop end at 0 with an unsigned index
        // and skip an empty directory.
        for (UINT i = read.GetCount(); i-- > 0;)
            work.emplace_back(read[i], 0);
        while (!work.empty()) {
            // The binding copies the pair, so the record stays alive after pop_back and while its
            // children are pushed, which may move the vector's storage.
            auto [record, depth] = work.back();
            work.pop_back();
            const Ko::Dicom::Element id = record.GetDataset().GetElement(0x00041500);
            std::string text;
            for (UINT i = 0; id.Get() && i < id.GetCount(); ++i)
                text += (i ? "\\" : "") + id.GetString(i).ToStdString();
            ours << depth << " " << Type(record) << " " << text << "\n";
            for (UINT i = record.GetCount(); i-- > 0;)
                work.emplace_back(record[i], depth + 1);
        }
        EXPECT_EQ(ours.str(), PydicomOutline(file));
    }
}

}  // namespace directory_tests
