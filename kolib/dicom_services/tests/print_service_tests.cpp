// The print service against DCMTK's dcmprscp on 127.0.0.1, configured by the
// test: a grayscale film session of two film boxes with two image boxes each
// goes out in the order of the print management conversation, the UIDs the
// printer assigns come back into the caller's datasets, and the printer keeps
// stored print and hardcopy image objects with what was sent.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "kodicom/vr.h"
#include "service_test_support.h"
#include "testsupport/isolated_folders.h"

namespace print_service_tests {

namespace fs = std::filesystem;
using namespace service_test;
using Ko::Dicom::Services::IPrint;
using Vu::Dicom::Dataset;

using DatasetPtr = Ko::Handle<Dataset>;

void PutText(Dataset& d, std::uint32_t tag, std::uint16_t vr, const std::string& text)
{
    assoc_test::PutText(d, tag, vr, text);
}

// The items keep the order given, and the tests later find film boxes and image boxes by that
// index. An empty list would still add a sequence, one without items.
void PutItems(Dataset& d, std::uint32_t tag, const std::vector<DatasetPtr>& items)
{
    Ko::Handle<Vu::Dicom::Element> sequence = Vu::Dicom::Element::Create(tag, ko::dicom::vr::SQ);
    for (const DatasetPtr& item : items)
        sequence->Value().append_item(item);
    d.Put(sequence);
}

// An absent element, a value that is not text and an empty value all give an empty string, so "no
// UID was assigned" can be tested with empty(). Of several values the first is returned.
std::string TextIn(const Dataset& d, std::uint32_t tag)
{
    const Vu::Dicom::Element* element = d.FindElement(tag);
    if (!element || element->Value().type() != ko::dicom::value_type::text || element->Value().empty())
        return {};
    std::string text = element->Value().span<std::string>()[0];
    // DICOM pads text to an even length: the five characters of "1.2.3" are followed by a NUL in a
    // UID, and other text gets a space. Trimming lets the tests compare with the plain value.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Null stands for a missing element, one that is not a sequence, or an index past the last item.
// The pointer is borrowed from the dataset, so it must not outlive it.
const Dataset* Item(const Dataset& d, std::uint32_t tag, std::size_t index)
{
    const Vu::Dicom::Element* element = d.FindElement(tag);
    if (!element || element->Value().type() != ko::dicom::value_type::items || element->Value().count() <= index)
        return nullptr;
    return element->Value().span<ko::dicom::item_slot>()[index].Get();
}

// A grey 8-bit image of the basic grayscale image sequence: a ramp, so that
// the hardcopy's pixels show they are the ones sent.
DatasetPtr GreyImage(int seed)
{
    // The same seed gives the same bytes each time. The film session test relies on this when it
    // rebuilds the sent images to compare them with the printer's.
    DatasetPtr image = Dataset::Create();
    assoc_test::PutUs(*image.Get(), 0x00280002, 1);
    PutText(*image.Get(), 0x00280004, ko::dicom::vr::CS, "MONOCHROME2");
    assoc_test::PutUs(*image.Get(), 0x00280010, 32);
    assoc_test::PutUs(*image.Get(), 0x00280011, 32);
    // This element has two values, 1 and 1. PutText creates it with the first, and the append
    // below needs it to exist already.
    PutText(*image.Get(), 0x00280034, ko::dicom::vr::IS, "1");
    image->FindElement(0x00280034)->Value().append_text("1");
    assoc_test::PutUs(*image.Get(), 0x00280100, 8);
    assoc_test::PutUs(*image.Get(), 0x00280101, 8);
    assoc_test::PutUs(*image.Get(), 0x00280102, 7);
    assoc_test::PutUs(*image.Get(), 0x00280103, 0);
    std::vector<std::uint8_t> pixels(32 * 32);
    // The cast wraps at 256: with seed 0, pixel 36 is 252 and pixel 37 is 259, stored as 3. Each
    // seed shifts the ramp by 31, so seeds 0 to 3 start with 0, 31, 62 and 93 and give four
    // different images.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + seed * 31);
    Ko::Handle<Vu::Dicom::Element> data = Vu::Dicom::Element::Create(0x7FE00010, ko::dicom::vr::OB);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(data->SetFragment(0, pixels.data(), static_cast<UINT>(pixels.size())), S_OK);
    image->Put(data);
    return image;
}

// The position is the box's place on the film, counted from 1. The seed just picks the pixels.
DatasetPtr ImageBox(int position, int seed)
{
    DatasetPtr box = Dataset::Create();
    assoc_test::PutUs(*box.Get(), 0x20200010, static_cast<std::uint16_t>(position));
    PutText(*box.Get(), 0x20200020, ko::dicom::vr::CS, "NORMAL");
    PutItems(*box.Get(), 0x20200110, {GreyImage(seed)});
    return box;
}

// A film box of no image boxes.
DatasetPtr WithFormat()
{
    DatasetPtr film = Dataset::Create();
    // In an ST element a backslash is ordinary text, so this is one value, STANDARD\1,1, and not
    // two.
    PutText(*film.Get(), 0x20100010, ko::dicom::vr::ST, "STANDARD\\1,1");
    return film;
}

DatasetPtr FilmBox(int first, const char* orientation)
{
    DatasetPtr film = Dataset::Create();
    // The format has room for two images, which matches the two image boxes added below.
    PutText(*film.Get(), 0x20100010, ko::dicom::vr::ST, "STANDARD\\1,2");
    PutText(*film.Get(), 0x20100040, ko::dicom::vr::CS, orientation);
    PutText(*film.Get(), 0x20100050, ko::dicom::vr::CS, "8INX10IN");
    PutText(*film.Get(), 0x20100060, ko::dicom::vr::CS, "REPLICATE");
    // Uses the seeds first and first + 1, so the caller has to space its values two apart to keep
    // the images different.
    PutItems(*film.Get(), 0x20100510, {ImageBox(1, first), ImageBox(2, first + 1)});
    return film;
}

// One film box of two image boxes per orientation given.
DatasetPtr Session(const std::vector<const char*>& orientations)
{
    // The optional parts are left to the caller: tests that need special film boxes pass an empty
    // list and put in a sequence of their own.
    DatasetPtr session = Dataset::Create();
    PutText(*session.Get(), 0x20000010, ko::dicom::vr::IS, "1");
    PutText(*session.Get(), 0x20000020, ko::dicom::vr::CS, "MED");
    PutText(*session.Get(), 0x20000030, ko::dicom::vr::CS, "PAPER");
    PutText(*session.Get(), 0x20000040, ko::dicom::vr::CS, "MAGAZINE");
    PutText(*session.Get(), 0x20000050, ko::dicom::vr::LO, "KO SESSION");
    std::vector<DatasetPtr> boxes;
    // Film box 0 gets seeds 0 and 1, and film box 1 gets 2 and 3, so no image occurs twice in a
    // session of two film boxes.
    for (std::size_t f = 0; f < orientations.size(); ++f)
        boxes.push_back(FilmBox(static_cast<int>(f) * 2, orientations[f]));
    // With no orientations the sequence is left out altogether instead of being added empty.
    if (!boxes.empty())
        PutItems(*session.Get(), 0x20000500, boxes);
    return session;
}

// Gives each test its own temporary folder for the printer's configuration, database and spool.
// GoogleTest builds a new fixture object per test, so stored objects do not carry over. The
// printer handle is a local of the test body and is destroyed before the folder.
class PrintService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // dcmprscp plays the printer, and dcmdump reads back the objects it keeps.
        QM_REQUIRE_PEER(qm::test::HavePeer("dcmprscp") && qm::test::HavePeer("dcmdump"), "DCMTK's dcmprscp and dcmdump");
        // The configuration written by StartPrinter names both folders, so they are created before
        // a printer starts.
        fs::create_directories(m_folder.path() / "db");
        fs::create_directories(m_folder.path() / "spool");
    }

    // dcmprscp with a printer of the test's configuration, on a port picked now.
    // Landscape film boxes need the turned format (2,1) among the formats.
    std::unique_ptr<qm::test::PeerProcess> StartPrinter(int& port, const std::string& formats = "1,1\\1,2\\2,1\\2,2")
    {
        // The port is part of the configuration file, so the file is written inside the callback,
        // once the port is known, and before the command line that reads it is returned.
        return dicom_test::StartListener(
            [&](int p) {
                const fs::path config = m_folder.path() / "printer.cfg";
                // The stream is a temporary that closes at the end of this statement. The file is
                // therefore complete on disk before dcmprscp is started with it.
                std::ofstream(config) << "[[GENERAL]]\n[PRINT]\nDirectory = " << (m_folder.path() / "spool").string()
                                      << "\nDetailedLog = false\nBinaryLog = false\n"
                                         "[DATABASE]\nDirectory = "
                                      << (m_folder.path() / "db").string()
                                      << "\n[[COMMUNICATION]]\n[KOPRINTER]\nAetitle = KOPRINT\n"
                                         "Description = test printer\nHostname = localhost\nPort = "
                                      << p
                                      << "\nType = LOCALPRINTER\nDisplayFormat = " << formats
                                      << "\nFilmSizeID = 8INX10IN\\14INX17IN\nMagnificationType = REPLICATE\\NONE\n"
                                         "MediumType = PAPER\\CLEAR FILM\nFilmDestination = MAGAZINE\\PROCESSOR\n"
                                         "MaxDensity = 320\nMinDensity = 20\nMaxPDU = 32768\nImplicitOnly = false\n"
                                         "DisableNewVRs = false\nSupports12Bit = true\nSupportsPresentationLUT = false\n"
                                         "PresentationLUTinFilmSession = false\nPresentationLUTMatchRequired = false\n"
                                         "OmitSOPClassUIDFromCreateResponse = false\n";
                // The name after -p must match the [KOPRINTER] section above, and the Aetitle
                // there is the title PrintOver calls. The +d option makes the printer dump its
                // DIMSE messages, which Conversation reads.
                return std::vector<std::string>{"dcmprscp", "+d", "-c", config.string(), "-p", "KOPRINTER"};
            },
            port, m_folder.path().c_str());
    }

    // Returns a service that is set up but not yet connected. A test then either hands it a reader
    // and calls Run, or calls Connect and the single steps itself.
    Ko::Handle<Ko::Dicom::Services::IService> PrintOver(int port)
    {
        Ko::Dicom::Association association = assoc_test::NewAssociation(port);
        SetTitles(association.Get(), "KOPRINT");
        Ko::Handle<Ko::Dicom::Services::IService> print = NewService(association.Get(), IPrint::IID);
        // When no service could be created the empty handle is passed on as it is, for the test to
        // notice.
        if (print.Get()) {
            Ko::Handle<Ko::IPropertySet> options = assoc_test::As<Ko::IPropertySet>(print.Get());
            Ko::Variant seconds;
            // Bounds the wait for a DIMSE answer, so a silent printer makes the test fail instead
            // of hang.
            Ko_InitVariantFromUInt32(&seconds, 20);
            Ko::PropertySet(options.Get()).SetValue("DimseTimeout", seconds);
        }
        return print;
    }

    qm::test::TempFolder m_folder{"qm-print"};
};

// The DIMSE commands dcmprscp's dump shows, in order, as short names.
std::vector<std::string> Conversation(const std::string& log)
{
    // Group 1 is the whole name and group 2 its ending. From "N-CREATE RQ" the last three
    // characters are cut, which leaves "N-CREATE"; responses match too but are dropped, so each
    // exchange counts once.
    static const std::regex message("Message Type\\s*:\\s*([A-Z-]+ (RQ|RSP))");
    std::vector<std::string> seen;
    for (std::sregex_iterator i(log.begin(), log.end(), message), end; i != end; ++i)
        if ((*i)[2] == "RQ")
            seen.push_back((*i)[1].str().substr(0, (*i)[1].str().size() - 3));
    return seen;
}

// Checks one run from three sides: the UIDs written back into the session, the order of the
// requests in the printer's log, and the objects the printer stored.
TEST_F(PrintService, AFilmSessionGoesOutInOrderAndLeavesPrintAndHardcopyObjects)
{
    int port = 0;
    auto printer = StartPrinter(port);
    ASSERT_TRUE(printer);
    Ko::Handle<Ko::Dicom::Services::IService> print = PrintOver(port);
    ASSERT_TRUE(print.Get());
    DatasetPtr session = Session({"PORTRAIT", "LANDSCAPE"});
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    // The reader object also has a writer interface. The session is written in through that side,
    // and the service takes it out again through the reader.
    assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())->Write(static_cast<Ko::Dicom::IDataset*>(session.Get()));
    print->SetReader(reader.Get());
    EXPECT_EQ(print->Run(), S_OK) << printer->Output();
    EXPECT_EQ(print->GetState(), Ko::JobCompleted);

    // The printer's UIDs in the caller's datasets.
    EXPECT_EQ(TextIn(*session.Get(), 0x00080016), "1.2.840.10008.5.1.1.1");
    // The printer makes up the instance UIDs, so the test can just require that there is one. The
    // class UIDs are fixed and are compared exactly.
    EXPECT_FALSE(TextIn(*session.Get(), 0x00080018).empty());
    for (std::size_t f = 0; f < 2; ++f) {
        const Dataset* film = Item(*session.Get(), 0x20000500, f);
        ASSERT_TRUE(film);
        EXPECT_EQ(TextIn(*film, 0x00080016), "1.2.840.10008.5.1.1.2");
        EXPECT_FALSE(TextIn(*film, 0x00080018).empty());
        for (std::size_t b = 0; b < 2; ++b) {
            const Dataset* box = Item(*film, 0x20100510, b);
            ASSERT_TRUE(box);
            EXPECT_EQ(TextIn(*box, 0x00080016), "1.2.840.10008.5.1.1.4");
            EXPECT_FALSE(TextIn(*box, 0x00080018).empty());
        }
    }

    // The printer is another process whose output may lag behind Run. Waiting for the last
    // response ensures that the log holds the whole conversation.
    printer->Expect("N-DELETE RSP", std::chrono::seconds(10));
    const std::string log = printer->Output();
    // These nine requests and the final N-DELETE make ten. If eleven were seen, the additional one
    // has to be an N-GET between N-ACTION and N-DELETE; at another place the comparison below
    // fails.
    std::vector<std::string> expected = {"N-GET", "N-CREATE", "N-CREATE", "N-SET", "N-SET", "N-CREATE",
                                         "N-SET", "N-SET", "N-ACTION"};
    std::vector<std::string> seen = Conversation(log);
    // The print job's status is asked only when the printer named a job.
    if (seen.size() == 11)
        expected.push_back("N-GET");
    expected.push_back("N-DELETE");
    EXPECT_EQ(seen, expected) << log;

    // What the printer kept: stored print objects naming the session's and
    // film boxes' settings, and hardcopy images with the pixels sent. The
    // printer writes them as it goes; they are awaited a little.
    std::vector<std::string> storedPrints;
    std::vector<fs::path> hardcopies;
    // Stops as soon as two prints and four hardcopies are there. Otherwise it gives up after 100
    // rounds, which is nearly ten seconds of sleeping plus the time for the dumps.
    for (int attempt = 0; attempt < 100 && (storedPrints.size() < 2 || hardcopies.size() < 4); ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Each round scans the folder from the start, so the lists are emptied first or the files
        // of earlier rounds would be counted again.
        storedPrints.clear();
        hardcopies.clear();
        for (const auto& entry : fs::directory_iterator(m_folder.path() / "db")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".dcm")
                continue;
            // With -Un dcmdump prints UIDs as numbers in brackets. By default it shows known UIDs
            // by name, and the searches below would find nothing.
            const auto dumped = qm::test::RunCommand({"dcmdump", "-q", "-Un", entry.path().string()});
            // Objects are sorted by their SOP class. A file that does not show either class yet is
            // passed over and looked at again in the next round.
            if (dumped.output.find("(0008,0016) UI [1.2.840.10008.5.1.1.27]") != std::string::npos)
                storedPrints.push_back(dumped.output);
            else if (dumped.output.find("(0008,0016) UI [1.2.840.10008.5.1.1.29]") != std::string::npos)
                hardcopies.push_back(entry.path());
        }
    }
    ASSERT_EQ(storedPrints.size(), 2u) << log;
    std::set<std::string> orientations;
    for (const std::string& dump : storedPrints) {
        // The space after 1 and 2 ends the number, so a position such as 10 would not match.
        for (const char* expected : {"(2010,0010) ST [STANDARD\\1,2]", "(2010,0050) CS [8INX10IN]",
                                     "(2010,0060) CS [REPLICATE]", "(2020,0010) US 1 ", "(2020,0010) US 2 ",
                                     "(2020,0020) CS [NORMAL]", "(2100,0070) AE [KOTEST]", "(2100,0140) AE [KOPRINT]"})
            EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
        for (const char* orientation : {"PORTRAIT", "LANDSCAPE"})
            if (dump.find(std::string("(2010,0040) CS [") + orientation + "]") != std::string::npos)
                orientations.insert(orientation);
    }
    // One stored print per film box, each with its own settings.
    EXPECT_EQ(orientations, (std::set<std::string>{"LANDSCAPE", "PORTRAIT"}));
    ASSERT_EQ(hardcopies.size(), 4u) << log;
    // The directory gives the files in no particular order, so sets are compared. With exactly
    // four files and four different images sent, equal sets mean that each image was kept once.
    std::set<std::vector<std::uint8_t>> kept;
    for (const fs::path& file : hardcopies)
        kept.insert(DcmtkPixels(file, m_folder.path() / "px"));
    std::set<std::vector<std::uint8_t>> sent;
    for (int seed = 0; seed < 4; ++seed) {
        const DatasetPtr image = GreyImage(seed);
        const uint8_t* bytes = nullptr;
        UINT length = 0;
        // The fragment pointer belongs to the image, so the bytes are copied while the image is
        // still in scope.
        image->FindElement(0x7FE00010)->GetFragment(0, &bytes, &length);
        sent.insert(std::vector<std::uint8_t>(bytes, bytes + length));
    }
    EXPECT_EQ(kept, sent);
}

// A session without film boxes is created, printed and deleted.
TEST_F(PrintService, ASessionWithoutFilmBoxesIsCreatedPrintedAndDeleted)
{
    int port = 0;
    auto printer = StartPrinter(port);
    ASSERT_TRUE(printer);
    Ko::Handle<Ko::Dicom::Services::IService> print = PrintOver(port);
    // A second interface of the same service object. This test takes the steps one by one instead
    // of handing a reader to Run, so it can look at the result and the state in between.
    Ko::Handle<IPrint> direct = assoc_test::As<IPrint>(print.Get());
    ASSERT_EQ(print->Connect(), S_OK) << printer->Output();
    EXPECT_EQ(print->GetState(), Ko::JobRunning);
    DatasetPtr session = Session({});
    EXPECT_EQ(direct->CreateFilmSession(static_cast<Ko::Dicom::IDataset*>(session.Get())), S_OK);
    // dcmprscp refuses to print a session without film boxes; the session is
    // still deleted and the failed print shows in the job's state.
    const HRESULT printed = direct->PrintFilmSession();
    printer->Expect("N-DELETE RSP", std::chrono::seconds(10));
    const std::vector<std::string> seen = Conversation(printer->Output());
    // The test asks for no printer status itself, so the N-GET at the front comes from the
    // service.
    EXPECT_EQ(seen, (std::vector<std::string>{"N-GET", "N-CREATE", "N-ACTION", "N-DELETE"})) << printer->Output();
    // The refused print does not show in the return value, so a caller has to look at the job's
    // state as well.
    EXPECT_EQ(printed, S_OK);
    EXPECT_EQ(print->GetState(), Ko::JobFailed);
    // The job was started by hand with Connect and is ended by hand too, after the state has been
    // checked.
    print->Complete(printed);
}

// Without the turned format the printer refuses landscape film boxes: a
// refused box does not stop the next one, but when the last one was refused
// the session is neither printed nor deleted and the job failed.
TEST_F(PrintService, ARefusedFilmBoxIsPassedOverAndARefusedLastOneStopsThePrint)
{
    struct Case {
        std::vector<const char*> orientations;
        std::vector<std::string> conversation;
        HRESULT result;
    };
    // In the first case the refused landscape box gets no N-SET, so its N-CREATE is directly
    // followed by the one for the portrait box, and the session is printed and deleted. In the
    // second the portrait box gets both its N-SETs, then the refused N-CREATE is the last request.
    const Case cases[] = {
        {{"LANDSCAPE", "PORTRAIT"},
         {"N-GET", "N-CREATE", "N-CREATE", "N-CREATE", "N-SET", "N-SET", "N-ACTION", "N-DELETE"},
         S_OK},
        {{"PORTRAIT", "LANDSCAPE"}, {"N-GET", "N-CREATE", "N-CREATE", "N-SET", "N-SET", "N-CREATE"}, E_FAIL},
    };
    for (const Case& c : cases) {
        // Names the case in failure messages; the first orientation is enough to tell the two
        // apart.
        SCOPED_TRACE(c.orientations[0]);
        int port = 0;
        // Each case starts its own printer, so the log compared below holds one conversation. The
        // format list leaves out 2,1.
        auto printer = StartPrinter(port, "1,1\\1,2\\2,2");
        ASSERT_TRUE(printer);
        Ko::Handle<Ko::Dicom::Services::IService> print = PrintOver(port);
        DatasetPtr session = Session(c.orientations);
        Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
        ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
        assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())
            ->Write(static_cast<Ko::Dicom::IDataset*>(session.Get()));
        print->SetReader(reader.Get());
        EXPECT_EQ(print->Run(), c.result);
        // Either way a film box failed: the job did.
        EXPECT_EQ(print->GetState(), Ko::JobFailed);
        // Just the case that returns an error is checked for a recorded one. Its detail code is
        // the status the printer answered with, the same 0x0106 that is awaited in the log below.
        if (FAILED(c.result)) {
            const Recorded recorded = RecordedError();
            EXPECT_EQ(recorded.code, Ko::Dicom::Services::ServiceErrorStatus);
            EXPECT_EQ(recorded.detailCode, 0x0106);
        }
        // Waits for the last thing each case makes the printer write. No N-DELETE is sent when the
        // last box was refused, so there the refusal itself is awaited.
        printer->Expect(c.result == S_OK ? "N-DELETE RSP" : "0x0106: Invalid attribute value", std::chrono::seconds(10));
        EXPECT_EQ(Conversation(printer->Output()), c.conversation);
        // The refused box got no UID.
        const std::size_t refused = std::string(c.orientations[0]) == "LANDSCAPE" ? 0 : 1;
        const Dataset* film = Item(*session.Get(), 0x20000500, refused);
        ASSERT_TRUE(film);
        EXPECT_TRUE(TextIn(*film, 0x00080018).empty());
        // The accepted box must have its UID in both cases, also when the box before it was
        // refused.
        EXPECT_FALSE(TextIn(*Item(*session.Get(), 0x20000500, 1 - refused), 0x00080018).empty());
    }
}

// A printer that reports a status change before each response: every report
// is answered with success and the awaited response still counts.
TEST(PrintServiceEvents, ReportsBeforeEachResponseAreAnsweredAndPassedOver)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::PeerProcess peer(
        {"python3", std::string(QM_SOURCE_DIR) + "/kolib/dicom_services/tests/peers/malformed_peer.py", "events"});
    // The script chooses its port and prints it. The captured number is needed before the
    // association can be set up.
    const std::optional<std::string> listening = peer.Expect("listening (\\d+)");
    ASSERT_TRUE(listening) << peer.Output();
    Ko::Dicom::Association association = assoc_test::NewAssociation(std::stoi(*listening));
    SetTitles(association.Get(), "PRINTER");
    Ko::Handle<Ko::Dicom::Services::IService> print = NewService(association.Get(), IPrint::IID);
    DatasetPtr session = Session({});
    // The film box has no image boxes, so no N-SET is sent and the conversation stays at five
    // requests.
    PutItems(*session.Get(), 0x20000500, {WithFormat()});
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())->Write(static_cast<Ko::Dicom::IDataset*>(session.Get()));
    print->SetReader(reader.Get());
    EXPECT_EQ(print->Run(), S_OK) << peer.Output();
    EXPECT_EQ(print->GetState(), Ko::JobCompleted);
    // The script's last line is awaited before the log is read, so that the final exchange is in
    // it.
    ASSERT_TRUE(peer.Expect("ended")) << peer.Output();
    // Printer status, session, film box, print, delete: five requests, five
    // reports, each answered before the next request.
    const std::string log = peer.Output();
    // Matches three lines in a row: a request, the event sent before its response, and the answer
    // to that event. The \2 requires the answer to carry the event's own ID, so a report left
    // unanswered or answered under another ID drops its request from the list.
    const std::regex round("request 0x([0-9a-f]{4})\nevent (\\d+)\nanswer 0x8100 to \\2 status 0x0000\n");
    std::vector<std::string> requests;
    for (std::sregex_iterator i(log.begin(), log.end(), round), end; i != end; ++i)
        requests.push_back((*i)[1]);
    // These are the DICOM command codes in hexadecimal: N-GET, N-CREATE twice, N-ACTION and
    // N-DELETE. A second 0110 would mean that a print job was queried as well.
    EXPECT_EQ(requests, (std::vector<std::string>{"0110", "0140", "0140", "0130", "0150"})) << log;
}

// The printer names three image boxes where the caller gave two: only the
// two get UIDs and are set. An image box with both image sequences sends the
// grayscale one only; an annotation box sends its position and text.
TEST(PrintServiceBoxes, BoxesArePairedByIndexAndCarryTheirOwnAttributes)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::PeerProcess peer(
        {"python3", std::string(QM_SOURCE_DIR) + "/kolib/dicom_services/tests/peers/malformed_peer.py", "boxes"});
    const std::optional<std::string> listening = peer.Expect("listening (\\d+)");
    ASSERT_TRUE(listening) << peer.Output();
    Ko::Dicom::Association association = assoc_test::NewAssociation(std::stoi(*listening));
    SetTitles(association.Get(), "PRINTER");
    Ko::Handle<Ko::Dicom::Services::IService> print = NewService(association.Get(), IPrint::IID);

    // ImageBox has already put in the sequence 20200110. With 20200111 added the box carries both,
    // and the list of sent attributes below must not contain the second.
    DatasetPtr both = ImageBox(1, 0);
    PutItems(*both.Get(), 0x20200111, {GreyImage(1)});
    DatasetPtr film = WithFormat();
    PutItems(*film.Get(), 0x20100510, {both, ImageBox(2, 2)});
    DatasetPtr annotation = Dataset::Create();
    assoc_test::PutUs(*annotation.Get(), 0x20300010, 1);
    PutText(*annotation.Get(), 0x20300020, ko::dicom::vr::LO, "KO PRINT");
    PutItems(*film.Get(), 0x20100520, {annotation});
    DatasetPtr session = Session({});
    PutItems(*session.Get(), 0x20000500, {film});
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())->Write(static_cast<Ko::Dicom::IDataset*>(session.Get()));
    print->SetReader(reader.Get());
    EXPECT_EQ(print->Run(), S_OK) << peer.Output();
    EXPECT_EQ(print->GetState(), Ko::JobCompleted);
    ASSERT_TRUE(peer.Expect("ended")) << peer.Output();

    const Dataset* storedFilm = Item(*session.Get(), 0x20000500, 0);
    ASSERT_TRUE(storedFilm);
    // This peer hands out fixed UIDs, so they can be compared exactly, unlike those of dcmprscp.
    // The endings .1 and .2 show that the first box got the first UID and the second box the
    // second.
    EXPECT_EQ(TextIn(*storedFilm, 0x00080018), "1.2.3.2");
    EXPECT_EQ(TextIn(*Item(*storedFilm, 0x20100510, 0), 0x00080018), "1.2.3.2.1");
    EXPECT_EQ(TextIn(*Item(*storedFilm, 0x20100510, 1), 0x00080018), "1.2.3.2.2");
    EXPECT_EQ(TextIn(*Item(*storedFilm, 0x20100520, 0), 0x00080016), "1.2.840.10008.5.1.1.15");
    EXPECT_EQ(TextIn(*Item(*storedFilm, 0x20100520, 0), 0x00080018), "1.2.3.3.1");
    const std::string log = peer.Output();
    std::vector<std::string> sets;
    // Each line the script prints for an N-SET has the UID of the box and then the tags of the
    // attributes it received, in hexadecimal.
    static const std::regex set("set ([0-9.]+) ([0-9a-f ]*)\n");
    for (std::sregex_iterator i(log.begin(), log.end(), set), end; i != end; ++i)
        sets.push_back((*i)[1].str() + ": " + (*i)[2].str());
    // Comparing the whole list also rules out anything extra: an N-SET for the third image box, or
    // the UIDs written into the datasets being sent along as attributes.
    EXPECT_EQ(sets, (std::vector<std::string>{"1.2.3.2.1: 20200010 20200020 20200110",
                                              "1.2.3.2.2: 20200010 20200020 20200110",
                                              "1.2.3.3.1: 20300010 20300020"}))
        << log;
}

TEST_F(PrintService, APrinterWithoutTheGrayscaleMetaClassIsRefused)
{
    int port = 0;
    // storescp receives stored images and offers no print classes, so it can stand for a peer that
    // answers but accepts none of the contexts needed.
    auto storescp = assoc_test::StartStorescp(port);
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = assoc_test::NewAssociation(port);
    SetTitles(association.Get(), "SCP");
    Ko::Handle<Ko::Dicom::Services::IService> print = NewService(association.Get(), IPrint::IID);
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    // Nothing was written into this reader. The error code checked below is the one for the
    // association, which shows that the run failed there and not over the missing session.
    print->SetReader(reader.Get());
    EXPECT_TRUE(FAILED(print->Run()));
    EXPECT_EQ(print->GetState(), Ko::JobFailed);
    const Recorded recorded = RecordedError();
    EXPECT_EQ(recorded.code, Ko::Dicom::Services::ServiceErrorAssociation);
    // The five contexts were proposed, grayscale first.
    Ko::Dicom::AssociationData request = assoc_test::RequestOf(association.Get());
    // The count is asserted before the first context is fetched by index.
    ASSERT_EQ(request->GetPresentationContextCount(), 5u);
    Ko::Dicom::PresentationContext first;
    ASSERT_EQ(request->GetPresentationContext(0, first.ReleaseAndGetAddressOf()), S_OK);
    KoString* abstract = nullptr;
    ASSERT_EQ(first->GetAbstractSyntax(&abstract), S_OK);
    EXPECT_EQ(ko_net_test::TextOf(abstract), "1.2.840.10008.5.1.1.9");
    // The service can be asked for the event source interface but takes no subscribers.
    EXPECT_EQ(assoc_test::As<Ko::IEventSource>(print.Get())->Advise(print.Get()), E_NOTIMPL);
}

}  // namespace print_service_tests
