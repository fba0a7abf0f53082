// The printer definition dialog driven by real clicks and typing, offscreen.
// QM_UI_DOC_DIR=docs writes docs/printer-definition-dialog.png.
#include "dicom_client/print_server_definition_dlg.h"

#include <gtest/gtest.h>

#include <QTabBar>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "../../databases/tests/login_test_support.h"
#include "button_pictures.h"
#include "platform/ui/ui_application.h"

namespace print_server_definition_dlg_test {
namespace {

using qm::test::ClickWindow;
using qm::test::DialogScript;

// Clears the edit (or an editable list's text) with the keyboard, then types.
void Retype(CWnd& edit, const std::string& text)
{
    // The key events below go straight to the edit's own widget, so they reach it whatever window
    // the platform regards as active.
    ClickWindow(edit);
    QWidget* widget = edit.GetWidget();
    // Ctrl+A must come before Backspace. With no selection and the caret at the end, one Backspace
    // would turn "104" into "10", and typing "105" would then give "10105".
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent all(type, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(widget, &all);
    }
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent erase(type, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &erase);
    }
    // An empty text means clear only; the density, AE title and port steps use it that way.
    if (!text.empty())
        qm::test::TypeInto(edit, text);
}

// The ASSERT lines end only this helper, not the test that called it. A failure is recorded, but
// the caller's next steps still run.
void ClickTab(CPrintServerDefinitionDlg& dialog, int index)
{
    auto* bar = dialog.Pages().GetTabControl()->GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // tabRect is in the bar's own coordinates, so the same point serves as the local position and
    // is mapped for the global one.
    const QPoint point = bar->tabRect(index).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt's buttons argument is the state after the event: the left button is still down for
        // the press and no button is down for the release, though both name the left button as the
        // cause.
        QMouseEvent event(type, QPointF(point), bar->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    }
    // Proves that the click really changed the page before the caller touches its controls.
    ASSERT_EQ(dialog.Pages().GetActiveIndex(), index);
}

CString TextOf(const CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    return text;
}

// Fields not set here keep what a new entry holds. The range test relies on that for the border
// density, display format and crop setting it expects back.
CKoDicomPrintServerEntry Printer()
{
    CKoDicomPrintServerEntry printer;
    printer.m_name = "Film";
    printer.m_serverAeTitle = "FILMSCP";
    printer.m_host = "10.0.0.7";
    printer.m_port = 104;
    printer.m_printableTypes = 0;
    printer.m_minimumDensity = 20;
    printer.m_textAtTop = 1;
    printer.m_textOverlay = 0;
    return printer;
}

class PrinterDialog : public ::testing::Test {
protected:
    // Qt widgets need an application object. This runs before every test in the fixture, so it
    // must bear repeated calls.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

struct Typed {
    const char* copies;
    const char* textSize;
    uint32_t storedCopies;
    uint32_t storedSize;
};

TEST_F(PrinterDialog, TypedNumbersAreKeptInTheirRanges)
{
    // Copies are held to 1..999 and text size to 5..100. "0" becomes 1, "5000" becomes 999, "3"
    // becomes 5 and "250" becomes 100, while "12" and "25" pass unchanged. Text that is no number,
    // "ab", ends at the lower bound 5.
    const Typed cases[] = {{"0", "3", 1, 5}, {"5000", "250", 999, 100}, {"12", "25", 12, 25}, {"7", "ab", 7, 5}};
    for (const Typed& c : cases) {
        CPrintServerDefinitionDlg dialog;
        dialog.m_printer.CopyFrom(Printer());
        DialogScript script;
        // The steps are queued before DoModal, which does not return until the dialog ends. The
        // lambda captures by reference, so the dialog and the case must outlive that call.
        script.Add([&](CDialog&) {
            CPrintServerPage1& general = dialog.General();
            // Printable types 0 show as grayscale.
            EXPECT_EQ(general.m_printableTypes.GetCurSel(), 1);
            Retype(general.m_copies, c.copies);
            ClickTab(dialog, 1);
            CPrintServerPage2& image = dialog.ImageSpecific();
            EXPECT_STREQ(TextOf(image.m_minimumDensity), "20");
            EXPECT_STREQ(TextOf(image.m_maximumDensity), "");
            // Clearing the 20 is what later has to be stored as -1.
            Retype(image.m_minimumDensity, "");
            ClickTab(dialog, 2);
            CPrintServerPage3& annotations = dialog.Annotations();
            // Top position, above/below placement.
            EXPECT_EQ(annotations.m_position.GetCurSel(), 0);
            EXPECT_EQ(annotations.m_placement.GetCurSel(), 1);
            EXPECT_FALSE(annotations.m_textSize.IsWindowEnabled());
            // Text on the image swaps which controls are usable: the size opens and the annotation
            // position locks. The size can only be typed after this click.
            ClickWindow(annotations.m_textOnImage);
            EXPECT_TRUE(annotations.m_textSize.IsWindowEnabled());
            EXPECT_FALSE(annotations.m_annotationPosition.IsWindowEnabled());
            Retype(annotations.m_textSize, c.textSize);
            // Back on the image page the cleared density stays empty.
            ClickTab(dialog, 1);
            EXPECT_STREQ(TextOf(image.m_minimumDensity), "");
            // Only the "5000" case draws the picture, so it is written once per run, and not at
            // all when the variable is unset or empty.
            if (std::string(c.copies) == "5000")
                if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
                    ClickTab(dialog, 0);
                    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog,
                                                                    std::string(docs) + "/printer-definition-dialog.png"));
                }
            ClickWindow(dialog.OkButton());
        });
        ASSERT_EQ(dialog.DoModal(), IDOK) << c.copies;
        // Numbers out of range are corrected silently, without a message box.
        EXPECT_TRUE(script.boxes.empty());
        EXPECT_EQ(dialog.m_printer.m_copies, c.storedCopies) << c.copies;
        EXPECT_EQ(dialog.m_printer.m_textSize, c.storedSize) << c.textSize;
        // The entry began with 0, was shown as list index 1 and comes back as 1.
        EXPECT_EQ(dialog.m_printer.m_printableTypes, 1u);
        EXPECT_EQ(dialog.m_printer.m_minimumDensity, -1);
        EXPECT_EQ(dialog.m_printer.m_patientTextOnImage, 1u);
        // The list indexes run opposite to the stored flags: position index 0 is stored as 1 here,
        // and placement index 1 as overlay 0 below.
        EXPECT_EQ(dialog.m_printer.m_textAtTop, 1u);
        EXPECT_EQ(dialog.m_printer.m_textOverlay, 0u);
        // Settings of the pages not touched come back as they were.
        EXPECT_STREQ(dialog.m_printer.m_borderDensity, "BLACK");
        EXPECT_STREQ(dialog.m_printer.m_displayFormat, "STANDARD\\1,1");
        EXPECT_STREQ(dialog.m_printer.m_decimateCrop, kDoNotSpecify);
    }
}

TEST_F(PrinterDialog, IdentityFieldsAreCheckedInOrderAndTheDialogStaysOpen)
{
    CPrintServerDefinitionDlg dialog;
    dialog.m_printer.CopyFrom(Printer());
    dialog.m_printer.m_name = "";
    DialogScript script;
    script.Add([&](CDialog&) {
        // Leaving the General page first gives the check below its meaning, since the failed OK
        // has to bring that page back.
        ClickTab(dialog, 2);
        ClickWindow(dialog.OkButton());
        // Back on the General page with the name's box.
        EXPECT_EQ(dialog.Pages().GetActiveIndex(), 0);
        qm::test::TypeInto(dialog.General().m_name, "Film 2");
        Retype(dialog.General().m_serverAe, "");
        ClickWindow(dialog.OkButton());
        Retype(dialog.General().m_serverAe, "FILMSCP");
        // A host of two spaces counts as missing, just like an empty one.
        Retype(dialog.General().m_host, "  ");
        ClickWindow(dialog.OkButton());
        // Each field is put right before the next is broken, so every refused OK adds exactly one
        // box. That these steps still work shows the dialog stayed open.
        Retype(dialog.General().m_host, "127.0.0.1");
        Retype(dialog.General().m_port, "");
        ClickWindow(dialog.OkButton());
        Retype(dialog.General().m_port, "105");
        ClickWindow(dialog.OkButton());
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Five OK clicks give four boxes; the last one, with port 105, is accepted.
    EXPECT_EQ(script.boxes, (std::vector<std::string>{
                                "Print Server Name: You must specify a name that will be used to refer to this "
                                "PrintServer.",
                                "Print Server AT Title: You must specify the print server's AE Title.",
                                "Print Server IP Address: You must specify the print server's IP address.",
                                "Print Server Port Number: You must specify the print server's port number."}));
    EXPECT_STREQ(dialog.m_printer.m_name, "Film 2");
    EXPECT_STREQ(dialog.m_printer.m_host, "127.0.0.1");
    EXPECT_EQ(dialog.m_printer.m_port, 105u);
}

TEST_F(PrinterDialog, ReadOnlyKeepsTheIdentityButStillChecksIt)
{
    CPrintServerDefinitionDlg dialog;
    dialog.m_printer.CopyFrom(Printer());
    // The empty host makes OK fail although its field will be locked.
    dialog.m_printer.m_host = "";
    dialog.m_readOnly = TRUE;
    DialogScript script;
    script.Add([&](CDialog&) {
        EXPECT_STREQ(TextOf(dialog), "Film DICOM Printer");
        CPrintServerPage1& general = dialog.General();
        for (CWnd* locked : std::initializer_list<CWnd*>{&general.m_name, &general.m_serverAe, &general.m_host,
                                                          &general.m_port, &general.m_clientAe,
                                                          &general.m_printableTypes})
            EXPECT_FALSE(locked->IsWindowEnabled());
        EXPECT_TRUE(general.m_copies.IsWindowEnabled());
        Retype(general.m_copies, "4");
        ClickWindow(dialog.OkButton());
        // OK was refused, so Cancel is what ends the modal loop.
        EXPECT_FALSE(dialog.HasEnded());
        ClickWindow(dialog.CancelButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(script.boxes,
              (std::vector<std::string>{"Print Server IP Address: You must specify the print server's IP address."}));
}

TEST_F(PrinterDialog, OkAndCancelShowTheirPictures)
{
    CPrintServerDefinitionDlg dialog;
    dialog.m_printer.CopyFrom(Printer());
    DialogScript script;
    script.Add([&](CDialog&) {
        EXPECT_GT(qm::test::PixelsOfColour(dialog.OkButton(), qm::test::kTickGreen), 0);
        EXPECT_GT(qm::test::PixelsOfColour(dialog.CancelButton(), qm::test::kCrossRed), 0);
        // Guards against the two pictures being swapped, which the checks for a nonzero count
        // alone could miss if both showed on one button.
        EXPECT_EQ(qm::test::PixelsOfColour(dialog.OkButton(), qm::test::kCrossRed), 0);
        // Up to 15 pixels of that grey are tolerated.
        EXPECT_LT(qm::test::PixelsOfColour(dialog.CancelButton(), qm::test::kTransparentGrey), 16);  // not the ground
        ClickWindow(dialog.CancelButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
}  // namespace print_server_definition_dlg_test
