#include "shell/other_app_filename_dlg.h"

#include "shell/image_variables.h"
#include "shell/other_app_command_line_dlg.h"
#include "shell/other_app_tags.h"
#include "utility/application_variables.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/translator.h"

namespace {

constexpr const char* kOtherAppFilenameDlgNote =
    "Note that permanent filenames can also use the various formatting tags.  Any directory specified in a "
    "permanent filename will created if it does not exist.";

constexpr const char* kFormats[] = {"JPEG Image", "TIFF Image", "BMP Image", "DICOM Image"};
constexpr int kDicomFormat = 3;

struct Compression {
    const char* text;
    int kind;
};
constexpr Compression kCompressions[] = {{"Use Current Compression", -1},
                                         {"No Compression", 0},
                                         {"RLE Compression", 1},
                                         {"JPEG Lossless Compression", 2},
                                         {"JPEG2000 Lossless Compression", 6}};

bool Has(const CString& text, const char* word)
{
    CString upper = text;
    upper.MakeUpper();
    CString wanted = word;
    wanted.MakeUpper();
    return upper.Find(wanted) >= 0;
}

int FormatIndex(const CString& format)
{
    CString word = format;
    word.MakeUpper();
    if (word == "TIFF")
        return 1;
    if (word == "BMP")
        return 2;
    if (word == "DICOM")
        return 3;
    return 0;
}

// The compression part as the list shows it: unknown words keep the
// dataset's own (the list's "Use Current Compression").
int CompressionKindOf(const CString& part)
{
    CString word = part;
    word.Trim();
    word.MakeUpper();
    if (word == "NONE")
        return 0;
    if (word == "RLE" || word == "JPEGLOSSLESS" || word == "JPGLOSSLESS" || word == "J2K" || word == "JPEG2000" ||
        word == "JPG2000")
        return GetCompressionKindFromKeyword(word);
    return -1;
}

}  // namespace

COtherAppFilenameDefinitionDlg::COtherAppFilenameDefinitionDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Other Application Filename Definition");
}

CButton& COtherAppFilenameDefinitionDlg::GetCheckBox(UINT id)
{
    switch (id) {
    case IDC_TEMPORARY:
        return m_temporary;
    case IDC_UNIQUE:
        return m_unique;
    case IDC_TOUCH_UP:
        return m_touchUp;
    default:
        return m_singleFrame;
    }
}

void COtherAppFilenameDefinitionDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD box = child | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_formatLabel.Create("Image File Format:", child, r, this, 0xFFFF);
    m_format.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, r, this, IDC_FORMAT);
    m_temporary.Create("Make a temporary file (or files) that are automatically deleted when the application is "
                       "closed",
                       box, r, this, IDC_TEMPORARY);
    m_unique.Create("Generate a unique filename based on the filename specification (ensure will not overwrite an "
                    "existing file) ",
                    box, r, this, IDC_UNIQUE);
    m_touchUp.Create("Touch up DICOM files (remove empty elements and ensure all mandatory elements are in the "
                     "image)",
                     box, r, this, IDC_TOUCH_UP);
    m_singleFrame.Create("Carve up multiple-frame DICOM files into individual files", box, r, this, IDC_SINGLE_FRAME);
    m_compressionLabel.Create("DICOM Compresson:", child, r, this, 0xFFFF);
    m_compression.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, r, this, IDC_COMPRESSION);
    m_fileLabel.Create("Filename And Path Specification:", child, r, this, 0xFFFF);
    m_file.Create(child | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, r, this, IDC_FILE);
    m_tagsLabel.Create("AutoFill Tags (double-click to add):", child, r, this, 0xFFFF);
    m_tags.Create(child | WS_TABSTOP | WS_BORDER | LBS_SORT | LBS_NOTIFY, r, this, IDC_TAGS);
    m_sampleLabel.Create("Sample Command Line:", child, r, this, 0xFFFF);
    m_sample.Create(child | WS_BORDER | ES_MULTILINE | ES_READONLY, r, this, IDC_SAMPLE);
    m_note.Create(kOtherAppFilenameDlgNote, child, r, this, IDC_NOTE);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);

    CDialogLayout layout(this);
    layout.Add(&m_formatLabel, 0, 0);
    layout.Add(&m_format, 1, 0);
    layout.Add(&m_temporary, 2, 0);
    layout.Add(&m_unique, 3, 0);
    layout.Add(&m_touchUp, 4, 0);
    layout.Add(&m_singleFrame, 5, 0);
    layout.Add(&m_compressionLabel, 6, 0);
    layout.Add(&m_compression, 7, 0);
    layout.Add(&m_fileLabel, 8, 0);
    layout.Add(&m_file, 9, 0);
    layout.Add(&m_sampleLabel, 10, 0);
    layout.Add(&m_sample, 11, 0);
    layout.Add(&m_tagsLabel, 0, 1);
    layout.Add(&m_tags, 1, 1, 11, 1);
    layout.Add(&m_note, 12, 0, 1, 2);
    layout.AddButtonRow(13, {&m_ok, &m_cancel});
    layout.SetColumnStretch(0, 3);
    layout.SetColumnStretch(1, 2);

    MapControl(CBN_SELCHANGE, IDC_FORMAT, [this] {
        ApplyEnabling();
        RefreshSample();
    });
    MapControl(CBN_SELCHANGE, IDC_COMPRESSION, [this] { RefreshSample(); });
    for (UINT id : {IDC_TEMPORARY, IDC_UNIQUE, IDC_TOUCH_UP, IDC_SINGLE_FRAME})
        MapControl(BN_CLICKED, id, [this] { RefreshSample(); });
    MapControl(EN_CHANGE, IDC_FILE, [this] { RefreshSample(); });
    MapControl(LBN_DBLCLK, IDC_TAGS, [this] { InsertTag(m_tags.GetCurSel()); });
}

BOOL COtherAppFilenameDefinitionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    StyleOtherAppButtons(&m_ok, &m_cancel);
    m_note.SetWindowText(OSPTranslate(kOtherAppFilenameDlgNote));
    FillOtherAppTagList(m_tags, true);
    for (const char* format : kFormats)
        m_format.AddString(OSPTranslate(format));
    for (const Compression& c : kCompressions) {
        const int row = m_compression.AddString(OSPTranslate(c.text));
        m_compression.SetItemData(row, static_cast<DWORD_PTR>(static_cast<intptr_t>(c.kind)));
    }
    CString format, flags, compression, file;
    BOOL temporary = FALSE;
    CString specification = m_specification;
    specification.Trim();
    OSPParseFileSpecification(specification, format, flags, compression, file, temporary);
    // A specification that ends in ")>>" keeps its ")" and ">>" out of the file part.
    m_format.SetCurSel(FormatIndex(format));
    m_unique.SetCheck(Has(flags, "UniqueFilename") ? BST_CHECKED : BST_UNCHECKED);
    m_touchUp.SetCheck(Has(flags, "TouchUp") ? BST_CHECKED : BST_UNCHECKED);
    m_singleFrame.SetCheck(Has(flags, "SingleFrame") ? BST_CHECKED : BST_UNCHECKED);
    m_temporary.SetCheck(temporary ? BST_CHECKED : BST_UNCHECKED);
    const int kind = CompressionKindOf(compression);
    for (int row = 0; row < m_compression.GetCount(); ++row) {
        if (static_cast<int>(static_cast<intptr_t>(m_compression.GetItemData(row))) == kind)
            m_compression.SetCurSel(row);
    }
    m_file.SetWindowText(file);
    SetWindowPos(nullptr, 0, 0, 820, 560, SWP_NOMOVE | SWP_NOZORDER);
    RefreshSample();
    ApplyEnabling();
    return TRUE;
}

bool COtherAppFilenameDefinitionDlg::IsDicom() const { return m_format.GetCurSel() == kDicomFormat; }

void COtherAppFilenameDefinitionDlg::ApplyEnabling()
{
    const BOOL dicom = IsDicom() ? TRUE : FALSE;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_compression, &m_compressionLabel, &m_touchUp, &m_singleFrame})
        control->EnableWindow(dicom);
}

CString COtherAppFilenameDefinitionDlg::BuildSpecification() const
{
    CString text = "<<";
    text += m_temporary.GetCheck() == BST_CHECKED ? "TEMPFILE" : "FILE";
    text += "(";
    static const char* const kWords[] = {"JPEG", "TIFF", "BMP", "DICOM"};
    const int format = m_format.GetCurSel();
    text += kWords[format >= 0 && format < 4 ? format : 0];
    text += ";";
    if (m_unique.GetCheck() == BST_CHECKED)
        text += "UniqueFilename";
    if (IsDicom() && m_touchUp.GetCheck() == BST_CHECKED)
        text += "TouchUp";
    if (IsDicom() && m_singleFrame.GetCheck() == BST_CHECKED)
        text += "SingleFrame";
    text += " NONE;";
    if (!IsDicom()) {
        text += " NONE";
    } else {
        const int row = m_compression.GetCurSel();
        const int kind = row >= 0 ? static_cast<int>(static_cast<intptr_t>(m_compression.GetItemData(row))) : -1;
        text += kind == 0 ? "NONE" : kind == 1 ? "RLE" : kind == 2 ? "JPEGLOSSLESS" : kind == 6 ? "J2K" : "CURRENT";
    }
    text += ";";
    CString file;
    m_file.GetWindowText(file);
    text += file;
    return text;
}

void COtherAppFilenameDefinitionDlg::RefreshSample()
{
    if (m_sample.GetSafeHwnd() == nullptr || m_format.GetCount() == 0)
        return;
    m_sample.SetWindowText(ExpandOtherAppSample(BuildSpecification() + ")>>"));
}

void COtherAppFilenameDefinitionDlg::InsertTag(int row)
{
    if (row < 0)
        return;
    const OtherAppTag& tag = GetOtherAppTag(static_cast<int>(m_tags.GetItemData(row)));
    InsertOtherAppVariable(m_file, tag.variable, true);
    RefreshSample();
}

void COtherAppFilenameDefinitionDlg::OnOK()
{
    CString file;
    m_file.GetWindowText(file);
    CString folder, name, extension;
    OSPSplitPathParts(file, folder, name, extension);
    if (extension.IsEmpty() &&
        !OSPMessageBoxYesNo(OSPTranslate("File Extension?"), "%s",
                            OSPTranslate("It does not appear that you specified a file extension!  Do you want to "
                                         "continue anyway?")
                                .GetString()))
        return;
    if (m_temporary.GetCheck() == BST_CHECKED && !folder.IsEmpty() &&
        !OSPMessageBoxYesNo(OSPTranslate("File Path?"), "%s",
                            OSPTranslate("It appears that you specified a file path.  The 'temporary' file "
                                         "generation will automatically specify a path!  Do you want to continue "
                                         "anyway?")
                                .GetString()))
        return;
    if (name.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Filename?"), "%s",
                             OSPTranslate("Please check your filename specification.  It does not appear that you "
                                          "specified a base filename name for the file that is to be created.")
                                 .GetString());
        return;
    }
    m_specification = BuildSpecification() + ")>>";
    EndDialog(IDOK);
}
