/*
 * Shows a DICOM dataset as a tree under a patient and study summary, and separately sends a
 * finished layout page to a DICOM printer. The dialog needs a dataset set before it opens and
 * closes itself if that is missing or empty. Its check box decides whether empty elements are
 * listed, and the choice is stored in the program configuration. The print function shares no
 * state with the dialog: it turns the page into a DICOM image, adds patient and study data from
 * the source images, builds a print job and sends it.
 */
#include "pages/dicom_information_dlg.h"

#include <algorithm>
#include <memory>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/picture_resource.h"
#include "dicom_adapters/dicom_communication_log.h"
#include "dicom_adapters/dicom_list_views.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/patient_study_summaries.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_client/print_job.h"
#include "dicom_client/print_server_entry.h"
#include "dicom_client/service_runners.h"
#include "imaging/image.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

constexpr UINT kDicomInformationDlgOkBitmap = 146;
constexpr UINT kTreeImages = 13011;
constexpr int kDicomInformationDlgMargin = 5;
// DICOM allows at most 64 characters in a UID.
constexpr int kUidLimit = 64;
constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.1";
constexpr int32_t kJpegLossless = 2;
constexpr DWORD kShowCommunicationWindow = 4;

}  // namespace

CDICOMInformationDlg::CDICOMInformationDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("DICOM Information");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

void CDICOMInformationDlg::CreateControls()
{
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(770, 5, 870, 45), this, IDOK);
    m_summary.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 5, 765, 85), this, IDC_SUMMARY);
    m_tree.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(5, 90, 870, 560), this, IDC_TREE);
    m_hideEmpty.Create("Hide elements that do not contain data", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                       CRect(5, 565, 400, 590), this, IDC_HIDE_EMPTY);
    SetWindowPos(nullptr, 0, 0, 875, 595, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CDICOMInformationDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    if (!titleSuffix.IsEmpty()) {
        CString title = OSPTranslate("DICOM Information");
        title += " - ";
        title += titleSuffix;
        SetWindowText(title);
    }
    StyleBitmapButton(&m_ok, kDicomInformationDlgOkBitmap, 0xC0C0C0);
    StyleBoldStatic(&m_summary, TRUE, TRUE);
    // The reason is left in OSPLastError for the caller, and the dialog ends with IDCANCEL before
    // the tree is touched.
    if (!dataset || dataset.GetCount() == 0) {
        OSPLastError = OSPTranslate("An invalid dataset was specified.");
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Must be set before FillTree, which reads the check box and not the configuration.
    m_hideEmpty.SetCheck(theConfiguration.m_hideEmptyDicomElements ? BST_CHECKED : BST_UNCHECKED);
    // The strip is cut into 16 by 16 images, with magenta as the transparent colour. If the
    // picture cannot be loaded, the tree still works with an empty image list.
    if (m_images.Create(16, 16, 0, 0, 4)) {
        std::unique_ptr<CBitmap> strip;
        BITMAP info{};
        if (OCTRLPLoadPictureResource(kTreeImages, strip, info))
            m_images.Add(strip.get(), 0xFF00FF);
        m_tree.SetImageList(&m_images);
    }
    m_summary.SetWindowText(FormatPatientStudySummary(dataset, "\n"));
    FillTree();
    CRect client;
    GetClientRect(&client);
    // Lays the controls out for the opening size without waiting for a WM_SIZE.
    OnSize(0, client.Width(), client.Height());
    return TRUE;
}

// Rebuilds the tree from nothing, so the user's selection and collapsed branches are lost on each
// call.
void CDICOMInformationDlg::FillTree()
{
    m_tree.DeleteAllItems();
    DWORD flags = kDatasetTreeExpand;
    // The senses are opposite: the box hides empty elements, while the flag shows them.
    if (m_hideEmpty.GetCheck() != BST_CHECKED)
        flags |= kDatasetTreeShowEmpty;
    ShowDatasetTree(&m_tree, dataset, flags, static_cast<DWORD>(-1), static_cast<DWORD>(-1));
}

BOOL CDICOMInformationDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_HIDE_EMPTY && HIWORD(wParam) == BN_CLICKED) {
        // An automatic check box has already switched when BN_CLICKED arrives, so this reads the
        // new state.
        const int32_t hide = m_hideEmpty.GetCheck() == BST_CHECKED ? 1 : 0;
        theConfiguration.Change([hide](CProgramConfigurationFields& f) { f.m_hideEmptyDicomElements = hide; });
        FillTree();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

// Anchors OK to the right and the check box to the bottom, and gives the tree the rest. At 875 by
// 595 with a 100 wide OK, it goes to 770 and the summary is 760 wide. A box 25 high goes to 565,
// and below a summary 80 high the tree starts at 90 and is 470 high.
void CDICOMInformationDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Returns while the check box, the last control created, does not exist, and also for a
    // minimised window, which reports zero sizes.
    if (!m_hideEmpty.GetSafeHwnd() || cx <= 0 || cy <= 0)
        return;
    CRect ok, summary, box;
    m_ok.GetWindowRect(&ok);
    m_summary.GetWindowRect(&summary);
    m_hideEmpty.GetWindowRect(&box);
    const int okLeft = cx - kDicomInformationDlgMargin - ok.Width();
    m_ok.SetWindowPos(nullptr, okLeft, kDicomInformationDlgMargin, ok.Width(), ok.Height(), SWP_NOZORDER);
    m_summary.SetWindowPos(nullptr, kDicomInformationDlgMargin, kDicomInformationDlgMargin, std::max(0, okLeft - 2 * kDicomInformationDlgMargin), summary.Height(),
                           SWP_NOZORDER);
    const int boxTop = cy - kDicomInformationDlgMargin - box.Height();
    m_hideEmpty.SetWindowPos(nullptr, kDicomInformationDlgMargin, boxTop, box.Width(), box.Height(), SWP_NOZORDER);
    const int treeTop = kDicomInformationDlgMargin + summary.Height() + kDicomInformationDlgMargin;
    m_tree.SetWindowPos(nullptr, kDicomInformationDlgMargin, treeTop, cx - 2 * kDicomInformationDlgMargin, std::max(0, boxTop - kDicomInformationDlgMargin - treeTop),
                        SWP_NOZORDER);
}

// Derives the series UID by adding ".1" to the study UID. A study UID of 62 characters gives
// exactly 64 and is used; one of 63 gives 65, so the spare is returned instead.
CString PrintSeriesUid(const CString& studyUid, const CString& spareUid)
{
    CString series;
    series.Format("%s.1", studyUid.GetString());
    // A longer UID is invalid and a printer may refuse the whole session.
    if (series.GetLength() > kUidLimit)
        return spareUid;
    return series;
}

// Returns true only if DicomPrint reports 1. A missing argument, a failed copy or conversion, or
// an empty job gives false before anything is sent to print.
bool PrintLayoutImageToDicomPrinter(const COIPImage* layoutImage, const CKoDicomImageWrapperList* images,
                                    const CKoDicomPrintServerEntry* printer)
{
    if (!layoutImage || !images || !printer)
        return false;
    CKoDicomInfoPatient patient;
    CKoDicomInfoStudy study;
    patient.Clear();
    study.Clear();
    patient.FillFromWrappers(images, FALSE);
    study.FillFromWrappers(images, FALSE);

    // The page gets new study, series and instance UIDs, so it cannot be taken for one of the
    // source images. The spare series UID is generated even if it turns out not to be needed.
    const CString studyUid = GenerateUid();
    const CString seriesUid = PrintSeriesUid(studyUid, GenerateUid());
    const CString sopUid = GenerateUid();
    // The caller's image is const, so the record is given a copy to work with.
    COIPImage* page = layoutImage->Clone(TRUE);
    if (!page)
        return false;
    CKoDicomImageWrapper print;
    tagKoDicomImageFromImage record;
    record.image = page;
    record.sopClassUid = kSecondaryCapture;
    record.studyInstanceUid = studyUid.GetString();
    record.seriesInstanceUid = seriesUid.GetString();
    record.sopInstanceUidOrRoot = sopUid.GetString();
    record.compressionKind = kJpegLossless;
    print.CreateFromImage(record);
    if (!print)
        return false;
    // Applied only after CreateFromImage has succeeded, because there is no dataset to write to
    // before that.
    patient.ApplyToDataset(print, TRUE);
    study.ApplyToDataset(print, TRUE);

    const Ko::Dicom::Dataset job = DicomPrintImages(printer, print, &theDicomCommunicationLog());
    if (!job || job.GetCount() == 0)
        return false;
    Ko::Dicom::Dataset reply;
    return DicomPrint(printer, job, reply, &theDicomCommunicationLog(), nullptr, kShowCommunicationWindow) == 1;
}
