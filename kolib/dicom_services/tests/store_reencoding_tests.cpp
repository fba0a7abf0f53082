// The store service sends every dataset in the syntax the peer accepted:
// fifty files of mixed classes, sample layouts and codings reach storescp as
// DCMTK itself would decode them, and a definition proposing JPEG-LS lossless
// alone gets every image there as JPEG-LS that decodes to the source pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "service_test_support.h"
#include "testsupport/isolated_folders.h"

namespace store_reencoding_tests {

namespace fs = std::filesystem;
using namespace service_test;

// The order matters: MakeSource casts n % 5 straight to this enum, so the first five values must
// stay the image codings. Document comes last because it is assigned by name alone.
enum class Coding { Explicit, Implicit, Rle, JpegLossless, JpegLs, Document };

// MakeSource fills this by position in its return statements, so a reordered member would silently
// change meaning. The uid is the key by which a test later finds the arrived file, since the peer
// chooses the file names.
struct Source {
    fs::path file;       // what the store service reads
    fs::path reference;  // DCMTK's native decoding of it (the file itself when native)
    Coding coding;
    bool image;
    std::string uid;
};

// The dump lines of an arrived image without the mark that a reversible
// re-encoding adds, Lossy Image Compression "00"; `marked` says whether it
// was there.
std::vector<std::string> WithoutReversibleMark(std::vector<std::string> lines, bool& marked)
{
    // rfind with position 0 is a starts-with test. One line at most is removed, so a second mark
    // would stay in the list and show up as a difference from the reference.
    const auto mark = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.rfind("(0028,2110) CS [00]", 0) == 0; });
    marked = mark != lines.end();
    if (marked)
        lines.erase(mark);
    return lines;
}

// Joins values with the backslash that separates multiple values in a dump: Hex({10, 255}, 2)
// gives "0a\ff". An empty list gives an empty string.
std::string Hex(const std::vector<std::uint32_t>& values, int width)
{
    std::ostringstream out;
    out << std::hex;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out << '\\';
        // The stream resets its width after each output, so it has to be set again for every
        // value; without it 10 would print as "a" instead of "0a".
        out.width(width);
        out.fill('0');
        out << values[i];
    }
    return out.str();
}

// Source n of the mixed set: every tenth a PDF document, the others images of
// five classes in grey 8 and 12 bits (some signed), RGB and two frames, in
// five codings.
Source MakeSource(const fs::path& folder, int n)
{
    const std::string uid = "1.2.826.0.1.3680043.10.1234.88." + std::to_string(n);
    // Even sources carry a Latin-1 name with one byte per accented letter, odd ones a UTF-8 name
    // with two. The character set written to the dump must match these bytes, or the name would be
    // read wrongly.
    const bool latin = n % 2 == 0;
    std::string dump = std::string("(0008,0005) CS [") + (latin ? "ISO_IR 100" : "ISO_IR 192") + "]\n";
    const std::string patient = latin ? "M\xE9ller^J" : "M\xC3\xBCller^\xC3\x89";
    // The elements from the SOP Instance UID on that documents and images share. Both branches
    // write the character set and SOP Class UID before it, which keeps these tags in ascending
    // order.
    const std::string common = "(0008,0018) UI [" + uid + "]\n(0010,0010) PN [" + patient + "]\n(0010,0020) LO [P" +
                               std::to_string(n) + "]\n(0020,000d) UI [1.2.826.0.1.3680043.10.1234.88]\n"
                               "(0020,000e) UI [1.2.826.0.1.3680043.10.1234.88.0]\n(0020,0013) IS [" +
                               std::to_string(n) + "]\n";
    const std::string name = "s" + std::to_string(n);
    // Takes n = 9, 19, 29, 39 and 49. The fifteen fixed bytes plus one byte holding n make
    // sixteen, so the OB value has even length and differs from document to document.
    if (n % 10 == 9) {
        dump += "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.104.1]\n" + common +
                "(0028,0301) CS [NO]\n(0042,0012) LO [application/pdf]\n"
                "(0042,0011) OB 25\\50\\44\\46\\2d\\31\\2e\\34\\0a\\25\\25\\45\\4f\\46\\0a\\" +
                Hex({static_cast<std::uint32_t>(n)}, 2) + "\n";
        const fs::path file = DumpToFile(folder, name, dump);
        return {file, file, Coding::Document, false, uid};
    }
    // Documents have already taken the sources ending in 9, so JPEG-LS keeps n = 4, 14, 24, 34 and
    // 44, while the other four codings get ten sources each.
    const Coding coding = static_cast<Coding>(n % 5);
    static const char* const classes[] = {"1.2.840.10008.5.1.4.1.1.7", "1.2.840.10008.5.1.4.1.1.2",
                                          "1.2.840.10008.5.1.4.1.1.4", "1.2.840.10008.5.1.4.1.1.1",
                                          "1.2.840.10008.5.1.4.1.1.1.1"};
    // The class changes after five sources while the coding changes with each one, so the two vary
    // independently: n = 4 is JPEG-LS with kind 0, n = 14 is JPEG-LS with kind 2.
    const int kind = (n / 5) % 5;
    // Gives n = 3, 10, 17, 24, 31, 38 and 45, which between them cover all five image codings.
    const bool colour = n % 7 == 3;
    const bool grey8 = !colour && kind == 0;
    // Of the candidates 5, 13, 21, 29, 37 and 45, these conditions leave n = 5 (explicit) and n =
    // 37 (RLE): 13 and 21 have other codings, 29 is a document and 45 is colour.
    const bool isSigned = !colour && !grey8 && n % 8 == 5 && (coding == Coding::Explicit || coding == Coding::Rle);
    const int frames = n % 4 == 2 ? 2 : 1;
    // Small and often odd sizes, 7 to 11 by 5 to 7, exercise row ends and padding. The width
    // follows n % 5 just as the coding does, so explicit images are 7 wide and JPEG-LS ones 11.
    const int width = 7 + n % 5;
    const int height = 5 + n % 3;
    const int samples = colour ? 3 : 1;
    const int bits = colour || grey8 ? 8 : 16;
    // Images with 16 bits allocated use 12 of them, so the high bit written below is 11; with 8
    // bits all are used and the high bit is 7.
    const int stored = bits == 8 ? 8 : 12;
    dump += std::string("(0008,0016) UI [") + (colour ? classes[0] : classes[kind]) + "]\n" + common;
    dump += "(0028,0002) US " + std::to_string(samples) + "\n(0028,0004) CS [" + (colour ? "RGB" : "MONOCHROME2") + "]\n";
    // Planar configuration belongs in a dataset with more than one sample per pixel, so grey
    // images leave it out. Zero means the samples are interleaved, R G B by pixel.
    if (colour)
        dump += "(0028,0006) US 0\n";
    if (frames > 1)
        dump += "(0028,0008) IS [" + std::to_string(frames) + "]\n";
    dump += "(0028,0010) US " + std::to_string(height) + "\n(0028,0011) US " + std::to_string(width) +
            "\n(0028,0100) US " + std::to_string(bits) + "\n(0028,0101) US " + std::to_string(stored) +
            "\n(0028,0102) US " + std::to_string(stored - 1) + "\n(0028,0103) US " + (isSigned ? "1" : "0") + "\n";
    // Seeding with n makes the pixels the same in every run, so a failure in one source can be
    // reproduced.
    std::mt19937 random(static_cast<unsigned>(n));
    const std::size_t count = static_cast<std::size_t>(width) * height * samples * frames;
    std::vector<std::uint32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Smooth ramps with noise, as images are, so that every codec has work.
        const std::uint32_t ramp = static_cast<std::uint32_t>((i * 37) % (1u << stored));
        // The mask wraps a sum that passes the stored range: with 12 bits, ramp 4090 plus noise 10
        // is 4100, which becomes 4. Without it a value could spill into the unused high bits.
        std::uint32_t v = (ramp + random() % 16) & ((1u << stored) - 1);
        // Bit 11 is the sign bit of a 12-bit value: 0x900 becomes 0xF900, which is -1792 in 16
        // bits. Unset, the value is positive and stays as it is.
        if (isSigned && (v & (1u << (stored - 1))))
            v |= 0xF000;  // sign-extended as a 16-bit two's complement value
        values[i] = v;
    }
    // Source 0 has 7 x 5 = 35 samples of one byte and so gets a 36th. The padding comes after the
    // last frame, not after each one.
    if (bits == 8 && count % 2)
        values.push_back(0);  // OB values have even length
    dump += (bits == 8 ? "(7fe0,0010) OB " + Hex(values, 2) : "(7fe0,0010) OW " + Hex(values, 4)) + "\n";
    // The suffix n keeps this native file apart from the compressed one made from it, which takes
    // the plain name. Implicit sources differ from explicit ones in this option alone.
    const fs::path native = DumpToFile(folder, name + "n", dump, coding == Coding::Implicit ? "+ti" : "+te");
    if (coding == Coding::Explicit || coding == Coding::Implicit)
        return {native, native, coding, true, uid};
    const fs::path file = folder / (name + ".dcm");
    std::vector<std::string> compress;
    std::vector<std::string> decompress;
    if (coding == Coding::Rle) {
        compress = {"dcmcrle", native.string(), file.string()};
        decompress = {"dcmdrle"};
    } else if (coding == Coding::JpegLossless) {
        // The option +un keeps the SOP Instance UID through the compression. A new one would break
        // the match between the source and the file that arrives.
        compress = {"dcmcjpeg", "+e1", "+un", native.string(), file.string()};
        decompress = {"dcmdjpeg"};
    } else {
        compress = {"dcmcjpls", "+el", "+un", native.string(), file.string()};
        decompress = {"dcmdjpls"};
    }
    const auto made = qm::test::RunCommand(compress);
    // This function returns a value, so gtest's ASSERT macros cannot be used here. A failed tool
    // is recorded with its output and the source is returned all the same.
    EXPECT_EQ(made.exitCode, 0) << made.output;
    // The native file was needed just as input for the codec tool; once it is gone the folder
    // holds one file per source.
    fs::remove(native);
    // The reference lies outside the folder the store service reads.
    const fs::path reference = folder.parent_path() / (folder.filename().string() + "-ref") / (name + ".dcm");
    fs::create_directories(reference.parent_path());
    decompress.push_back(file.string());
    decompress.push_back(reference.string());
    const auto decoded = qm::test::RunCommand(decompress);
    EXPECT_EQ(decoded.exitCode, 0) << decoded.output;
    return {file, reference, coding, true, uid};
}

// The files of a folder by their SOP Instance UID, read by one dcmdump run.
std::map<std::string, fs::path> StoredByUid(const fs::path& folder)
{
    // The result relies on shown[i] describing files[i]. A file without a UID is left out and a
    // repeated UID overwrites the earlier entry, so comparing the map's size with the number of
    // sent files reveals lost and duplicate instances alike.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    const std::vector<std::string> shown = DcmdumpEach(files, {"+P", "0008,0018"});
    std::map<std::string, fs::path> found;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (shown[i].find('[') != std::string::npos)
            found[ShownValue(shown[i])] = files[i];
    return found;
}

// Each file's transfer syntax UID, by one dcmdump run.
std::vector<std::string> TransferSyntaxesOf(const std::vector<fs::path>& files)
{
    // The option -Un makes dcmdump print the UID's number rather than its name, so the tests can
    // compare with the dotted form. The results keep the order of the files.
    std::vector<std::string> syntaxes;
    for (const std::string& shown : DcmdumpEach(files, {"+P", "0002,0010", "-Un"}))
        syntaxes.push_back(ShownValue(shown));
    return syntaxes;
}

// Counts the outcomes and collects each error as "code/detail " for the failure messages. A
// missing error or detail is written as 0, so the handler never dereferences a null pointer.
class Events final : public Ko::Object<Events, Ko::Dicom::Services::IStoreEvents> {
public:
    void OnStored(Ko::Dicom::Services::IStore*, Ko::Dicom::IDataset*, Ko::Dicom::IDataset*) override { ++stored; }
    void OnStoreError(Ko::Dicom::Services::IStore*, Ko::Dicom::IDataset*, Ko::IError* error) override
    {
        ++failed;
        Ko::Handle<Ko::IError> detail;
        if (error)
            error->GetDetail(detail.ReleaseAndGetAddressOf());
        errors += std::to_string(error ? error->GetCode() : 0) + "/" +
                  std::to_string(detail.Get() ? detail->GetCode() : 0) + " ";
    }
    int stored = 0;
    int failed = 0;
    std::string errors;
};

class StoreReencoding : public ::testing::Test {
protected:
    // The fifty sources are made once for both tests.
    static void SetUpTestSuite()
    {
        // Without these tools nothing is made and both pointers stay null. SetUp names the missing
        // tools, so this function reports nothing itself.
        if (!qm::test::HavePeer("dump2dcm") || !qm::test::HavePeer("dcmcjpls") || !qm::test::HavePeer("dcmcjpeg") ||
            !qm::test::HavePeer("dcmcrle"))
            return;
        s_folder = new qm::test::TempFolder("qm-reencode");
        s_sources = new std::vector<Source>();
        fs::create_directories(s_folder->path() / "in");
        for (int n = 0; n < 50; ++n)
            s_sources->push_back(MakeSource(s_folder->path() / "in", n));
    }
    static void TearDownTestSuite()
    {
        delete s_sources;
        delete s_folder;
        s_sources = nullptr;
        s_folder = nullptr;
    }
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("dump2dcm") &&
                            qm::test::HavePeer("dcmcjpls") && qm::test::HavePeer("dcmdjpls") &&
                            qm::test::HavePeer("dcmcjpeg") && qm::test::HavePeer("dcmcrle"),
                        "DCMTK's storescp, dump2dcm and codec tools");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the sources without checking again.
        ASSERT_TRUE(s_sources);
        sources = *s_sources;
    }

    // Runs a store job over the reader's files; the job's result.
    HRESULT StoreAll(IUnknown* over, Events& events, const std::vector<Source>& which)
    {
        // The reader starts without a folder and is filled through its IDataWriter interface, so
        // the job sends exactly these datasets in this order. The caller passes an association or
        // a server definition as `over`.
        Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
        EXPECT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Dicom::Services::IDataWriter> fill = assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get());
        for (const Source& s : which) {
            Ko::Handle<Ko::Dicom::IDataset> dataset;
            EXPECT_EQ(Ko_ReadDicomFile(Ko::Path(s.file.string()).Get(), dataset.ReleaseAndGetAddressOf()), S_OK) << s.file;
            fill->Write(dataset.Get());
            // Kept in the order of `which`, so that m_sent[i] is the dataset read from source i
            // and can be compared with its file after the run.
            m_sent.push_back(dataset);
        }
        Ko::Handle<Ko::Dicom::Services::IService> store = NewService(over, Ko::Dicom::Services::IStore::IID);
        EXPECT_TRUE(store.Get());
        if (!store.Get())
            return E_FAIL;
        // Must come before Run, or the stores would go unreported. The caller's handle keeps the
        // events object alive for the whole job.
        assoc_test::As<Ko::IEventSource>(store.Get())->Advise(static_cast<Ko::Dicom::Services::IStoreEvents*>(&events));
        store->SetReader(reader.Get());
        const HRESULT result = store->Run();
        EXPECT_EQ(store->GetState(), Ko::JobCompleted);
        return result;
    }

    static inline qm::test::TempFolder* s_folder = nullptr;
    static inline std::vector<Source>* s_sources = nullptr;
    qm::test::TempFolder m_stored{"qm-reencode-out"};
    std::vector<Source> sources;
    std::vector<Ko::Handle<Ko::Dicom::IDataset>> m_sent;
};

TEST_F(StoreReencoding, FiftyMixedFilesArriveAsDcmtkDecodesThem)
{
    // Each kind of source is in the set at least twice.
    std::map<Coding, int> kinds;
    for (const Source& s : sources)
        ++kinds[s.coding];
    for (Coding c : {Coding::Explicit, Coding::Implicit, Coding::Rle, Coding::JpegLossless, Coding::JpegLs,
                     Coding::Document})
        EXPECT_GE(kinds[c], 2);

    int port = 0;
    auto storescp = assoc_test::StartStorescp(port, {"-od", m_stored.path().string()});
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = assoc_test::NewAssociation(port);
    SetTitles(association.Get(), "SCP");
    Ko::Handle<Events> events = Adopted(new Events());
    EXPECT_EQ(StoreAll(association.Get(), *events.Get(), sources), S_OK);
    EXPECT_EQ(events->stored, 50) << events->errors;
    EXPECT_EQ(events->failed, 0);

    const std::map<std::string, fs::path> stored = StoredByUid(m_stored.path());
    // Fatal, because the lists built below are indexed in step with the sources; a missing file
    // would shift or overrun them.
    ASSERT_EQ(stored.size(), sources.size()) << storescp->Output();
    std::vector<fs::path> arrived;
    std::vector<fs::path> references;
    for (const Source& s : sources) {
        const auto found = stored.find(s.uid);
        ASSERT_NE(found, stored.end()) << s.file;
        arrived.push_back(found->second);
        references.push_back(s.reference);
    }
    const std::vector<std::string> syntaxes = TransferSyntaxesOf(arrived);
    const std::vector<std::vector<std::string>> arrivedLines = DumpLinesEach(arrived);
    const std::vector<std::vector<std::string>> referenceLines = DumpLinesEach(references);
    std::vector<fs::path> arrivedImages;
    std::vector<fs::path> referenceImages;
    // Documents have no pixels to extract, so the two image lists are shorter than the list of
    // sources. The comparison below therefore runs a second index, `image`, which moves on for
    // images alone.
    for (std::size_t n = 0; n < sources.size(); ++n) {
        if (sources[n].image) {
            arrivedImages.push_back(arrived[n]);
            referenceImages.push_back(references[n]);
        }
    }
    // The pixel folders lie inside the folder storescp wrote to, so this has to follow
    // StoredByUid, which would otherwise list them as arrived files.
    const auto arrivedPixels = DcmtkPixelsEach(arrivedImages, m_stored.path() / "px");
    const auto referencePixels = DcmtkPixelsEach(referenceImages, m_stored.path() / "px-ref");
    for (std::size_t n = 0, image = 0; n < sources.size(); ++n) {
        const Source& s = sources[n];
        // storescp accepts only native syntaxes: every image came decoded.
        EXPECT_EQ(syntaxes[n], "1.2.840.10008.1.2.1") << n;
        // Decoded from its compression, an image says it was never coded lossily.
        bool marked = false;
        EXPECT_EQ(WithoutReversibleMark(arrivedLines[n], marked), referenceLines[n]) << s.file;
        EXPECT_EQ(marked, s.image && s.coding != Coding::Explicit && s.coding != Coding::Implicit) << s.file;
        if (s.image) {
            EXPECT_EQ(arrivedPixels[image], referencePixels[image]) << s.file;
            ++image;
        }
    }
    // The datasets the job read keep their own coding and pixel data: the
    // re-encoding worked on the message's copy.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Ko::Handle<Ko::Dicom::IDataset> again;
        ASSERT_EQ(Ko_ReadDicomFile(Ko::Path(sources[i].file.string()).Get(), again.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Vu::Dicom::Dataset> a;
        Ko::Handle<Vu::Dicom::Dataset> b;
        ASSERT_EQ(Vu::Dicom::Dataset::From(again.Get(), a), S_OK);
        ASSERT_EQ(Vu::Dicom::Dataset::From(m_sent[i].Get(), b), S_OK);
        EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*a.Get(), *b.Get())) << sources[i].file;
    }
}

TEST_F(StoreReencoding, AJpegLsOnlyPeerGetsJpegLsThatDecodesToTheSource)
{
    const fs::path config = m_stored.path() / "jpegls.cfg";
    std::vector<std::string> classes;
    std::vector<Source> images;
    std::vector<fs::path> imageFiles;
    for (const Source& s : sources) {
        if (!s.image)
            continue;
        images.push_back(s);
        imageFiles.push_back(s.file);
    }
    // Collects the distinct classes in order of first appearance. The same list goes into
    // storescp's profile and into the server definition, so both sides name the same contexts.
    for (const std::string& shown : DcmdumpEach(imageFiles, {"+P", "0008,0016", "-Un"})) {
        const std::string uid = ShownValue(shown);
        if (std::find(classes.begin(), classes.end(), uid) == classes.end())
            classes.push_back(uid);
    }
    {
        // The enclosing block closes the stream, and so flushes the file, before storescp is
        // started and reads it.
        std::ofstream out(config);
        out << "[[TransferSyntaxes]]\n[JpegLsOnly]\nTransferSyntax1 = JPEGLSLossless\n\n"
               "[[PresentationContexts]]\n[JpegLsContexts]\n";
        // The keys count from 1 and each class is bound to the one syntax list: the first line is
        // "PresentationContext1 = 1.2.840.10008.5.1.4.1.1.7\JpegLsOnly", as source 0 is of that
        // class.
        for (std::size_t i = 0; i < classes.size(); ++i)
            out << "PresentationContext" << i + 1 << " = " << classes[i] << "\\JpegLsOnly\n";
        out << "\n[[Profiles]]\n[OnlyJpegLs]\nPresentationContexts = JpegLsContexts\n";
    }
    // A folder of its own keeps the configuration file and the decoded copies out of the listing
    // that StoredByUid makes.
    const fs::path received = m_stored.path() / "received";
    fs::create_directories(received);
    int port = 0;
    auto storescp = assoc_test::StartStorescp(port, {"-xf", config.string(), "OnlyJpegLs", "-od", received.string()});
    ASSERT_TRUE(storescp);
    Ko::Handle<Ko::Dicom::Services::IServer> server = LocalServer(port, "Store", classes, {"1.2.840.10008.1.2.4.80"});
    Ko::Handle<Events> events = Adopted(new Events());
    EXPECT_EQ(StoreAll(server.Get(), *events.Get(), images), S_OK);
    EXPECT_EQ(events->stored, static_cast<int>(images.size())) << events->errors << storescp->Output();

    const std::map<std::string, fs::path> stored = StoredByUid(received);
    ASSERT_EQ(stored.size(), images.size()) << storescp->Output();
    const fs::path decoded = m_stored.path() / "decoded";
    fs::create_directories(decoded);
    std::vector<fs::path> arrived;
    std::vector<fs::path> plains;
    std::vector<fs::path> references;
    for (const Source& s : images) {
        const auto found = stored.find(s.uid);
        ASSERT_NE(found, stored.end()) << s.file;
        arrived.push_back(found->second);
        plains.push_back(decoded / (s.uid + ".dcm"));
        references.push_back(s.reference);
    }
    const std::vector<std::string> syntaxes = TransferSyntaxesOf(arrived);
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(syntaxes[i], "1.2.840.10008.1.2.4.80") << images[i].file;
        const auto run = qm::test::RunCommand({"dcmdjpls", arrived[i].string(), plains[i].string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    const auto plainPixels = DcmtkPixelsEach(plains, decoded / "px");
    const auto referencePixels = DcmtkPixelsEach(references, decoded / "px-ref");
    const std::vector<std::vector<std::string>> plainLines = DumpLinesEach(plains);
    const std::vector<std::vector<std::string>> referenceLines = DumpLinesEach(references);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Source& s = images[i];
        EXPECT_EQ(plainPixels[i], referencePixels[i]) << s.file;
        bool marked = false;
        EXPECT_EQ(WithoutReversibleMark(plainLines[i], marked), referenceLines[i]) << s.file;
        // Sources that were JPEG-LS already need no re-encoding and arrive without the mark.
        // Native ones gain it here, unlike in the test above, because they are now compressed on
        // the way.
        EXPECT_EQ(marked, s.coding != Coding::JpegLs) << s.file;
    }
}

// Pixel data that cannot be decoded cannot be re-encoded: that dataset is
// reported and the next one still goes.
TEST_F(StoreReencoding, AnUndecodableImageIsReportedAndTheNextOneStillGoes)
{
    std::vector<Source> two;
    // The image to be broken comes first, so the second store shows that the job went on after the
    // failure.
    for (const Coding wanted : {Coding::JpegLs, Coding::Explicit}) {
        const auto found = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.coding == wanted; });
        ASSERT_NE(found, sources.end());
        two.push_back(*found);
    }
    int port = 0;
    auto storescp = assoc_test::StartStorescp(port, {"-od", m_stored.path().string()});
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = assoc_test::NewAssociation(port);
    SetTitles(association.Get(), "SCP");

    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    for (const Source& s : two) {
        Ko::Handle<Ko::Dicom::IDataset> dataset;
        ASSERT_EQ(Ko_ReadDicomFile(Ko::Path(s.file.string()).Get(), dataset.ReleaseAndGetAddressOf()), S_OK);
        // The damage is done to the dataset in memory; the file is shared with the other tests and
        // stays intact. Because it falls between reading and writing to the reader, StoreAll
        // cannot be used here.
        if (s.coding == Coding::JpegLs) {
            Ko::Handle<Ko::Dicom::IElement> pixels;
            ASSERT_EQ(dataset->Find(0x7FE00010, pixels.ReleaseAndGetAddressOf()), S_OK);
            const std::uint8_t broken[8] = {0xFF, 0xD8, 0xFF, 0xF7, 0, 2, 0, 0};
            ASSERT_EQ(pixels->SetFragment(0, broken, sizeof broken), S_OK);
        }
        assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())->Write(dataset.Get());
    }
    Ko::Handle<Ko::Dicom::Services::IService> store = NewService(association.Get(), Ko::Dicom::Services::IStore::IID);
    Ko::Handle<Events> events = Adopted(new Events());
    assoc_test::As<Ko::IEventSource>(store.Get())->Advise(static_cast<Ko::Dicom::Services::IStoreEvents*>(events.Get()));
    store->SetReader(reader.Get());
    // One dataset's failure reaches the caller through OnStoreError, not through the job: Run
    // still succeeds and the state is completed.
    EXPECT_EQ(store->Run(), S_OK);
    EXPECT_EQ(store->GetState(), Ko::JobCompleted);
    EXPECT_EQ(events->failed, 1);
    EXPECT_EQ(events->stored, 1);
    const std::map<std::string, fs::path> stored = StoredByUid(m_stored.path());
    ASSERT_EQ(stored.size(), 1u);
    // The count alone would not tell which one came through; the UID shows that it is the intact
    // second image.
    EXPECT_EQ(stored.begin()->first, two[1].uid);
}

}  // namespace store_reencoding_tests
