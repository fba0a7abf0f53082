// CPageViewQuery: the main dialog's page 153 "View Images Query". The
// operator types criteria into the query field pages, ticks the sources and
// queries the local image database, the mounted additional databases and
// the DICOM servers; the answers are merged by UID into one study map and
// shown as a tree of patients, studies, series and images. View retrieves
// the chosen results into the main dialog's open image list, copies newer
// images into the local image database, records the audit event and shows
// the retrieved-images page. The stamps beside the tree show the images of
// the selected rows.
#pragma once

#include <memory>
#include <vector>

#include "dicom_adapters/patient_study_summaries.h"
#include "pages/keyboard_area.h"
#include "layouts/layout_organizer.h"
#include <map>
#include "Ko/DicomDataset.h"
#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/graphic_button_list.h"
#include "controls/color_static.h"
#include "controls/scrollable_options_list.h"
#include "controls/tree_view.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_client/query_results.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "shell/main_pages.h"
#include "utility_ui/image_list.h"
#include "utility_ui/window_timer.h"

class CKoDicomImageWrapperList;
class CQuillmossKRMDlg;
struct tagOSPTeethSelection;

namespace qm::pages {
struct QueryCriteria;
}

class CPageViewQuery : public CPropertyPage, public qm::shell::IMainPagePatientFields {
public:
    static constexpr UINT IDD = 153;
    static constexpr UINT IDC_FIELD_LIST = 1000;
    static constexpr UINT IDC_TITLE = 1021;
    static constexpr UINT IDC_SPECIFICATION = 1125;
    static constexpr UINT IDC_CLEAR = 1278;
    static constexpr UINT IDC_RECENT = 1279;
    static constexpr UINT IDC_QUERY = 1046;
    static constexpr UINT IDC_MODE = 1694;
    static constexpr UINT IDC_QUERY_ALL = 1053;
    static constexpr UINT IDC_RESULTS = 1049;
    static constexpr UINT IDC_STAMPS = 1136;
    static constexpr UINT IDC_SHOW_STAMPS = 1675;
    static constexpr UINT IDC_GROUP_STAMPS = 1676;
    static constexpr UINT IDC_DISPLAY_STUDIES = 1028;
    static constexpr UINT IDC_VIEW = 1007;
    static constexpr UINT IDC_BURN_EXPORT = 1008;
    static constexpr UINT IDC_DATA_CORRECTION = 1363;
    static constexpr UINT IDC_ALLOW_DATA_ENTRY = 1648;
    static constexpr UINT IDC_GO_BACK = 1027;
    static constexpr UINT kStampMessage = 0x400;
    static constexpr WPARAM kStampDoubleClicked = 0xCCDD;
    static constexpr UINT kRunQueryMessage = 0x428;

    explicit CPageViewQuery(CQuillmossKRMDlg& dialog);
    ~CPageViewQuery() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL DestroyWindow() override;

    // Bridged patient data for the field pages.
    void SetBridgedPatient(const char* firstName, const char* lastName, const char* patientId, DATE birthDate,
                           const char* sex, const char* species, const char* breed);
    // The main dialog's road for data bridged from another application.
    void SetPatientFields(const char* firstName, const char* lastName, const char* patientId, double birthDate,
                          const char* sex, const char* species, const char* breed) override
    {
        SetBridgedPatient(firstName, lastName, patientId, birthDate, sex, species, breed);
    }
    void SetModalityProgressionField(const char* text) override { SelectProgressionLayout(text); }
    // Selects the capture choice of that text; the query pages hold none, so
    // nothing changes here.
    void SelectProgressionLayout(const char* text);

    // Running a query.
    void RunQuery(BOOL interactive, BOOL allSources);
    BOOL BuildPatientKeys();
    BOOL BuildStudyKeys();
    void ClearQuery();
    void ClearAll();
    void ChooseRecentPatient();
    void ExpandSelected();
    void QuerySeries(HTREEITEM item, QueryStudy* study);
    void QueryImages(HTREEITEM item, CKoDicomQueryRetrieveResults_SeriesEntry* series);

    // The result tree.
    void FillResults();
    void SetupPatientColumns();
    void CountSelectedByLevel(int& patients, int& studies, int& series, int& images);
    void UpdateCommandButtons();
    // The entry a row shows, or null for a header cell or no row.
    CKoDicomQueryRetrieveResults_BaseEntry* EntryOf(HTREEITEM item);
    HTREEITEM FindRow(const CKoDicomQueryRetrieveResults_BaseEntry* entry);

    // Retrieval and View.
    const _KoDICOMServerIdentifier* ChooseRetrievalSource(const CKoDicomQueryRetrieveResults_BaseEntry* result);
    void RetrieveEntry(CKoDicomQueryRetrieveResults_BaseEntry* result, CKoDicomImageWrapperList& target,
                       BOOL light);
    void RetrievePatient(QueryPatient* patient, CKoDicomImageWrapperList& target, BOOL light);
    void ViewSelectedItems();
    BOOL ViewRetrievedImages();
    BOOL ConfirmMultipleSelection();
    // Whether a selected result (a patient's studies for a patient row) has
    // a DICOM server among its sources; with onlyRemote, results that are
    // also in a local or additional database do not count.
    BOOL HasRemoteOnlySelection(BOOL onlyRemote);
    // The local files of the selected results and their patients, for the
    // operations on local images. Results known only from servers are
    // pulled in first when the user says so; FALSE when the user cancelled.
    BOOL CollectSelectedLocalFiles();
    void CollectPatientLocalFiles(QueryPatient* patient, BOOL pull);
    void CollectLocalFiles(CKoDicomQueryRetrieveResults_BaseEntry* result, BOOL pull);
    const CStringArray& GetLocalFiles() const { return m_localFiles; }

    // The operations on the local files: the storage and transfer plug-ins
    // (button 1008, shown with "Display the Image Storage And Transfer
    // option when querying for images" and a plug-in loaded) and the data
    // correction (icon 1363, with "Display "Data Correction" option").
    void CreateExtensionPopup();
    BOOL HasExtensionButton() const;
    void OpenExtensions();
    // TRUE for a plug-in's command (then run on the collected files).
    BOOL RunExtension(UINT id);
    void CorrectData();
    COCTRLPGraphicButtonPopup* GetExtensionPopup() const { return m_extensions.get(); }
    COCTRLPBitmapButton& GetDataCorrectionButton() { return m_correctData; }
    // The data correction icon says what a click does, while tips are allowed.
    CString DataCorrectionToolTip(HWND window) const;
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    BOOL PreTranslateMessage(MSG* msg) override;

    // Manual data entry: the field pages take typing only while it is
    // allowed; "Allow Data Entry" (shown unless both flags are set) unlocks
    // them after the "Manual Data Entry" permission or the override code.
    void EnableDataEntry(BOOL dataEntryAllowed, BOOL enable);
    void AllowDataEntry();
    COCTRLPBitmapButton& GetAllowDataEntryButton() { return m_allowEntry; }
    CKoDicomInfoPatientList& GetLocalFilePatients() { return m_localFilePatients; }

    // Stamps.
    void ToggleStamps();
    void RefreshStamps();
    void BuildStamps();
    // The organizer's series entries of the stamp list's images, and their
    // pictures added as grouped stamps.
    void BuildStampGroups();
    void AddStampGroups();
    void ToggleGrouping();
    // Whether stamps can be grouped: a layout organizer is installed.
    BOOL CanGroupStamps() const { return m_stampGroups != nullptr; }
    COLPLayoutOrganizer* GetStampGroups() const { return m_stampGroups.get(); }
    // The Study Instance UID of a stamp: its wrapper's, or for a grouped
    // stamp that of the images of its series.
    CString StampStudyUid(int entryIndex);
    void ClearStamps();
    BOOL TakeSelectionSnapshot();
    void DisplaySelectedStudies();
    void OpenStampStudy(int entryIndex);

    // What the tests look at.
    COCTRLPScrollableOptionsList& GetFieldList() { return m_fieldList; }
    COCTRLPTreeViewCtrl& GetResults() { return m_results; }
    COCTRLPButtonWithHelp& GetQueryButton() { return m_query; }
    COCTRLPButtonWithHelp& GetQueryAllButton() { return m_queryAll; }
    COCTRLPButtonWithHelp& GetViewButton() { return m_view; }
    COCTRLPButtonWithHelp& GetBurnExportButton() { return m_burnExport; }
    COCTRLPButtonWithHelp& GetDisplayStudiesButton() { return m_displayStudies; }
    COCTRLPButtonWithHelp& GetGoBackButton() { return m_goBack; }
    COCTRLPBitmapButton& GetShowStampsButton() { return m_showStamps; }
    COCTRLPBitmapButton& GetGroupButton() { return m_groupStamps; }
    COCTRLPBitmapButton& GetClearButton() { return m_clear; }
    COCTRLPBitmapButton& GetRecentButton() { return m_recent; }
    COIPThumbnailCtrl& GetStamps() { return m_stamps; }
    CComboBox& GetModeBox() { return m_mode; }
    CKoDicomImageWrapperList& GetStampList() { return *m_stampList; }
    QueryResultsMap& GetStudyMap() { return m_studyMap; }
    QueryPatients& GetPatients() { return m_patients; }
    const Ko::Dicom::Dataset& GetIdentifier() const { return m_identifier; }
    CString GetViewCaption() const { return m_viewCaption; }
    CString GetViewHelp() const { return m_viewHelp; }
    CString GetBurnExportCaption() const { return m_burnExportCaption; }
    BOOL AreStampsShown() const { return m_stampsShown; }
    CPageKeyboardArea& GetKeyboardArea() { return m_keyboardArea; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void LayoutControls();
    void AddPatientRows(HTREEITEM parent);
    void AddStudyRows(HTREEITEM patientItem, QueryPatient* patient, BOOL expand);
    void AddSeriesRows(HTREEITEM studyItem, QueryStudy* study, BOOL expand);
    void AddImageRows(HTREEITEM seriesItem, CKoDicomQueryRetrieveResults_SeriesEntry* series, BOOL expand);
    // The parts of AddImageRows, for rows added while the answers come: the
    // column header, the rows of the images from `shown` on (measured at
    // once when `measure`), the images' cells written again, and the sort,
    // expansion and selection that end the fill.
    void AddImageHeader(HTREEITEM seriesItem);
    void AppendImageRows(HTREEITEM seriesItem, CKoDicomQueryRetrieveResults_SeriesEntry* series, size_t& shown,
                         BOOL measure);
    void RewriteImageCells(HTREEITEM seriesItem);
    void FinishImageRows(HTREEITEM seriesItem, BOOL expand);
    HTREEITEM InsertRow(HTREEITEM parent, CKoDicomQueryRetrieveResults_BaseEntry* entry, int icon);
    void ApplyLevelSort(HTREEITEM parent, int level);
    int LevelOf(HTREEITEM item);
    void NormaliseSelection();
    std::vector<HTREEITEM> SelectedRows();
    void OnTreeDoubleClick(HTREEITEM item);
    // The copy menu of a row: the clicked column's text or the whole row's
    // to the clipboard.
    void CopyFromResults(HTREEITEM item);
    void OnTreeClick(HTREEITEM item);
    void OnColumnsChanged(HTREEITEM item);
    void OnSelectionChanged();
    qm::pages::QueryCriteria ReadCriteria(BOOL& stop);
    QueryStudy* StudyOfSeries(const CKoDicomQueryRetrieveResults_SeriesEntry* series);
    void RetrieveStudyForView(const CString& studyUid);
    void SetViewButtons(const char* view, const char* viewHelp, const char* burn, const char* burnHelp, BOOL enable);

    CQuillmossKRMDlg& m_dialog;
    COCTRLPColorStatic m_title;
    COCTRLPColorStatic m_specification;
    COCTRLPBitmapButton m_clear;
    COCTRLPBitmapButton m_recent;
    COCTRLPButtonWithHelp m_query;
    CComboBox m_mode;
    COCTRLPButtonWithHelp m_queryAll;
    COCTRLPTreeViewCtrl m_results;
    COIPThumbnailCtrl m_stamps;
    COCTRLPBitmapButton m_showStamps;
    COCTRLPBitmapButton m_groupStamps;
    COCTRLPButtonWithHelp m_displayStudies;
    COCTRLPButtonWithHelp m_view;
    COCTRLPButtonWithHelp m_burnExport;
    COCTRLPButtonWithHelp m_goBack;
    COSPImageList m_icons;
    COSPTimer m_timer;
    Ko::Dicom::Dataset m_identifier;
    QueryResultsMap m_studyMap;
    QueryPatients m_patients;
    COCTRLPScrollableOptionsList m_fieldList;
    std::unique_ptr<CKoDicomImageWrapperList> m_stampList;
    int m_veterinaryColumns = -1;
    BOOL m_stampsShown = FALSE;
    std::vector<HTREEITEM> m_snapshot;
    BOOL m_hasSnapshot = FALSE;
    BOOL m_bridgedPending = FALSE;
    CString m_viewCaption, m_viewHelp, m_burnExportCaption;
    BOOL m_controlsMade = FALSE;
    CPageKeyboardArea m_keyboardArea;
    std::unique_ptr<COLPLayoutOrganizer> m_stampGroups;
    // Series Instance UID of a group -> the Study Instance UID of its images.
    std::map<CString, CString> m_groupStudies;
    CStringArray m_localFiles;
    CKoDicomInfoPatientList m_localFilePatients;
    COCTRLPBitmapButton m_correctData;
    COCTRLPBitmapButton m_allowEntry;
    CToolTipCtrl m_toolTip;
    // The tip's text outlives the request that asked for it.
    char m_toolTipText[1024] = {};
    std::unique_ptr<COCTRLPGraphicButtonPopup> m_extensions;
};
