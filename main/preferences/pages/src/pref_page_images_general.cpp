#include "preferences/pages/pref_page_images_general.h"

#include <initializer_list>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

using F = CProgramConfigurationFields;

struct BoxRow {
    UINT id;
    const char* caption;
    int32_t F::*member;
};

// In the order they are stored.
const BoxRow kBoxes[] = {
    {CPrefPageImagesGeneral::IDC_MANUAL_SAVE,
     "Require the user to manually save images (if changes are made and not saved by the user, they are discarded)",
     &F::m_requireManualImageSave},
    {CPrefPageImagesGeneral::IDC_USE_STAMPS,
     "Use stamps as much as possible in the application to speed up image display", &F::m_useImageStamps},
    {CPrefPageImagesGeneral::IDC_DOWNLOAD_IN_BACKGROUND, "Download full images in background when working with stamps",
     &F::m_downloadFullImagesInBackground},
    {CPrefPageImagesGeneral::IDC_WARN_MANY_IMAGES,
     "Display a warning message when numerous images need to be loaded in response to an operation (e.g. exporting "
     "all images) ",
     &F::m_warnWhenManyImagesLoad},
    {CPrefPageImagesGeneral::IDC_MULTI_THREADED, "Use multi-threading to speed up the processing of DICOM images",
     &F::m_multiThreadedDicomProcessing},
    {CPrefPageImagesGeneral::IDC_IMPORT_PROMPT,
     "When importing images, prompt for options (adding to ToStore and compression settings)",
     &F::m_importPromptForOptions},
    {CPrefPageImagesGeneral::IDC_IMPORT_VALIDATE, "When importing images, enable validation by default",
     &F::m_importValidateByDefault},
    {CPrefPageImagesGeneral::IDC_IMPORT_UPDATE_IDS, "When importing images, enable Patient ID updating by default",
     &F::m_importUpdatePatientIdByDefault},
    {CPrefPageImagesGeneral::IDC_SAVE_AFTER_CAPTURE, "Save images immediately after they are captured",
     &F::m_saveImagesImmediatelyAfterCapture},
    {CPrefPageImagesGeneral::IDC_ENDO_PRIMARY, "Mark all Endo images as Primary images", &F::m_markEndoImagesPrimary},
};

constexpr int32_t kOverwriteModifiedImages = 1;
constexpr int32_t kNoModifiedSavingChoice = 1;
constexpr int32_t kNoLabelSavingChoice = 2;
constexpr UINT kLabelId = 0xFFFF;

}  // namespace

CPrefPageImagesGeneral::CPrefPageImagesGeneral() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImagesGeneral";
}

CPrefPageImagesGeneral::~CPrefPageImagesGeneral() = default;

void CPrefPageImagesGeneral::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 360);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    constexpr DWORD kText = WS_CHILD | WS_VISIBLE;
    auto box = [&](UINT id, int top, int height) {
        for (const BoxRow& row : kBoxes)
            if (row.id == id) {
                auto made = std::make_unique<COCTRLPCheckBox>();
                made->Create(row.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE,
                             units(12, top, 310, height), this, id);
                m_boxes.push_back(std::move(made));
            }
    };
    m_modifiedSavingLabel.Create("Modified Image Saving:", kText, units(7, 4, 200, 10), this, kLabelId);
    m_modifiedSaving.Create(kList, units(12, 16, 310, 90), this, IDC_MODIFIED_SAVING);
    box(IDC_MANUAL_SAVE, 32, 20);
    m_derivativeNote.Create("", kText, units(12, 54, 310, 34), this, IDC_DERIVATIVE_NOTE);
    m_labelSavingLabel.Create("Image Label Saving:", kText, units(7, 92, 200, 10), this, kLabelId);
    m_labelSaving.Create(kList, units(12, 104, 200, 60), this, IDC_LABEL_SAVING);
    m_stampsLabel.Create("Image Stamps:", kText, units(7, 122, 200, 10), this, kLabelId);
    box(IDC_USE_STAMPS, 134, 20);
    box(IDC_DOWNLOAD_IN_BACKGROUND, 156, 12);
    box(IDC_WARN_MANY_IMAGES, 170, 20);
    m_multiProcessorLabel.Create("Multi-Processor Processing:", kText, units(7, 194, 200, 10), this, kLabelId);
    box(IDC_MULTI_THREADED, 206, 12);
    m_multiThreadedNote.Create("", kText, units(12, 220, 310, 20), this, IDC_MULTI_THREADED_NOTE);
    m_importLabel.Create("Image Importation:", kText, units(7, 244, 200, 10), this, kLabelId);
    box(IDC_IMPORT_PROMPT, 256, 20);
    box(IDC_IMPORT_VALIDATE, 278, 12);
    box(IDC_IMPORT_UPDATE_IDS, 292, 12);
    m_savingLabel.Create("General Image Saving And Capture", kText, units(7, 310, 200, 10), this, kLabelId);
    box(IDC_SAVE_AFTER_CAPTURE, 322, 12);
    box(IDC_ENDO_PRIMARY, 336, 12);
}

COCTRLPCheckBox* CPrefPageImagesGeneral::GetCheckBox(UINT id)
{
    for (auto& made : m_boxes)
        if (static_cast<UINT>(made->GetDlgCtrlID()) == id)
            return made.get();
    return nullptr;
}

BOOL CPrefPageImagesGeneral::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* label : {&m_modifiedSavingLabel, &m_labelSavingLabel, &m_stampsLabel,
                                      &m_multiProcessorLabel, &m_importLabel, &m_savingLabel})
        StyleBoldStatic(label, FALSE, TRUE);
    for (COCTRLPColorStatic* label : {&m_modifiedSavingLabel, &m_labelSavingLabel, &m_savingLabel})
        MarkRequiredStatic(label);
    for (COCTRLPColorStatic* note : {&m_derivativeNote, &m_multiThreadedNote})
        StyleNormalStatic(note, FALSE, FALSE);
    m_derivativeNote.SetTextNow(OSPTranslate(
        "Note: Creating derivative images only applies if actual image data was modified.  If only the general data "
        "(i.e. calibration) was changed, then a standard image save will be performed.  If the \xE2\x80\x98Save "
        "retrieved images\xE2\x80\x99 option is NOT enabled, then modifications to retrieved images will be ignored."));
    m_multiThreadedNote.SetTextNow(
        OSPTranslate("Note: Multi-threaded processing is computer dependent.  Speed improvement is based on the number "
                     "of processors and the amount of memory a computer has. "));
    for (const char* item :
         {"Never save modified images", "Allow saving of modified images",
          "Allow saving modified images as derivative images",
          "Allow saving modified images as derivative images (allow derivate overwrites until forwarded)",
          "Allow saving of modified derivative images (allow derivates to be overwritten)"})
        m_modifiedSaving.AddString(OSPTranslate(item));
    for (const char* item : {"Never save image labels", "Prompt if image labels should be saved", "Always save image labels"})
        m_labelSaving.AddString(OSPTranslate(item));
    const CProgramConfigurationFields& store = theConfiguration;
    m_modifiedSavingAtOpening = store.m_modifiedImageSaving;
    m_modifiedSaving.SetCurSel(store.m_modifiedImageSaving);
    m_labelSaving.SetCurSel(store.m_imageLabelSaving);
    for (const BoxRow& row : kBoxes) {
        COCTRLPCheckBox* made = GetCheckBox(row.id);
        StyleCheckBox(made);
        made->SetCheck(store.*(row.member) ? 1 : 0);
    }
    OnUseStamps();
    return TRUE;
}

void CPrefPageImagesGeneral::OnUseStamps()
{
    GetCheckBox(IDC_DOWNLOAD_IN_BACKGROUND)->EnableWindow(GetCheckBox(IDC_USE_STAMPS)->GetCheck() != 0);
}

BOOL CPrefPageImagesGeneral::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_USE_STAMPS) {
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnUseStamps();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageImagesGeneral::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int modified = m_modifiedSaving.GetCurSel();
    const int labels = m_labelSaving.GetCurSel();
    const int32_t modifiedSaving = modified < 0 ? kNoModifiedSavingChoice : modified;
    const int32_t labelSaving = labels < 0 ? kNoLabelSavingChoice : labels;
    std::vector<int32_t> checks;
    for (const BoxRow& row : kBoxes)
        checks.push_back(GetCheckBox(row.id)->GetCheck() ? 1 : 0);
    // Stored before the question: a No leaves the choice in the store.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_modifiedImageSaving = modifiedSaving;
        fields.m_imageLabelSaving = labelSaving;
        for (size_t i = 0; i < checks.size(); ++i)
            fields.*(kBoxes[i].member) = checks[i];
    });
    if (modifiedSaving != kOverwriteModifiedImages || modifiedSaving == m_modifiedSavingAtOpening)
        return TRUE;
    const CString question =
        OSPTranslate("You selected to overwrite existing images instead of creating derivative images in the General "
                     "Image Preferences.  This option will resave modified images into the original image file instead "
                     "of creating new instances of images.  Overwriting images is only recommended for organizations "
                     "that want to keep their image database to a minimum.  This option is not recommended for large "
                     "scale, multiple site organizations, or organizations that forward to other locations/servers.") +
        "\n\n" + OSPTranslate("Are you sure you want to enable overwriting of modified images?");
    if (!OSPMessageBoxYesNo(OSPTranslate("Modified Image Saving"), "%s", question.GetString()))
        return FALSE;
    // Asked once: a second OK after Yes does not ask again.
    m_modifiedSavingAtOpening = modifiedSaving;
    return TRUE;
}

void CPrefPageImagesGeneral::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("General Image Based Options"), "");
}
