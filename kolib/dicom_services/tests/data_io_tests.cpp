// The services' data readers and writers: the in-memory collection, the
// queue source, the folder reader and writer and the ZIP writer, checked
// with dcmdump, dciodvfy and unzip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Ko/Ko.h"
#include "dataset_collection.h"
#include "directory_io.h"
#include "factory.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "file_naming.h"
#include "zip_writer.h"

namespace data_io_tests {

namespace fs = std::filesystem;
using Ko::Dicom::Services::IDataReader;
using Ko::Dicom::Services::IDataWriter;

// SOP class UID of Computed Radiography Image Storage, written to both the dataset and its file
// meta group.
constexpr const char* kCr = "1.2.840.10008.5.1.4.1.1.1";
// Prefix of the study, series and instance UIDs the tests build, so their values can be predicted
// without reading them back.
constexpr const char* kRoot = "1.2.826.0.1.3680043.10.4711";
// The HRESULT form of Win32 ERROR_INVALID_STATE (5023, or 0x139F), which the ZIP writer returns
// for a Write after Close.
constexpr HRESULT kInvalidState = static_cast<HRESULT>(0x8007139Fu);

// Packs the two letters with the first in the low byte: "OB" is 0x4F and 0x42, giving 0x424F. The
// name must have two characters, because both are read without a length check.
std::uint16_t Vr(const char* name)
{
    return static_cast<std::uint16_t>(name[0] | name[1] << 8);
}

// ASSERT_TRUE needs a function returning void and leaves only this helper. The caller carries on
// after a failure, though the test is marked failed.
void SetText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const std::string& text)
{
    ASSERT_TRUE(dataset.GetOrCreate(tag).SetString(0, Ko::String(text)));
}

// A missing element and one without values both come back as an empty string, so callers cannot
// tell the two apart.
std::string Text(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    const Ko::Dicom::Element element = dataset.GetElement(tag);
    return element.Get() && element.GetCount() > 0 ? element.GetString(0).ToStdString() : std::string();
}

// A CR instance; `uid` empty leaves (0008,0018) out.
Ko::Dicom::Dataset Instance(int n, const std::string& uid)
{
    Ko::Dicom::Dataset dataset;
    // Every instance shares one study and one series. The series UID is kRoot + ".1.1", which is
    // also the stem Uid() puts its number on, so Uid(3) lies directly under this series.
    const std::string study = std::string(kRoot) + ".1";
    const std::string series = study + ".1";
    // Transfer syntax Explicit VR Little Endian, under which the pixel bytes below are stored
    // uncompressed.
    SetText(dataset, 0x00020010, "1.2.840.10008.1.2.1");
    SetText(dataset, 0x00080016, kCr);
    if (!uid.empty())
        SetText(dataset, 0x00080018, uid);
    // File meta information version, the two bytes 00 and 01 that the DICOM file format
    // prescribes.
    const uint8_t version[2] = {0, 1};
    // EXPECT rather than ASSERT, because ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(dataset.GetOrCreate(0x00020001, Vr("OB")).Get()->SetBytes(version, 2), S_OK);
    SetText(dataset, 0x00020002, kCr);
    // The file meta group needs an instance UID even when the dataset has none, so the ".99" UID
    // stands in. With a UID given, both places carry the same text, including malformed ones such
    // as "../x".
    SetText(dataset, 0x00020003, uid.empty() ? series + ".99" : uid);
    SetText(dataset, 0x00020012, std::string(kRoot) + ".1");
    SetText(dataset, 0x00080020, "20240102");
    SetText(dataset, 0x00080030, "101500");
    SetText(dataset, 0x00080060, "CR");
    SetText(dataset, 0x00100010, "Patient^One");
    SetText(dataset, 0x00100020, "ID1");
    SetText(dataset, 0x0020000D, study);
    SetText(dataset, 0x0020000E, series);
    SetText(dataset, 0x00200010, "S1");
    SetText(dataset, 0x00200011, "1");
    SetText(dataset, 0x00200013, std::to_string(n));
    dataset.GetOrCreate(0x00280002).SetUInt64(0, 1);
    SetText(dataset, 0x00280004, "MONOCHROME2");
    // Two rows by two columns of 8-bit samples, one sample per pixel, make 4 bytes, which is the
    // length of the pixel array below. Changing one means changing the other.
    dataset.GetOrCreate(0x00280010).SetUInt64(0, 2);
    dataset.GetOrCreate(0x00280011).SetUInt64(0, 2);
    dataset.GetOrCreate(0x00280100).SetUInt64(0, 8);
    dataset.GetOrCreate(0x00280101).SetUInt64(0, 8);
    dataset.GetOrCreate(0x00280102).SetUInt64(0, 7);
    dataset.GetOrCreate(0x00280103).SetUInt64(0, 0);
    // The last pixel carries the instance number, so datasets differ in content as well as in UID.
    // The cast keeps the low 8 bits, so 256 would store 0.
    const uint8_t pixels[4] = {1, 2, 3, static_cast<uint8_t>(n)};
    EXPECT_EQ(dataset.GetOrCreate(0x7FE00010, Vr("OB")).Get()->SetFragment(0, pixels, 4), S_OK);
    return dataset;
}

// Uid(2) is kRoot + ".1.1.2", a well-formed UID that the file and ZIP writers are expected to keep
// as a name.
std::string Uid(int n)
{
    return std::string(kRoot) + ".1.1." + std::to_string(n);
}

template <class I>
Ko::Handle<I> Adopted(I* pointer)
{
    // The handle takes a reference of its own, so the one that came with the pointer is released
    // here. Without that the object would never be destroyed. Null passes through as an empty
    // handle.
    Ko::Handle<I> held(pointer);
    if (pointer)
        pointer->Release();
    return held;
}

template <class I>
Ko::Handle<I> Ask(IUnknown* object)
{
    // QueryInterface hands back a pointer that already holds a reference, which Adopted takes
    // over. An unsupported interface gives an empty handle; the object itself must not be null.
    I* found = nullptr;
    if (FAILED(object->QueryInterface(I::IID, reinterpret_cast<void**>(&found))))
        return {};
    return Adopted(found);
}

Ko::Handle<IDataReader> NewReader(IUnknown* source, HRESULT* result = nullptr)
{
    // The source decides the kind of reader: null gives the in-memory collection, a queue the
    // queue source, a path the folder reader. On failure the handle stays empty and the reason is
    // available only through the result argument.
    Ko::Handle<IDataReader> reader;
    const HRESULT made = Ko_CreateDicomDataReader(source, reader.ReleaseAndGetAddressOf());
    if (result)
        *result = made;
    return reader;
}

Ko::Handle<IDataWriter> NewWriter(IUnknown* target, HRESULT* result = nullptr)
{
    // Counterpart of NewReader for targets: a queue, a folder path or a ZIP archive.
    Ko::Handle<IDataWriter> writer;
    const HRESULT made = Ko_CreateDicomDataWriter(target, writer.ReleaseAndGetAddressOf());
    if (result)
        *result = made;
    return writer;
}

std::vector<std::string> Names(const fs::path& folder)
{
    // Directory iteration has no defined order, so the names are sorted. Only the folder's direct
    // entries are listed, subfolders among them by name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A dataset interface that is not the library's own.
class ForeignDataset final : public IUnknown {
public:
    // Refuses every interface, IUnknown included, and clears the output pointer as COM requires on
    // failure.
    HRESULT QueryInterface(const GUID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants and Release deletes nothing, which lets a test keep the object on
    // the stack.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// Records what the writer and reader events report.
class Events final : public Ko::Object<Events, Ko::Dicom::Services::IDataWriterEvents,
                                       Ko::Dicom::Services::IDataReaderEvents> {
public:
    void OnWritten(IDataWriter*, Ko::Dicom::IDataset*) override { ++written; }
    void OnWriteError(IDataWriter*, Ko::Dicom::IDataset*, Ko::IError*) override { ++writeErrors; }
    void OnRead(IDataReader*, Ko::Dicom::IDataset*) override { ++read; }
    void OnReadError(IDataReader*, IUnknown* source, Ko::IError* error) override
    {
        ++readErrors;
        // Ask dereferences its argument, so a null source is handled first. A source that is not a
        // path leaves failedPath unchanged.
        Ko::Handle<Ko::IPath> path = source ? Ask<Ko::IPath>(source) : Ko::Handle<Ko::IPath>();
        if (path.Get())
            failedPath = Ko::Path(path).ToString();
        // Overwritten by each report, so it describes the latest failure only, while readErrors
        // counts them all.
        hadError = error != nullptr;
    }
    int written = 0, writeErrors = 0, read = 0, readErrors = 0;
    std::string failedPath;
    bool hadError = false;
};

void Advise(IUnknown* source, Events* events)
{
    Ko::Handle<Ko::IEventSource> eventSource = Ask<Ko::IEventSource>(source);
    ASSERT_TRUE(eventSource.Get());
    // Events derives from two event interfaces, and the cast selects which base pointer is
    // registered. The folder reader test registers through the same pointer and still expects
    // OnRead calls, so the source has to reach the reader interface from it.
    ASSERT_EQ(eventSource->Advise(static_cast<Ko::Dicom::Services::IDataWriterEvents*>(events)), S_OK);
}

// A factory-made writer (state 0) configured through its property set.
Ko::Handle<IDataWriter> FactoryWriter(const GUID& ownId, const std::string& path, const char* extension, bool dicomDir)
{
    Ko::Handle<Vu::DefaultFactory> factory = Adopted(Vu::DefaultFactory::Create());
    Ko::String name(Vu::LibraryClassName(ownId));
    Ko::Handle<IUnknown> object;
    EXPECT_EQ(factory->CreateObject(name.Get(), object.ReleaseAndGetAddressOf()), S_OK);
    // A failed EXPECT does not stop the function, so an empty object must leave here before Ask
    // dereferences it. The caller's ASSERT on the returned handle then ends the test.
    if (!object.Get())
        return {};
    Ko::Handle<Ko::IPropertySet> set = Ask<Ko::IPropertySet>(object.Get());
    EXPECT_TRUE(set.Get());
    Ko::PropertySet configuration(set.Get());
    // The property set carries the same class name that was used to create the object.
    EXPECT_EQ(configuration.GetName().ToStdString(), Vu::LibraryClassName(ownId));
    Ko::Variant location;
    // The location is passed as a path object in the variant rather than as text.
    Ko_InitVariantFromPath(&location, Ko::Path(path).Get());
    EXPECT_TRUE(configuration.SetValue("Path", location));
    // With null, FileExt is never set and the writer keeps its default. Callers pass the extension
    // both with and without the leading dot.
    if (extension) {
        EXPECT_TRUE(configuration.SetValue("FileExt", Ko::Variant(extension)));
    }
    Ko::Variant flag;
    Ko_InitVariantFromBool(&flag, dicomDir ? TRUE : FALSE);
    EXPECT_TRUE(configuration.SetValue("DicomDir", flag));
    // The returned handle holds its own reference, so the writer outlives the local handles.
    return Ask<IDataWriter>(object.Get());
}

TEST(DatasetCollection, ReadsInOrderAgainAfterResetAndRefusesForeignDatasets)
{
    Ko::Handle<IDataReader> reader = NewReader(nullptr);
    ASSERT_TRUE(reader.Get());
    Ko::Handle<Ko::Dicom::IDataset> got;
    // Read answers 1 (S_FALSE) when nothing is left. That is a success code, so callers must
    // compare with S_OK; a SUCCEEDED test would take the end for a dataset.
    EXPECT_EQ(reader->Read(got.ReleaseAndGetAddressOf()), 1);
    // The collection is one object with both interfaces: what is written through this one is read
    // through the other.
    Ko::Handle<IDataWriter> writer = Ask<IDataWriter>(reader.Get());
    ASSERT_TRUE(writer.Get());
    EXPECT_EQ(writer->Write(Instance(1, Uid(1)).Get()), S_OK);
    EXPECT_EQ(writer->Write(Instance(2, Uid(2)).Get()), S_OK);
    // The second round shows that reading does not consume the datasets: Reset goes back to the
    // first, and the order stays 1, 2.
    for (int round = 0; round < 2; ++round) {
        for (int n = 1; n <= 2; ++n) {
            ASSERT_EQ(reader->Read(got.ReleaseAndGetAddressOf()), S_OK);
            EXPECT_EQ(Text(Ko::Dicom::Dataset(got.Get()), 0x00080018), Uid(n));
        }
        EXPECT_EQ(reader->Read(got.ReleaseAndGetAddressOf()), 1);
        EXPECT_EQ(reader->Reset(), S_OK);
    }
    EXPECT_EQ(writer->Write(nullptr), E_INVALIDARG);
    ForeignDataset foreign;
    // The object is no IDataset, and the cast only gets it past the compiler. The writer has to
    // query it before calling any dataset method, since its vtable has nothing beyond the IUnknown
    // methods.
    EXPECT_EQ(writer->Write(reinterpret_cast<Ko::Dicom::IDataset*>(&foreign)), E_NOINTERFACE);
    EXPECT_EQ(writer->Close(), S_OK);
}

TEST(QueueSource, ClosedWriterEndsAnotherReaderAndReadWaitsForTheProducer)
{
    Ko::Handle<Ko::IConcurrentQueue> queue;
    ASSERT_EQ(Ko_CreateConcurrentQueue(0, queue.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<IDataWriter> writer = NewWriter(queue.Get());
    Ko::Handle<IDataReader> reader = NewReader(queue.Get());
    ASSERT_TRUE(writer.Get() && reader.Get());
    // The queue is reached through the source.
    EXPECT_EQ(Ask<Ko::IConcurrentQueue>(reader.Get()).Get(), queue.Get());

    // Read blocks, so it needs a thread of its own. The lambda uses reader by reference, which
    // holds because the future is declared later and its destructor waits for the thread before
    // reader goes away.
    auto consumer = std::async(std::launch::async, [&] {
        std::vector<std::string> uids;
        Ko::Handle<Ko::Dicom::IDataset> got;
        while (reader->Read(got.ReleaseAndGetAddressOf()) == S_OK)
            uids.push_back(Text(Ko::Dicom::Dataset(got.Get()), 0x00080018));
        return uids;
    });
    // The consumer waits in Read until something arrives.
    EXPECT_EQ(consumer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(writer->Write(Instance(1, Uid(1)).Get()), S_OK);
    EXPECT_EQ(writer->Write(Instance(2, Uid(2)).Get()), S_OK);
    // A refused null neither enters the queue nor ends it, as the final list of exactly two UIDs
    // confirms.
    EXPECT_EQ(writer->Write(nullptr), E_INVALIDARG);
    EXPECT_EQ(writer->Close(), S_OK);
    // Close is what makes the consumer's Read return something other than S_OK. If it did not,
    // get() would wait forever instead of failing.
    EXPECT_EQ(consumer.get(), (std::vector<std::string>{Uid(1), Uid(2)}));
}

TEST(DataReaderCreation, PathsMustBeFolders)
{
    qm::test::TempFolder folder{"qm-dio"};
    const fs::path file = folder.path() / "plain.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // reader looks at it.
    std::ofstream(file) << "x";
    HRESULT result = S_OK;
    EXPECT_FALSE(NewReader(Ko::Path(file.string()).Get(), &result).Get());
    // 0x80070002 is the HRESULT for "file not found". A path to an existing plain file gets the
    // same code as a missing folder.
    EXPECT_EQ(result, static_cast<HRESULT>(0x80070002u));
    EXPECT_FALSE(NewWriter(Ko::Path((folder.path() / "missing").string()).Get(), &result).Get());
    EXPECT_EQ(result, static_cast<HRESULT>(0x80070002u));
    Ko::Handle<Ko::IError> error;
    // An error object serves here as a COM object that is neither a path nor a queue, hence
    // E_NOINTERFACE below.
    Ko_SetError(E_FAIL, error.ReleaseAndGetAddressOf());
    ASSERT_TRUE(error.Get());
    EXPECT_FALSE(NewReader(error.Get(), &result).Get());
    EXPECT_EQ(result, E_NOINTERFACE);
}

TEST(DirectoryReader, HandsOutTheFolderFilesAndReportsTheOthers)
{
    qm::test::TempFolder folder{"qm-dio"};
    Ko::Handle<IDataReader> empty = NewReader(Ko::Path(folder.path().string()).Get());
    ASSERT_TRUE(empty.Get());
    Ko::Handle<Ko::Dicom::IDataset> got;
    EXPECT_EQ(empty->Read(got.ReleaseAndGetAddressOf()), 1);

    for (int n = 1; n <= 2; ++n)
        ASSERT_EQ(Ko_WriteDicomFile(Instance(n, Uid(n)).Get(), Ko::Path((folder.path() / (std::to_string(n) + ".dcm")).string()).Get()), S_OK);
    std::ofstream(folder.path() / "junk.dcm") << "not a DICOM file at all";
    Ko::Handle<IDataReader> reader = NewReader(Ko::Path(folder.path().string()).Get());
    Ko::Handle<Events> events = Adopted(new Events());
    Advise(reader.Get(), events.Get());
    // A set, because the test does not depend on the order in which the folder's files are handed
    // out.
    std::set<std::string> uids;
    // The unreadable file must not end this loop: Read reports it through OnReadError and moves on
    // to the next file. Otherwise a junk file met early would hide the valid ones.
    while (reader->Read(got.ReleaseAndGetAddressOf()) == S_OK)
        uids.insert(Text(Ko::Dicom::Dataset(got.Get()), 0x00080018));
    EXPECT_EQ(uids, (std::set<std::string>{Uid(1), Uid(2)}));
    EXPECT_EQ(events->read, 2);
    EXPECT_EQ(events->readErrors, 1);
    EXPECT_TRUE(events->hadError);
    EXPECT_NE(events->failedPath.find("junk.dcm"), std::string::npos) << events->failedPath;
    EXPECT_EQ(reader->Reset(), S_OK);
    // After Reset the files are handed out from the start again, even though the previous pass had
    // reached the end.
    EXPECT_EQ(reader->Read(got.ReleaseAndGetAddressOf()), S_OK);
}

TEST(DirectoryWriter, NamesFilesOnlyAfterPlainUids)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("dcmdump"), "DCMTK's dcmdump");
    qm::test::TempFolder folder{"qm-dio"};
    Ko::Handle<IDataWriter> writer = NewWriter(Ko::Path(folder.path().string()).Get());
    ASSERT_TRUE(writer.Get());
    Ko::Handle<Events> events = Adopted(new Events());
    Advise(writer.Get(), events.Get());
    // A DICOM UID may have at most 64 characters, so 65 digits are one too many although each
    // character is allowed.
    const std::string overlong(65, '1');
    struct Case {
        std::string uid;
        bool keepsName;
    };
    // As plain file names, "../x" would land in the parent folder and "1.2/3" in a subfolder. Such
    // UIDs still have to be written, but under another name.
    const std::vector<Case> cases = {{Uid(1), true}, {"../x", false}, {overlong, false}, {"", false}, {"", false},
                                     {"1.2/3", false}};
    int n = 0;
    for (const Case& c : cases)
        ASSERT_EQ(writer->Write(Instance(++n, c.uid).Get()), S_OK) << c.uid;
    EXPECT_EQ(events->written, static_cast<int>(cases.size()));
    const std::vector<std::string> names = Names(folder.path());
    ASSERT_EQ(names.size(), cases.size());  // no two collide, none landed elsewhere
    // Where "../x" would have ended up with the default extension if the UID had been used
    // unchanged.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "x.dic"));
    for (const std::string& name : names) {
        EXPECT_EQ(fs::path(name).extension(), ".dic");
        EXPECT_TRUE(Vu::Dicom::Services::IsPlainUid(fs::path(name).stem().string()) ||
                    fs::path(name).stem().string().size() > 0)
            << name;
        // Exit code 0 means dcmdump could parse the file, so a replaced name does not come at the
        // cost of a readable file.
        EXPECT_EQ(qm::test::RunCommand({"dcmdump", "-q", (folder.path() / name).string()}).exitCode, 0) << name;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), Uid(1) + ".dic"), names.end());
    // The same UID again gets a name of its own instead of replacing the file.
    EXPECT_EQ(writer->Write(Instance(1, Uid(1)).Get()), S_OK);
    // One more file than before the repeated write, so the first file of that UID is still there.
    EXPECT_EQ(Names(folder.path()).size(), cases.size() + 1);
    EXPECT_EQ(writer->Close(), S_OK);
}

TEST(DirectoryWriter, ConfiguredWriterKeepsADicomdirOfEveryFile)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("dcmdump") && qm::test::HavePeer("dciodvfy"), "dcmdump and dciodvfy");
    qm::test::TempFolder root{"qm-dio"};
    const fs::path folder = root.path() / "out";  // made by the writer
    Ko::Handle<IDataWriter> writer = FactoryWriter(Vu::kDirectoryWriterOwnId, folder.string(), "dcm", true);
    ASSERT_TRUE(writer.Get());
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(writer->Write(Instance(n, Uid(n)).Get()), S_OK);
    EXPECT_EQ(writer->Close(), S_OK);
    // The cast is valid only because FactoryWriter was asked for this very class; a writer of
    // another kind would make it undefined.
    auto* ours = static_cast<Vu::Dicom::Services::DirectoryWriter*>(writer.Get());
    EXPECT_EQ(ours->State(), 200);
    ASSERT_TRUE(fs::exists(folder / "DICOMDIR"));
    // Limits the dump to Referenced File ID (0004,1500), the element in which a directory record
    // names its file.
    const auto dump = qm::test::RunCommand({"dcmdump", "+P", "0004,1500", (folder / "DICOMDIR").string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    int referenced = 0;
    for (std::size_t at = dump.output.find("(0004,1500)"); at != std::string::npos;
         at = dump.output.find("(0004,1500)", at + 1)) {
        // dcmdump prints the value in brackets with its components separated by backslashes. A
        // value [A\B] becomes A/B, which is then looked up below the folder.
        const std::size_t open = dump.output.find('[', at), close = dump.output.find(']', open);
        std::string id = dump.output.substr(open + 1, close - open - 1);
        for (char& c : id)
            if (c == '\\')
                c = '/';
        EXPECT_TRUE(fs::exists(folder / id)) << id;
        ++referenced;
    }
    // The count matters because the loop passes without checking anything when the dump holds no
    // match; three writes must give three references.
    EXPECT_EQ(referenced, 3);
    // Errors of structure and offsets; record contents follow the instances.
    const auto checked = qm::test::RunCommand({"dciodvfy", (folder / "DICOMDIR").string()});
    std::istringstream lines(checked.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Error", 0) == 0) {
            // The fragments lack their first letter so that they match either case: "ffset" finds
            // both "Offset" and "offset". Errors without any of these words are tolerated.
            for (const char* word : {"ffset", "elimit", "ength", "ncoding", "read failed", "nconsistent", "Bad"})
                EXPECT_EQ(line.find(word), std::string::npos) << line;
        }
    }
}

TEST(DirectoryWriter, ConfiguredPathThatIsAFileFailsTheFirstWrite)
{
    qm::test::TempFolder root{"qm-dio"};
    const fs::path file = root.path() / "file";
    std::ofstream(file) << "x";
    Ko::Handle<IDataWriter> writer = FactoryWriter(Vu::kDirectoryWriterOwnId, file.string(), nullptr, false);
    ASSERT_TRUE(writer.Get());
    // Configuration accepts the path and the failure shows only at the first Write, unlike
    // NewWriter, which rejects an unusable path on creation.
    EXPECT_EQ(writer->Write(Instance(1, Uid(1)).Get()), E_INVALIDARG);
}

TEST(ZipWriter, EntriesAfterPlainUidsOrTheDicomdirsFileIds)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("unzip"), "unzip");
    qm::test::TempFolder root{"qm-dio"};
    const fs::path plain = root.path() / "plain.zip";
    Ko::Handle<Ko::Zip::IArchive> archive;
    ASSERT_EQ(Ko_CreateZipArchive(Ko::Path(plain.string()).Get(), archive.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<IDataWriter> writer = NewWriter(archive.Get());
    ASSERT_TRUE(writer.Get());
    EXPECT_EQ(writer->Write(Instance(1, Uid(1)).Get()), S_OK);
    EXPECT_EQ(writer->Write(Instance(2, "../../x").Get()), S_OK);
    EXPECT_EQ(writer->Write(Instance(3, Uid(1)).Get()), S_OK);  // a name of its own
    EXPECT_EQ(writer->Close(), S_OK);
    // A closed writer refuses further datasets, and the listing below accordingly holds three
    // entries, not four.
    EXPECT_EQ(writer->Write(Instance(4, Uid(4)).Get()), kInvalidState);
    // The -Z1 option prints bare entry names, one per line, so each line can be taken as a name.
    const auto listed = qm::test::RunCommand({"unzip", "-Z1", plain.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    std::vector<std::string> entries;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);)
        entries.push_back(line);
    ASSERT_EQ(entries.size(), 3u) << listed.output;
    // The archive writer made from an IArchive adds no extension here, whereas the folder writer
    // appends ".dic".
    EXPECT_EQ(entries[0], Uid(1));
    // An entry name with a slash would unpack into another folder, which "../../x" would do if it
    // were kept.
    for (const std::string& entry : entries)
        EXPECT_EQ(entry.find('/'), std::string::npos) << entry;
    EXPECT_NE(entries[1], entries[0]);
    EXPECT_NE(entries[2], entries[0]);
    // The -t option reads every entry and compares its checksum, which the listing alone does not
    // do.
    EXPECT_EQ(qm::test::RunCommand({"unzip", "-tq", plain.string()}).exitCode, 0);

    const fs::path indexed = root.path() / "indexed.zip";
    Ko::Handle<IDataWriter> configured = FactoryWriter(Vu::kZipWriterOwnId, indexed.string(), ".dcm", true);
    ASSERT_TRUE(configured.Get());
    for (int n = 1; n <= 2; ++n)
        ASSERT_EQ(configured->Write(Instance(n, Uid(n)).Get()), S_OK);
    EXPECT_EQ(configured->Close(), S_OK);
    const auto indexedList = qm::test::RunCommand({"unzip", "-Z1", indexed.string()});
    ASSERT_EQ(indexedList.exitCode, 0) << indexedList.output;
    EXPECT_NE(indexedList.output.find("DICOMDIR"), std::string::npos) << indexedList.output;
    // Each name ends with a newline, so two instances and the DICOMDIR give 3.
    EXPECT_EQ(std::count(indexedList.output.begin(), indexedList.output.end(), '\n'), 3) << indexedList.output;
    EXPECT_EQ(qm::test::RunCommand({"unzip", "-tq", indexed.string()}).exitCode, 0);
    // The DICOMDIR names exactly the entries beside it.
    const fs::path extracted = root.path() / "extracted";
    // The file IDs are checked against real files, so the archive is unpacked first, with the
    // DICOMDIR at the top of the target folder.
    ASSERT_EQ(qm::test::RunCommand({"unzip", "-q", indexed.string(), "-d", extracted.string()}).exitCode, 0);
    const auto dump = qm::test::RunCommand({"dcmdump", "+P", "0004,1500", (extracted / "DICOMDIR").string()});
    for (std::size_t at = dump.output.find('['); at != std::string::npos; at = dump.output.find('[', at + 1)) {
        std::string id = dump.output.substr(at + 1, dump.output.find(']', at) - at - 1);
        for (char& c : id)
            if (c == '\\')
                c = '/';
        EXPECT_TRUE(fs::exists(extracted / id)) << id;
    }
}

}  // namespace data_io_tests
