// CDICOMInformationDlg: "DICOM Information", a dataset as an expandable tree
// (Name, Value, Code, Type, VR) under its patient and study summary, with a
// remembered switch that hides the elements without data. An empty dataset
// closes the dialog at once as cancelled with the reason in OSPLastError.
#pragma once

#include "Ko/DicomDataset.h"
#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/tree_view.h"
#include "platform/ui/button.h"
#include "utility_ui/image_list.h"

class CKoDicomImageWrapperList;
class CKoDicomPrintServerEntry;
class COIPImage;

class CDICOMInformationDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13008;
    static constexpr UINT IDC_SUMMARY = 1164;
    static constexpr UINT IDC_TREE = 1049;
    static constexpr UINT IDC_HIDE_EMPTY = 13041;

    explicit CDICOMInformationDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    Ko::Dicom::Dataset dataset;
    CString titleSuffix;

    COCTRLPTreeViewCtrl& GetTree() { return m_tree; }
    COCTRLPColorStatic& GetSummary() { return m_summary; }
    CButton& GetHideEmptyBox() { return m_hideEmpty; }
    COCTRLPBitmapButton& GetOkButton() { return m_ok; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void FillTree();

    COCTRLPBitmapButton m_ok;
    COCTRLPColorStatic m_summary;
    COCTRLPTreeViewCtrl m_tree;
    CButton m_hideEmpty;
    COSPImageList m_images;
};

// Sends the rendered layout page to a DICOM printer as a new secondary
// capture image carrying the patient and study of the list's first images.
// False without all three arguments, when the print job comes out empty or
// the print session does not succeed.
bool PrintLayoutImageToDicomPrinter(const COIPImage* layoutImage, const CKoDicomImageWrapperList* images,
                                    const CKoDicomPrintServerEntry* printer);

// The series UID of the print image: the study UID with ".1", or, when that
// would pass the 64 characters a UID may have, the second UID given.
CString PrintSeriesUid(const CString& studyUid, const CString& spareUid);
