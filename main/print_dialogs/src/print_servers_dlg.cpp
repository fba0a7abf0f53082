// The DICOM printer list dialog.
#include "print_dialogs/print_servers_dlg.h"

#include <QWidget>

#include "controls/dialog_styling.h"
#include "dicom_client/print_server_definition_dlg.h"
#include "dicom_client/print_server_list.h"
#include "dicom_client/service_runners.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The controls are created with this stand-by rectangle; CreateControls hands them all to LayOut
// once they exist.
const CRect kAny(0, 0, 10, 10);
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr COLORREF kPictureTransparent = 0xC0C0C0;

// Column n shows cell n of RowTexts, and nothing but the order ties the two together. A header
// added, removed or moved here needs the same change there, or later cells appear under the wrong
// caption.
const char* const kHeaders[] = {"Name",
                                "Print Type",
                                "Server AE Title",
                                "Server IP Address (Port)",
                                "Client AE Title",
                                "Manual Patient Info",
                                "Annotations",
                                "Patient Info",
                                "Format",
                                "Priority",
                                "Medium",
                                "Copies",
                                "Polarity",
                                "Orientation",
                                "Film Size",
                                "Film Destination",
                                "Config Info",
                                "Resolution",
                                "Magnification",
                                "Smoothing",
                                "Decimate/Crop",
                                "Trim",
                                "Min Density",
                                "Max Density",
                                "Border Density",
                                "Empty Image Density"};

// A negative density means none is set. Zero is a real value and is shown as "0".
CString Density(int32_t value)
{
    if (value < 0)
        return OSPTranslate("None");
    CString text;
    text.Format("%ld", static_cast<long>(value));
    return text;
}

// The number decides, not the name: "BLACK" with 320 gives "BLACK (320)", while "BLACK" with -1
// gives just "None".
CString NamedDensity(const CString& name, int32_t value)
{
    if (value < 0)
        return OSPTranslate("None");
    CString text;
    text.Format("%s (%ld)", name.GetString(), static_cast<long>(value));
    return text;
}

// Sums up four settings in one cell, for example "Printed (Standard, Top, Margins)". When the text
// is not printed on the image, the level and position settings are left out, whatever they hold.
CString ManualPatientInfo(const CKoDicomPrintServerEntry& printer)
{
    if (!printer.m_patientTextOnImage)
        return OSPTranslate("Omitted");
    // Any level other than the two tested here is shown as "All".
    const char* level = printer.m_informationAmount == CKoDicomPrintServerEntry::MinimumInformation    ? "Minimum"
                        : printer.m_informationAmount == CKoDicomPrintServerEntry::StandardInformation ? "Standard"
                                                                                                        : "All";
    CString text;
    text.Format("%s (%s, %s, %s)", OSPTranslate("Printed").GetString(), OSPTranslate(level).GetString(),
                OSPTranslate(printer.m_textAtTop ? "Top" : "Bottom").GetString(),
                OSPTranslate(printer.m_textOverlay ? "Overlayed" : "Margins").GetString());
    return text;
}

// Adds only the parts that are set: a format 'A' with position 2 gives "Printed (Format = 'A')
// (Pos = 2)", and neither gives plain "Printed". Position 0 counts as not set. Without an
// annotation object both are hidden even if they hold values.
CString Annotations(const CKoDicomPrintServerEntry& printer)
{
    if (!printer.m_annotationObject)
        return OSPTranslate("Omitted");
    CString text = OSPTranslate("Printed");
    CString part;
    if (!printer.m_annotationDisplayFormat.IsEmpty()) {
        part.Format(" (Format = '%s')", printer.m_annotationDisplayFormat.GetString());
        text += part;
    }
    if (printer.m_annotationPosition != 0) {
        part.Format(" (Pos = %lu)", static_cast<unsigned long>(printer.m_annotationPosition));
        text += part;
    }
    return text;
}

// As the other client dialogs: the picture beside the caption, the button
// widened by it so that the caption is not cut off.
void ShowPicture(COCTRLPButton& button, UINT picture)
{
    // Styling comes first because the picture and its size are read from the button below.
    StyleImageButton(&button, picture, kPictureTransparent);
    QWidget* widget = button.GetWidget();
    if (!button.image || !widget)
        return;
    // With a size hint of 80, a picture 24 wide and a gap of 4, the minimum width becomes 108.
    widget->setMinimumWidth(widget->sizeHint().width() + button.imageInfo.bmWidth + button.gap);
}

}  // namespace

CPrintServersDlg::CPrintServersDlg(CWnd* parent) : CDefinitionListDlg(IDD, parent)
{
    SetTemplateCaption("DICOM Print Servers");
}

void CPrintServersDlg::CreateControls()
{
    m_title.Create("DICOM Print Servers", kChild, kAny, this, IDC_TITLE);
    m_label.Create("Print Servers:", kChild, kAny, this, IDC_LABEL);
    CreateList();
    // The same five buttons in the same order go to LayOut below; a new button has to be added to
    // both lists, and to the pictures in OnInitDialog if it is to have one.
    CreateButtons({&m_add, &m_update, &m_verify, &m_delete, &m_ok});
    // The styled statics paint their own text and ask the layout for no
    // height of their own.
    if (QWidget* title = m_title.GetWidget())
        title->setMinimumHeight(26);
    if (QWidget* label = m_label.GetWidget())
        label->setMinimumHeight(18);
    LayOut(m_title, m_label, {&m_add, &m_update, &m_verify, &m_delete, &m_ok});
}

BOOL CPrintServersDlg::OnInitDialog()
{
    CDefinitionListDlg::OnInitDialog();
    // Translation has to come before the pictures: ShowPicture measures the button by its caption,
    // so a width taken from the untranslated text could cut off a longer translation.
    OSPTranslateWindow(this);
    ShowPicture(m_add, 1169);
    ShowPicture(m_update, 1163);
    ShowPicture(m_verify, 1158);
    ShowPicture(m_delete, 13015);
    ShowPicture(m_ok, 146);
    StyleTitleStatic(&m_title, TRUE, TRUE, 0);
    StyleLabelStatic(&m_label, FALSE, TRUE);
    int column = 0;
    // The columns are inserted after the window was translated, so each header is translated here.
    // They must also exist before FillList writes texts into them.
    for (const char* header : kHeaders)
        m_list.InsertColumn(column++, OSPTranslate(header), LVCFMT_LEFT);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    FillList();
    UpdateButtons();
    // Only the size is set; SWP_NOMOVE makes the two zeros for the position count for nothing.
    SetWindowPos(nullptr, 0, 0, 760, 420, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Builds the cells of one row in the order of kHeaders and returns the array it was given, which
// stays the caller's.
CStringArray* CPrintServersDlg::RowTexts(const CKoDicomPrintServerEntry& printer, CStringArray* cells)
{
    // FillList passes the same array for every printer. Without this the second printer's cells
    // would be appended after the first one's 26, and its row would show the first printer again.
    cells->RemoveAll();
    CString text;
    cells->Add(printer.m_name);
    cells->Add(FormatPrintableTypes(printer.m_printableTypes));
    cells->Add(printer.m_serverAeTitle);
    text.Format("%s  (port %lu)", printer.m_host.GetString(), static_cast<unsigned long>(printer.m_port));
    cells->Add(text);
    cells->Add(printer.m_clientAeTitle);
    cells->Add(ManualPatientInfo(printer));
    cells->Add(Annotations(printer));
    cells->Add(OSPTranslate(printer.m_patientInFilmSession ? "Included" : "Omitted"));
    cells->Add(printer.m_displayFormat);
    cells->Add(printer.m_priority);
    cells->Add(printer.m_medium);
    text.Format("%lu", static_cast<unsigned long>(printer.m_copies));
    cells->Add(text);
    cells->Add(printer.m_polarity);
    cells->Add(printer.m_orientation);
    cells->Add(printer.m_filmSize);
    cells->Add(printer.m_destination);
    cells->Add(printer.m_configurationInformation);
    cells->Add(printer.m_resolution);
    cells->Add(printer.m_magnification);
    cells->Add(printer.m_smoothing);
    cells->Add(printer.m_decimateCrop);
    cells->Add(printer.m_trim);
    cells->Add(Density(printer.m_minimumDensity));
    cells->Add(Density(printer.m_maximumDensity));
    cells->Add(NamedDensity(printer.m_borderDensity, printer.m_borderDensityValue));
    cells->Add(NamedDensity(printer.m_emptyImageDensity, printer.m_emptyImageDensityValue));
    return cells;
}

// Rebuilds every row from the global printer list. It has to run after each change to that list,
// since the rows hold copied texts and plain indices.
void CPrintServersDlg::FillList()
{
    m_list.DeleteAllItems();
    DicomPrintServerList& printers = theDicomPrintServers();
    CStringArray cells;
    for (int i = 0; i < printers.GetCount(); ++i) {
        RowTexts(*printers.GetAt(i), &cells);
        // Inserting the item sets column 0, so the remaining cells start at column 1.
        const int row = m_list.InsertItem(i, cells[0]);
        for (int column = 1; column < cells.GetSize(); ++column)
            m_list.SetItemText(row, column, cells[column]);
        // The row remembers the printer's index in the global list; Selected reads it back to find
        // the entry.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
    OSPListAutoSizeColumns(&m_list, 50, 40, -1, 0);
}

// Gives the printer of the selected row, or null when no row is selected; in that case index is
// left as it was. The entry belongs to the global list, so the pointer must not be used after that
// entry is removed or replaced.
CKoDicomPrintServerEntry* CPrintServersDlg::Selected(int* index) const
{
    const int i = SelectedRowData();
    if (i < 0)
        return nullptr;
    if (index)
        *index = i;
    return theDicomPrintServers().GetAt(i);
}

void CPrintServersDlg::OnAdd()
{
    CPrintServerDefinitionDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // The flag is set on the dialog's printer before it is passed to the list, so the entry goes
    // in enabled.
    dialog.m_printer.m_enabled = TRUE;
    theDicomPrintServers().AddIfNew(dialog.m_printer, TRUE);
    FillList();
    UpdateButtons();
}

void CPrintServersDlg::OnUpdate()
{
    const CKoDicomPrintServerEntry* selected = Selected();
    if (!selected)
        return;
    CPrintServerDefinitionDlg dialog(this);
    // The dialog edits a copy, so leaving it with Cancel does not touch the entry in the list.
    dialog.m_printer.CopyFrom(*selected);
    if (dialog.DoModal() != IDOK)
        return;
    // By the edited name: a renamed printer is a new one, the old one stays.
    theDicomPrintServers().AddOrReplace(dialog.m_printer, TRUE);
    FillList();
    UpdateButtons();
}

void CPrintServersDlg::OnDelete()
{
    // The index is needed as well as the entry, because Remove works by position.
    int index = -1;
    const CKoDicomPrintServerEntry* selected = Selected(&index);
    if (!selected)
        return;
    if (OSPMessageBoxYesNo(OSPTranslate("Delete Print Server Entry"),
                           OSPTranslate("Are you sure you want to delete the '%s' entry?").GetString(),
                           selected->m_name.GetString()))
        theDicomPrintServers().Remove(index, TRUE);
    // Removing an entry moves the later ones down: with printers 0 to 3, removing 1 turns 2 and 3
    // into 1 and 2. Refilling gives the rows their new indices; after a "No" it changes nothing in
    // the list.
    FillList();
    UpdateButtons();
}

void CPrintServersDlg::OnVerify()
{
    // The echo leaves the printer list as it is, so no refill follows.
    if (const CKoDicomPrintServerEntry* selected = Selected())
        DicomEchoServer(selected, m_log, GetSafeHwnd(), 0);
}
