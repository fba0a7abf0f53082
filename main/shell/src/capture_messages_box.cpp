/*
 * Shows a topmost box listing a dataset's procedure texts and patient warnings, with an
 * acknowledge button above them. Show closes any earlier box, checks that there is something to
 * tell, creates the dialog, puts it back at its remembered place and fills the list. The dialog
 * reports its moves and resizes to the global theCaptureMessagesBox, which keeps the rectangle in
 * the configuration, so the place outlasts the dialog. OK and Cancel only hide the window; the box
 * owns the dialog until Close destroys it.
 */
#include "shell/capture_messages_box.h"

#include <QWidget>

#include <cstring>

#include "configuration/program_configuration.h"
#include "dicom_adapters/patient_alerts.h"
#include "platform/ui/gdi_types.h"
#include "platform/ui/ui_application.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

CCaptureMessagesBox theCaptureMessagesBox;

namespace {

constexpr UINT kInformationImage = 251;
constexpr UINT kWarningImage = 13061;
constexpr COLORREF kWhite = RGB(255, 255, 255);

LOGFONT Font(int tenths, int weight)
{
    // A negative height asks for character height rather than cell height: 120 gives -12 and 100
    // gives -10.
    LOGFONT font{};
    font.lfHeight = -tenths / 10;
    font.lfWeight = weight;
    font.lfQuality = CLEARTYPE_QUALITY;
    // The copy stops one short of the field, and the zeroed struct supplies the terminator.
    std::strncpy(font.lfFaceName, "MS Shell Dlg", sizeof font.lfFaceName - 1);
    return font;
}

}  // namespace

BOOL HasCaptureMessages(const Ko::Dicom::Dataset& dataset)
{
    return !GetProcedureDescription(dataset).IsEmpty() || !GetPatientAllergies(dataset).IsEmpty() ||
           !GetMedicalAlerts(dataset).IsEmpty() || !GetSpecialNeeds(dataset).IsEmpty() ||
           !GetPregnancyStatusText(dataset, TRUE).IsEmpty();
}

CCaptureMessagesDlg::CCaptureMessagesDlg(CWnd* parent)
    : CDialog(IDD, parent), m_headingFont(Font(120, FW_EXTRABOLD)), m_textFont(Font(100, FW_NORMAL))
{
    SetTemplateCaption("Capture Messages");
}

void CCaptureMessagesDlg::CreateControls()
{
    m_list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 354, 555), this, IDC_LIST);
}

BOOL CCaptureMessagesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowPos(nullptr, 0, 0, 354, 555, SWP_NOMOVE | SWP_NOZORDER);
    CRect client;
    GetClientRect(client);
    m_list.MoveWindow(client);
    return TRUE;
}

void CCaptureMessagesDlg::RecordRect()
{
    // Skipped without a widget and while minimised, so a minimised rectangle does not replace the
    // remembered one.
    if (GetWidget() == nullptr || GetWidget()->isMinimized())
        return;
    CRect rect;
    GetWindowRect(rect);
    theCaptureMessagesBox.Remember(rect);
}

void CCaptureMessagesDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    RecordRect();
    // A size message can arrive before the list window exists.
    if (m_list.GetSafeHwnd() != nullptr)
        m_list.MoveWindow(0, 0, cx, cy);
}

void CCaptureMessagesDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    RecordRect();
}

void CCaptureMessagesDlg::OnOK() { ShowWindow(SW_HIDE); }
void CCaptureMessagesDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CCaptureMessagesDlg::AddMessage(const char* heading, const char* text, bool warning)
{
    // Ids follow the entry count: 100 for the first message, 101 for the second. Show adds the
    // acknowledgement last, so it does not shift them.
    const UINT id = static_cast<UINT>(m_list.GetCount()) + 100;
    m_list.AddButton(id, warning ? kWarningImage : kInformationImage, heading, text, 0, TRUE,
                     warning ? RGB(128, 0, 0) : RGB(0, 0, 128), RGB(0, 0, 0), &m_headingFont, &m_textFont, kWhite);
    if (warning)
        m_list.SetButtonBackground(id, RGB(255, 223, 224));
}

void CCaptureMessagesDlg::AddAcknowledgement()
{
    // Both go in at index 0, so the button, inserted second, ends up above the separator and the
    // messages.
    m_list.InsertSeparator(0, 5, 0);
    m_list.InsertButton(0, kAcknowledgeId, "#146", "Acknowledge Capture Messages And Warnings",
                        "Click here to dismiss these messages and warnings.", 0, TRUE, RGB(0, 64, 0), RGB(0, 0, 0),
                        &m_headingFont, &m_textFont, RGB(192, 192, 192));
    m_list.SetButtonBackground(kAcknowledgeId, RGB(224, 255, 224));
}

CCaptureMessagesBox::~CCaptureMessagesBox() { Close(); }

CRect CCaptureMessagesBox::GetRememberedRect() const
{
    return CRect(theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_captureMessagesRect; }));
}

void CCaptureMessagesBox::Remember(const CRect& rect)
{
    const RECT kept = rect;
    theConfiguration.Change([&kept](CProgramConfigurationFields& f) { f.m_captureMessagesRect = kept; });
}

void CCaptureMessagesBox::Close()
{
    if (m_dialog == nullptr)
        return;
    // The window is destroyed before its object is freed. Clearing the pointer lets Close be
    // called again without effect.
    m_dialog->DestroyWindow();
    delete m_dialog;
    m_dialog = nullptr;
}

void CCaptureMessagesBox::Show(const Ko::Dicom::Dataset* dataset)
{
    // Done before the checks, so a null dataset or one without messages also takes away the
    // previous box.
    Close();
    if (dataset == nullptr || !*dataset || theConfiguration.m_displayWorklistCaptureMessages == 0 ||
        !HasCaptureMessages(*dataset))
        return;
    // Creating the box moves and sizes it, which it records.
    const CRect remembered = GetRememberedRect();
    auto* dialog = new CCaptureMessagesDlg(AfxGetMainWnd());
    // On failure the object is freed here and m_dialog stays null, leaving Close nothing to
    // destroy.
    if (!dialog->Create(CCaptureMessagesDlg::IDD, AfxGetMainWnd())) {
        delete dialog;
        return;
    }
    m_dialog = dialog;
    const SIZE minimum = {100, 50};
    // If the remembered rectangle is not restored, the box is still made topmost, keeping its
    // present place and size.
    if (!OSPRestoreWindowRect(dialog->GetSafeHwnd(), remembered, &minimum, HWND_TOPMOST)) {
        ::SetWindowPos(dialog->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    const struct {
        const char* heading;
        CString text;
        bool warning;
    } messages[] = {
        {"Requested Procedure", GetRequestedProcedureDescription(*dataset), false},
        {"Scheduled Procedure Step", GetScheduledStepDescription(*dataset), false},
        {"Patient Has Allergies!", GetPatientAllergies(*dataset), true},
        {"Medical Alerts!", GetMedicalAlerts(*dataset), true},
        {"Patient Has Special Needs!", GetSpecialNeeds(*dataset), true},
        {"Pregnancy Notification!", GetPregnancyStatusText(*dataset, TRUE), true},
    };
    for (const auto& message : messages) {
        if (!message.text.IsEmpty())
            dialog->AddMessage(OSPTranslate(message.heading), message.text, message.warning);
    }
    dialog->AddAcknowledgement();
    dialog->ShowWindow(SW_SHOW);
}
