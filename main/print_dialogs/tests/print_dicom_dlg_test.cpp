// The DICOM print dialogs driven by clicks and typing offscreen, printing to
// DCMTK's dcmprscp on 127.0.0.1 at a run-time port, whose stored hardcopy
// images dcmdump reads back. QM_UI_DOC_DIR=docs writes
// docs/dicom-print-dialog.png.
#include "print_dialogs/print_dicom_image_dlg.h"
#include "print_dialogs/print_dicom_images_dlg.h"

#include <gtest/gtest.h>

#include "testsupport/caption_fit.h"

#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "dicom_client/print_server_definition_dlg.h"
#include "dicom_client/print_server_list.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "print_dialogs/edit_print_layout.h"
#include "print_dialogs/print_layout_dlg.h"
#include "printing/print_layout_list.h"
#include "testsupport/film_printer.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace print_dicom_dlg_test {
namespace {

namespace fs = std::filesystem;
using qm::test::Quote;

// Both helper scripts are run from the source tree through QM_SOURCE_DIR; only what they write
// goes into a test's temporary folder.
const std::string kImageWriter = std::string(QM_SOURCE_DIR) + "/main/print_dialogs/tests/data/layout_images.py";
const std::string kPilWriter = std::string(QM_SOURCE_DIR) + "/print_layout/model/tests/data/pil_files.py";

// Runs several passes because handling one batch of events can post another, for example a
// selection change that leads to a repaint. It handles only what is already pending and does not
// wait for another process.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The arrow keys move the combo's selection, as a user picks an entry.
void PickEntry(CWnd& combo, int index)
{
    // The cast gives nullptr when the wrapped widget is not a combo box. A failed ASSERT leaves
    // only this helper, so a caller that must stop as well wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(box, nullptr);
    combo.GetWidget()->setFocus();
    // The sign picks the key and the size the number of presses: from entry 0 to entry 1 is one
    // Down, from entry 2 to entry 0 is two Up.
    const int steps = index - box->currentIndex();
    for (int i = 0; i < std::abs(steps); ++i)
        qm::test::PressKey(combo.GetWidget(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    Pump();
    // Catches presses that the combo ignored or that skipped an entry, so a test never goes on
    // with a different entry from the one it asked for.
    ASSERT_EQ(box->currentIndex(), index);
}

// Selects and deletes the old text first, so that typing replaces it. Without that, a field
// holding "1" would end up with both digits after "2" is typed.
void Retype(CWnd& edit, const std::string& text)
{
    QWidget* widget = edit.GetWidget();
    widget->setFocus();
    qm::test::PressKey(widget, Qt::Key_A, {}, Qt::ControlModifier);
    qm::test::PressKey(widget, Qt::Key_Delete);
    qm::test::TypeText(widget, text);
}

// (0028,0010) and (0028,0011) of a dump.
std::pair<int, int> RowsAndColumns(const std::string& dump)
{
    // The result is rows first, then columns, the reverse of the width and height order that
    // WriteImages takes: an image written as {80, 60} reads back as {60, 80}. A dump lacking
    // either line gives {0, 0}, which fails the comparison in the test instead of throwing from
    // std::stoi.
    std::smatch rows, columns;
    // The parentheses of the tag are escaped and the only capture is the number, so "(0028,0010)
    // US 60" yields "60". regex_search takes the first match in the dump.
    const std::regex rowsLine(R"(\(0028,0010\) US (\d+))"), columnsLine(R"(\(0028,0011\) US (\d+))");
    if (!std::regex_search(dump, rows, rowsLine) || !std::regex_search(dump, columns, columnsLine))
        return {0, 0};
    return {std::stoi(rows[1]), std::stoi(columns[1])};
}

// The dialogs work on process-wide state: the printer list, the layout list, the configuration and
// the message box hook. SetUp puts each into a known state and TearDown undoes it, so that tests
// do not depend on the order in which they run.
class DicomPrintDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "python3-pydicom");
        setenv("QUILLMOSS_DATA_ROOT", folder.path().c_str(), 1);
        // The path lies in the test's own folder, which keeps these definitions apart from the
        // ones the user has. Clearing then makes each test start with an empty list.
        theDicomPrintServers().Load((folder.path() / "DICOMPrintServersV16.DAT").c_str());
        theDicomPrintServers().Clear();
        // The copy has to be taken before the change below, since TearDown writes it back as the
        // whole configuration.
        saved = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f; });
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_lastDicomPrinter = "";
            f.m_multipleImagePrintFormat = 0;
            f.m_printLayouts.RemoveAll();
            f.m_printAutoPopulateLayout = 1;
            // The layout test relies on this size: its 2:1 layout comes out 2500 wide and 1250
            // high.
            f.m_dicomPrintRenderSize = {2500, 2500};
        });
        // Stands in for the user at a message box: each request is kept as "caption: text" and the
        // current value of answer is returned. Because the lambda captures this, answer is read
        // when the box comes up, so a test can change it between prints.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return answer;
        });
    }
    void TearDown() override
    {
        // Goes first because the hook refers to this fixture, which is destroyed soon after.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        images.DeleteAll();
        ThePrintLayouts().RemoveAll();
        theDicomPrintServers().Clear();
        theDicomPrintServers().Load("");
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
    }

    // Images of Jane, each its own size.
    void WriteImages(const std::vector<std::pair<int, int>>& sizes)
    {
        // Builds the JSON list for the script by hand. For {{80, 60}, {50, 70}} it describes 0.dcm
        // with instance 1, width 80, height 60 and value 40, then 1.dcm with instance 2, width 50,
        // height 70 and value 90.
        std::string spec = "[";
        for (size_t i = 0; i < sizes.size(); ++i)
            spec += std::string(i ? "," : "") + "{\"file\": \"" + std::to_string(i) +
                    ".dcm\", \"patient\": \"Doe^Jane\", \"modality\": \"IO\", \"series\": 1, \"instance\": " +
                    std::to_string(i + 1) + ", \"width\": " + std::to_string(sizes[i].first) +
                    ", \"height\": " + std::to_string(sizes[i].second) + ", \"value\": " +
                    std::to_string(40 + 50 * i) + "}";
        spec += "]";
        // The JSON holds spaces and double quotes, so it is quoted to reach the script as a single
        // argument.
        const auto wrote = qm::test::Shell("/usr/bin/python3 " + Quote(kImageWriter) + " " +
                                           Quote(folder.path().string()) + " " + Quote(spec));
        ASSERT_EQ(wrote.status, 0) << wrote.output;
        // Files are added in the order they were described, so images.GetAt(0) is 0.dcm. A file
        // that cannot be added fails with the text of the last error.
        for (size_t i = 0; i < sizes.size(); ++i)
            ASSERT_NE(images.AddFromFile((folder.path() / (std::to_string(i) + ".dcm")).string().c_str()), nullptr)
                << OSPLastError.GetString();
    }
    static CKoDicomPrintServerEntry Printer(const char* name, int port, const char* calledAe)
    {
        // Copies is not set here: the tests count on the entry's default of 1. The entry is
        // returned by value, so a test can alter a setting before adding it to the list.
        CKoDicomPrintServerEntry printer;
        printer.m_name = name;
        printer.m_host = "127.0.0.1";
        printer.m_port = static_cast<uint32_t>(port);
        printer.m_serverAeTitle = calledAe;
        printer.m_clientAeTitle = "QMTEST";
        printer.m_enabled = TRUE;
        printer.m_serverType = CKoDicomServerEntry::Printer;
        // What the test printer's configuration supports.
        printer.m_medium = "PAPER";
        printer.m_destination = "MAGAZINE";
        printer.m_filmSize = "8INX10IN";
        printer.m_orientation = "PORTRAIT";
        printer.m_borderDensity = "";
        printer.m_emptyImageDensity = "";
        return printer;
    }
    // Has to run before Printer() is given printer->Port(), because the pointer is null until
    // then. The result says whether the printer came up, and callers assert it.
    bool StartPrinter()
    {
        printer = std::make_unique<qm::test::FilmPrinter>(folder.path() / "printer");
        return printer->Start();
    }

    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    // Declared before printer, so it is destroyed after it: the printer works in a subfolder of
    // this one.
    qm::test::TempFolder folder{"qm-dicom-print"};
    std::unique_ptr<qm::test::FilmPrinter> printer;
    // The whole configuration as it was before SetUp changed it.
    CProgramConfigurationFields saved;
    CKoDicomImageWrapperList images;
    // The message boxes in the order they came up, as the hook recorded them.
    std::vector<std::string> boxes;
    // Returned for every box, whatever buttons it has. A test that is asked a yes or no question
    // sets it before clicking Print.
    int answer = IDOK;
};

// Caption and text joined the way the hook joins them, so it can be compared with a whole entry of
// boxes.
const std::string kNoPrinter =
    "DICOM Print: No DICOM printer selected.  Please select a DICOM printer and then retry the operation.";

TEST_F(DicomPrintDialogs, WithoutPrintersTheListSaysSoAndSetupAndPrintWarn)
{
    ASSERT_NO_FATAL_FAILURE(WriteImages({{40, 30}}));
    CKoDicomImageWrapper* wrapper = images.GetAt(0);
    // The dialog for one image is handed a frame rather than a file, so the file is loaded first;
    // one frame is expected from it.
    ASSERT_EQ(wrapper->LoadImages(nullptr), 1u);
    CPrintDICOMImageDlg dialog;
    dialog.m_image = wrapper->GetFrameImage(0);
    dialog.m_record = wrapper;
    // The first lambda opens the dialog and checks what DoModal returns; the second drives the
    // dialog while it is open. Nothing clicked here ends this dialog, and the expected result is
    // IDCANCEL.
    qm::test::InDialog<CPrintDICOMImageDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); },
                                            [&](CPrintDICOMImageDlg& d) {
                                                Pump();
                                                // An empty printer list still shows one row, a
                                                // placeholder with no definition behind it, which is
                                                // why the selected printer is null below.
                                                ASSERT_EQ(d.m_printer.GetCount(), 1);
                                                CString first;
                                                d.m_printer.GetItemText(0, first);
                                                EXPECT_STREQ(first, "<No Printers Defined>");
                                                EXPECT_STREQ(d.m_printer.RecordOf(0)->secondText,
                                                             "There are currently no DICOM printers defined.");
                                                EXPECT_EQ(d.m_selectedPrinter, nullptr);
                                                // Each caption whole beside its picture.
                                                for (const std::string& cut : qm::test::CutCaptions(d.GetWidget()))
                                                    ADD_FAILURE() << cut;
                                                qm::test::ClickButton(d.m_setupPrinter);
                                                EXPECT_FALSE(d.HasEnded());
                                                qm::test::ClickButton(d.m_print);
                                            });
    // One box for each of the two clicks and nothing more, so neither button went on past the
    // warning.
    EXPECT_EQ(boxes, (std::vector<std::string>{kNoPrinter, kNoPrinter}));
}

TEST_F(DicomPrintDialogs, OneImageIsOneFilmWithTheSetupChangesOfThisDialogOnly)
{
    QM_REQUIRE_PEER(qm::test::FilmPrinter::Available(), "DCMTK's dcmprscp and dcmdump");
    ASSERT_TRUE(StartPrinter());
    // Listed ahead of the real printer with another port and AE title. Unless picking entry 1
    // really decides where the job goes, no film reaches the test printer.
    ASSERT_TRUE(theDicomPrintServers().AddIfNew(Printer("Unused", 1, "NOBODY"), FALSE));
    ASSERT_TRUE(theDicomPrintServers().AddIfNew(Printer("Film room", printer->Port(), "QMPRINT"), TRUE));
    ASSERT_NO_FATAL_FAILURE(WriteImages({{80, 60}}));
    CKoDicomImageWrapper* wrapper = images.GetAt(0);
    ASSERT_EQ(wrapper->LoadImages(nullptr), 1u);
    CPrintDICOMImageDlg dialog;
    dialog.m_image = wrapper->GetFrameImage(0);
    dialog.m_record = wrapper;
    qm::test::InDialog<CPrintDICOMImageDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintDICOMImageDlg& d) {
        Pump();
        ASSERT_EQ(d.m_printer.GetCount(), 2);
        EXPECT_STREQ(d.m_printer.RecordOf(1)->secondText,
                     "Image Scheme: Grayscale\nMedium: PAPER\nFormat: STANDARD\\1,1\nOrientation: PORTRAIT\nFilm Size: 8INX10IN");
        // The wrapper is needed because a failed ASSERT inside PickEntry would otherwise let this
        // lambda run on with the wrong printer.
        ASSERT_NO_FATAL_FAILURE(PickEntry(d.m_printer, 1));
        // The addresses are compared: before any set-up the dialog points at the list's own entry,
        // not at a copy.
        ASSERT_EQ(d.m_selectedPrinter, theDicomPrintServers().GetAt(1));
        CString shown;
        d.m_configuration.GetWindowText(shown);
        // Find returns -1 when the text is absent, so "not -1" means it is shown somewhere in the
        // configuration.
        EXPECT_NE(shown.Find("Film room Current Configuration: \n\n   Server AE: 'QMPRINT'\n      IP: 127.0.0.1"), -1)
            << shown.GetString();
        EXPECT_NE(shown.Find("   Copies: 1\n"), -1) << shown.GetString();
        // Set-up edits the dialog's copy, its identity locked.
        qm::test::InDialog<CPrintServerDefinitionDlg>([&] { qm::test::ClickButton(d.m_setupPrinter); },
                                                      [&](CPrintServerDefinitionDlg& setup) {
                                                          CString caption;
                                                          setup.GetWindowText(caption);
                                                          EXPECT_STREQ(caption, "Film room DICOM Printer");
                                                          EXPECT_FALSE(setup.General().m_name.IsWindowEnabled());
                                                          EXPECT_FALSE(setup.General().m_host.IsWindowEnabled());
                                                          // Only the number of copies changes, from 1 to 2.
                                                          // The same 2 is looked for in the dialog's text and
                                                          // then in the printer's log, under the tag
                                                          // (2000,0010).
                                                          Retype(setup.General().m_copies, "2");
                                                          qm::test::ClickButton(setup.OkButton());
                                                      });
        d.m_configuration.GetWindowText(shown);
        EXPECT_NE(shown.Find("   Copies: 2\n"), -1) << shown.GetString();
        // The list's entry keeps 1 copy while the dialog shows 2, so the edit has not leaked into
        // the shared definition.
        EXPECT_EQ(theDicomPrintServers().GetAt(1)->m_copies, 1u);
        // The picture has to be taken before Print is clicked, since a successful print ends the
        // dialog. An unset or empty variable writes nothing.
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&d, std::string(docs) + "/dicom-print-dialog.png"));
        }
        qm::test::ClickButton(d.m_print);
    });
    // A successful print says nothing.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The printer is a separate process that stores its films by itself, so the test waits for the
    // file instead of reading the folder at once.
    const std::vector<std::string> films = printer->WaitForHardcopies(1);
    ASSERT_EQ(films.size(), 1u) << printer->Output();
    // An image 80 wide and 60 high gives 60 rows and 80 columns: a single image keeps its own size
    // and is not scaled to the 2500 by 2500 render size.
    EXPECT_EQ(RowsAndColumns(films[0]), std::make_pair(60, 80));
    // The edited copy went to the printer.
    EXPECT_NE(printer->Output().find("(2000,0010) IS [2]"), std::string::npos) << printer->Output();
    // SetUp emptied this field, so the name can only have come from the print. The dialog opened
    // next selects its printer by it.
    EXPECT_STREQ(theConfiguration.m_lastDicomPrinter, "Film room");

    // Opened again: the remembered printer, as the list has it.
    CPrintDICOMImageDlg again;
    again.m_image = wrapper->GetFrameImage(0);
    again.m_record = wrapper;
    qm::test::InDialog<CPrintDICOMImageDlg>([&] { EXPECT_EQ(again.DoModal(), IDCANCEL); }, [&](CPrintDICOMImageDlg& d) {
        // Nothing was picked in this dialog, so entry 1 comes from the remembered name. Its text
        // is back to 1 copy because the earlier edit ended with the earlier dialog.
        EXPECT_EQ(d.m_printer.GetCurSel(), 1);
        CString shown;
        d.m_configuration.GetWindowText(shown);
        EXPECT_NE(shown.Find("   Copies: 1\n"), -1) << shown.GetString();
        qm::test::ClickButton(d.m_cancel);
    });
}

TEST_F(DicomPrintDialogs, EachCheckedImageIsAFilmOfItsOwnSize)
{
    QM_REQUIRE_PEER(qm::test::FilmPrinter::Available(), "DCMTK's dcmprscp and dcmdump");
    ASSERT_TRUE(StartPrinter());
    ASSERT_TRUE(theDicomPrintServers().AddIfNew(Printer("Film room", printer->Port(), "QMPRINT"), TRUE));
    // The two sizes differ, so the films can be told apart and a film printed twice would show.
    ASSERT_NO_FATAL_FAILURE(WriteImages({{80, 60}, {50, 70}}));
    CPrintDICOMImagesDlg dialog;
    // The dialog gets a pointer to the fixture's list, which outlives it.
    dialog.m_images = &images;
    qm::test::InDialog<CPrintDICOMImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintDICOMImagesDlg& d) {
        Pump();
        EXPECT_EQ(d.m_thumbnails.GetEntryCount(), 2);
        // Follows from the format 0 stored in SetUp. The layout controls mean nothing for separate
        // films, so they are disabled.
        EXPECT_EQ(d.m_format.GetCurSel(), CPrintDICOMImagesDlg::kEachSeparately);
        EXPECT_FALSE(d.m_layout.IsWindowEnabled());
        EXPECT_FALSE(d.m_autoPopulate.IsWindowEnabled());
        qm::test::ClickButton(d.m_print);
    });
    // The streamed message is evaluated only when the check fails, that is when boxes has an
    // entry, so front() is not called on an empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::vector<std::string> films = printer->WaitForHardcopies(2);
    ASSERT_EQ(films.size(), 2u) << printer->Output();
    std::vector<std::pair<int, int>> sizes = {RowsAndColumns(films[0]), RowsAndColumns(films[1])};
    // Sorted so that the result does not depend on the order in which the films are read back. The
    // images of 80 by 60 and 50 by 70 become {60, 80} and {70, 50}.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{60, 80}, {70, 50}}));
}

// Both images go to a peer that refuses the association: DCMTK's storescp,
// which offers no print service.
struct RefusedCase {
    // The button the hook presses on the question whether to go on.
    int answer;
    // What DoModal returns once the dialog has closed.
    INT_PTR result;
    // How each further box begins, in order. These are prefixes, because the reason for the
    // refusal follows them.
    std::vector<std::string> boxesAfterTheQuestion;
};

TEST_F(DicomPrintDialogs, ARefusedImageAsksWhetherToGoOnAndNoStops)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    std::unique_ptr<qm::test::PeerProcess> storescp;
    int port = 0;
    // Another process can take the free port before storescp binds it, so a start that fails is
    // tried again with a new port. After five failures the pointer stays null and the assertion
    // below stops the test.
    for (int attempt = 0; attempt < 5 && !storescp; ++attempt) {
        port = qm::test::FreeLoopbackPort();
        storescp = std::make_unique<qm::test::PeerProcess>(
            std::vector<std::string>{"storescp", "-aet", "STORESCP", std::to_string(port)}, folder.path().c_str());
        if (!storescp->WaitForPort(port))
            storescp.reset();
    }
    ASSERT_TRUE(storescp);
    ASSERT_TRUE(theDicomPrintServers().AddIfNew(Printer("Refusing", port, "STORESCP"), TRUE));
    ASSERT_NO_FATAL_FAILURE(WriteImages({{80, 60}, {50, 70}}));
    // The reason follows directly after these two spaces. The length is used below: the first
    // blank line has to lie beyond it, which proves that some reason was given.
    const std::string question = "DICOM Print: The image could not be printed.  ";
    // With No, the question about the first image is the only box. With Yes, the second image is
    // refused too and adds its own box, two in all. Both cases end in IDCANCEL because the test
    // closes the dialog with Cancel.
    for (const RefusedCase& refused : {RefusedCase{IDNO, IDCANCEL, {}},
                                       RefusedCase{IDYES, IDCANCEL, {"DICOM Print: The last image could not be printed."}}}) {
        SCOPED_TRACE(refused.answer == IDNO ? "No" : "Yes");
        // boxes belongs to the fixture and would still hold the entries of the case before.
        boxes.clear();
        answer = refused.answer;
        CPrintDICOMImagesDlg dialog;
        dialog.m_images = &images;
        qm::test::InDialog<CPrintDICOMImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), refused.result); },
                                                 [&](CPrintDICOMImagesDlg& d) {
                                                     Pump();
                                                     qm::test::ClickButton(d.m_print);
                                                     // No keeps the dialog open, and so does a refused
                                                     // last image: its setting can be changed.
                                                     EXPECT_FALSE(d.HasEnded());
                                                     // Cancel is clicked only in a dialog that is still
                                                     // open; one that has ended has already failed the
                                                     // check above.
                                                     if (!d.HasEnded())
                                                         qm::test::ClickButton(d.m_cancel);
                                                 });
        // Asserted, not just expected, because the lines below index into boxes.
        ASSERT_EQ(boxes.size(), 1 + refused.boxesAfterTheQuestion.size());
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // text begins with the question.
        EXPECT_EQ(boxes[0].rfind(question, 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find("\n\nDid you want to continue with the rest of the images?"), std::string::npos)
            << boxes[0];
        // The reason the client gave is in the text.
        EXPECT_GT(boxes[0].find("\n\n"), question.size()) << boxes[0];
        for (size_t i = 0; i < refused.boxesAfterTheQuestion.size(); ++i)
            EXPECT_EQ(boxes[1 + i].rfind(refused.boxesAfterTheQuestion[i], 0), 0u) << boxes[1 + i];
    }
}

// A printer that refuses the film size: the box gives the server's status
// and the attribute it refused, with the value sent, the dialog stays open,
// and with the film size changed in the set-up the film prints.
TEST_F(DicomPrintDialogs, ARefusedSettingIsNamedAndTheDialogStaysOpenToChangeIt)
{
    QM_REQUIRE_PEER(qm::test::FilmPrinter::Available(), "DCMTK's dcmprscp and dcmdump");
    // Built here and not through StartPrinter, to pass the film sizes it supports: two values
    // joined by the DICOM separator, a single backslash once C++ has read the escape. The
    // 8_5INX11IN used below is not among them.
    printer = std::make_unique<qm::test::FilmPrinter>(folder.path() / "printer", "8INX10IN\\14INX17IN");
    ASSERT_TRUE(printer->Start());
    CKoDicomPrintServerEntry definition = Printer("Film room", printer->Port(), "QMPRINT");
    definition.m_filmSize = "8_5INX11IN";
    ASSERT_TRUE(theDicomPrintServers().AddIfNew(definition, TRUE));
    ASSERT_NO_FATAL_FAILURE(WriteImages({{80, 60}}));
    CPrintDICOMImagesDlg dialog;
    dialog.m_images = &images;
    qm::test::InDialog<CPrintDICOMImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintDICOMImagesDlg& d) {
        Pump();
        qm::test::ClickButton(d.m_print);
        EXPECT_FALSE(d.HasEnded());
        // With a single image there are no others to go on with, so the box is a plain message and
        // not the question.
        ASSERT_EQ(boxes.size(), 1u);
        // dcmprscp names the refused attribute only in its own log.
        EXPECT_NE(printer->Output().find("illegal film size ID: '8_5INX11IN'"), std::string::npos) << printer->Output();
        // The whole text is compared. The attributes it lists are the values of this definition,
        // with the refused film size among them.
        EXPECT_EQ(boxes[0], "DICOM Print: The last image could not be printed.  The printer refused the Basic Film Box "
                            "with the status 0106 (Invalid attribute).  It named no attribute; the Basic Film Box was "
                            "sent with ImageDisplayFormat (2010,0010) 'STANDARD\\1,1', FilmOrientation (2010,0040) "
                            "'PORTRAIT', FilmSizeID (2010,0050) '8_5INX11IN', MagnificationType (2010,0060) 'NONE', "
                            "Trim (2010,0140) 'YES' (the printer's own log names the one it refused).  Change the "
                            "setting under Setup Printer and print again.");
        // An ended dialog has already failed the check above; leaving here avoids clicking on its
        // buttons.
        if (d.HasEnded())
            return;
        qm::test::InDialog<CPrintServerDefinitionDlg>([&] { qm::test::ClickButton(d.m_setupPrinter); },
                                                      [&](CPrintServerDefinitionDlg& setup) {
                                                          // Searching from -1 starts at the first entry, and a
                                                          // result of -1 means that there is no such entry.
                                                          const int index = setup.General().m_filmSize.FindStringExact(-1, "8INX10IN");
                                                          ASSERT_GE(index, 0);
                                                          PickEntry(setup.General().m_filmSize, index);
                                                          qm::test::ClickButton(setup.OkButton());
                                                      });
        // Drops the refusal, so that the check after the second print sees only what that print
        // reports.
        boxes.clear();
        qm::test::ClickButton(d.m_print);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    });
    // One film after two attempts: the refused one stored nothing.
    EXPECT_EQ(printer->WaitForHardcopies(1).size(), 1u) << printer->Output();
}

TEST_F(DicomPrintDialogs, ALayoutIsOneGreyFilmOfTheRenderedSize)
{
    QM_REQUIRE_PEER(qm::test::FilmPrinter::Available(), "DCMTK's dcmprscp and dcmdump");
    ASSERT_TRUE(StartPrinter());
    ASSERT_TRUE(theDicomPrintServers().AddIfNew(Printer("Film room", printer->Port(), "QMPRINT"), TRUE));
    ASSERT_NO_FATAL_FAILURE(WriteImages({{80, 60}, {50, 70}}));
    const fs::path bin = folder.path() / "Bin";
    fs::create_directories(bin);
    // Writes a layout with two tiles of 100 by 100 side by side, 200 by 100 together. Both are
    // image tiles, which the static_cast below depends on, since it does not check the type.
    const auto wrote = qm::test::Shell(
        "/usr/bin/python3 " + Quote(kPilWriter) + " --write " + Quote((bin / "two.PIL").string()) + " " +
        Quote(R"({"name": "Two films", "tiles": [{"type": "image", "rect": [0, 0, 100, 100], "id": 1},)"
              R"( {"type": "image", "rect": [100, 0, 200, 100], "id": 2}]})"));
    ASSERT_EQ(wrote.status, 0) << wrote.output;
    ThePrintLayouts().Load(bin.string().c_str());
    ASSERT_EQ(ThePrintLayouts().GetCount(), 1);
    InstallEditPrintLayout(nullptr);
    // Has to be stored before the dialog opens, because the opening format is taken from it.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_multipleImagePrintFormat = 2; });
    CPrintDICOMImagesDlg dialog;
    dialog.m_images = &images;
    qm::test::InDialog<CPrintDICOMImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintDICOMImagesDlg& d) {
        Pump();
        // A stored layout format with a layout at hand opens on it.
        EXPECT_EQ(d.m_format.GetCurSel(), CPrintDICOMImagesDlg::kLayout);
        EXPECT_TRUE(d.m_layout.IsWindowEnabled());
        // Switches away and back to show that the layout controls follow the chosen format and not
        // just the state at opening.
        ASSERT_NO_FATAL_FAILURE(PickEntry(d.m_format, CPrintDICOMImagesDlg::kEachSeparately));
        EXPECT_FALSE(d.m_layout.IsWindowEnabled());
        ASSERT_NO_FATAL_FAILURE(PickEntry(d.m_format, CPrintDICOMImagesDlg::kLayout));
        EXPECT_TRUE(d.m_autoPopulate.IsWindowEnabled());
        EXPECT_STREQ(d.m_layout.GetSelectedText(), "Two films");
        // With a layout chosen, Print opens the layout dialog first, so the click is itself the
        // action that InDialog wraps. The film is sent from the Print button of that inner dialog,
        // and the outer one then ends with IDOK.
        qm::test::InDialog<CPrintLayoutDlg>([&] { qm::test::ClickButton(d.m_print); }, [&](CPrintLayoutDlg& layout) {
            Pump();
            // Filled automatically, one image a tile.
            for (INT_PTR i = 0; i < layout.m_layout.m_tiles.GetSize(); ++i)
                EXPECT_NE(static_cast<COPPPrintImageLayoutImageTile*>(layout.m_layout.m_tiles[i])->m_image, nullptr);
            qm::test::ClickButton(layout.m_print);
        });
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::vector<std::string> films = printer->WaitForHardcopies(1);
    ASSERT_EQ(films.size(), 1u) << printer->Output();
    // The 200 by 100 layout is fitted into 2500 by 2500: the width becomes 2500 and the height
    // 2500 * 100 / 200 = 1250, so there are 1250 rows and 2500 columns.
    EXPECT_EQ(RowsAndColumns(films[0]), std::make_pair(1250, 2500));
    // The film is grey with 8 bits allocated for a pixel, as this line and the next read from the
    // dump.
    EXPECT_NE(films[0].find("(0028,0004) CS [MONOCHROME2]"), std::string::npos);
    EXPECT_NE(films[0].find("(0028,0100) US 8"), std::string::npos);
    // SetUp emptied this list, so the name was added by the print.
    EXPECT_TRUE(theConfiguration.m_printLayouts.Contains("Two films"));
}

}  // namespace
}  // namespace print_dicom_dlg_test
