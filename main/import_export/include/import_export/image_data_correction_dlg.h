// CImageDataCorrectionDlg: the "Image Data Correction" dialog. The operator
// looks up images in the local image database by patient data, browses the
// hits as a tree of studies, series and images (each row queried the first
// time it is expanded), corrects the selected rows' images in the edit
// image information dialog, or merges them into the oldest of their studies
// or series. Every change is written back by the dialog itself: each image
// to its file, then its database entry, image by image; a failed image is
// reported and the others still follow. Changed rows show "<Item Changed>"
// until the next query.
#pragma once

#include <memory>

#include "Ko/DicomDataset.h"
#include "controls/tree_view.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/query_results.h"
#include "import_export_interface/edit_image_information.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

class CEditImageInformationDlg;

class CImageDataCorrectionDlg : public CDialog {
public:
    static constexpr UINT IDD = 13077;
    static constexpr UINT IDC_PATIENT_ID = 13089;
    static constexpr UINT IDC_LAST_NAME = 1267;
    static constexpr UINT IDC_FIRST_NAME = 1269;
    static constexpr UINT IDC_BIRTH_YEAR = 1304, IDC_BIRTH_MONTH = 1043, IDC_BIRTH_DAY = 1458;
    static constexpr UINT IDC_SEX = 1171;
    static constexpr UINT IDC_STUDY_UID = 13096;
    static constexpr UINT IDC_QUERY = 1046;
    static constexpr UINT IDC_CLEAR = 1278;
    static constexpr UINT IDC_NOTE = 1008;
    static constexpr UINT IDC_RESULTS = 1049;
    static constexpr UINT IDC_CORRECT = 1363;
    static constexpr UINT IDC_COMBINE = 1364;
    static constexpr UINT IDC_STATUS = 1001;
    // The pop-up menus' commands.
    static constexpr UINT kMergeStudy = 1, kMergeSeries = 2;
    static constexpr UINT kCopyColumn = 1, kCopyRow = 2, kViewQueryItem = 3, kViewFile = 4;

    explicit CImageDataCorrectionDlg(CWnd* parent = nullptr);
    ~CImageDataCorrectionDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    qm::import_export::EditingRights m_rights;

    // Answers the pop-up menus instead of the operator (tests and scripted
    // use): given the commands offered, the one chosen or 0.
    std::function<UINT(const std::vector<UINT>& offered)> m_menuChoice;
    // Runs the edit dialog over the loaded images (tests look into it).
    std::function<void(CEditImageInformationDlg&)> m_beforeEdit;

    COCTRLPTreeViewCtrl& GetResults() { return m_results; }
    CButton& GetCorrectButton() { return m_correct; }
    CButton& GetCombineButton() { return m_combine; }
    CButton& GetQueryButton() { return m_query; }
    const Ko::Dicom::Dataset& GetQueryIdentifier() const { return m_identifier; }
    const QueryResultsMap& GetResultMap() const { return m_map; }
    // How many database queries the dialog has run (a row expanded twice
    // queries once).
    int GetQueryCount() const { return m_queries; }
    CString GetCorrectTip() const { return m_correctTip; }

    void OnQuery();
    void OnClearQuery();
    void OnCorrectSelectedItem();
    void OnCombineSelectedItems();
    void ExpandSelectedItems();
    void OnResultContextMenu(HTREEITEM row, int column);

    // The images of one result row, through the image database.
    BOOL LoadItemImages(CKoDicomImageWrapperList& list, const CKoDicomQueryRetrieveResults_BaseEntry* result);
    void UpdateButtons();

protected:
    void CreateControls() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    // Centred over its opener, then kept inside the work area of its screen.
    void PlaceWindow() override;

private:
    void BuildQueryIdentifier();
    void SetupResultColumns();
    void FillResults();
    void FillStudyRows();
    void ExpandStudy(HTREEITEM row);
    void ExpandSeries(HTREEITEM row);
    void FillSeriesRows(HTREEITEM row, const QueryStudy* study);
    void FillImageRows(HTREEITEM row, const QuerySeries* series);
    CKoDicomQueryRetrieveResults_BaseEntry* ResultOf(HTREEITEM row);
    void SetResult(HTREEITEM row, const CKoDicomQueryRetrieveResults_BaseEntry* result);
    std::vector<HTREEITEM> SelectedRows();
    void MarkSelectedRowsChanged(const std::vector<HTREEITEM>& rows);
    UINT ChooseFromMenu(const std::vector<std::pair<UINT, CString>>& items);
    void MergeIntoOldestStudy(CKoDicomImageWrapperList& images);
    void MergeIntoOldestSeries(CKoDicomImageWrapperList& images);

    Ko::Dicom::Dataset m_identifier;
    QueryResultsMap m_map;
    int m_queries = 0;
    CString m_correctTip;

    CEdit m_patientId, m_lastName, m_firstName, m_birthYear, m_birthMonth, m_birthDay, m_studyUid;
    CComboBox m_sex;
    CButton m_query, m_clear, m_correct, m_combine, m_done;
    CStatic m_note, m_status;
    std::vector<std::unique_ptr<CStatic>> m_labels;
    COCTRLPTreeViewCtrl m_results;
};
