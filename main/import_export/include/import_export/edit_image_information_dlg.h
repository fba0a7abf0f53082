// CEditImageInformationDlg: the "Edit Image Information" dialog over one or
// more images held in memory. It edits the patient, study, series and image
// attributes of every image of its list in place (the study group only when
// the images share one study, the series group one series, the image group
// one image), records each change in the image's revision history and in
// the audit trail, and tells the caller through m_changed. It writes no file
// and no database entry: after OK with a change the caller saves the images.
// An OK that fails part-way (a date rejected) leaves the dialog open; a
// scratch copy of the first image is validated first, so a date error
// changes no image.
//
// The list owns its wrappers: a caller that lends its own wrapper removes
// it again (CKoDicomImageWrapperList::Remove) before the dialog goes.
#pragma once

#include <memory>
#include <vector>

#include "Ko/DicomDataset.h"
#include "controls/teeth_definition.h"
#include "controls/tooth_selection_control.h"
#include "controls/two_string_combo_box.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/image_viewer_control.h"
#include "import_export_interface/edit_image_information.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "utility/teeth_selection.h"

class COIPImage;

// Image operations clicked in the preview, applied to the pixel data once
// on OK in a fixed order: rotation, inversion, vertical, horizontal flip.
struct PendingImageOperations {
    int32_t rotation = 0;  // 0, 90, 180 or 270 degrees clockwise
    BOOL invert = FALSE;
    BOOL flipVertical = FALSE;
    BOOL flipHorizontal = FALSE;
};

class CEditImageInformationDlg : public CDialog {
public:
    static constexpr UINT IDD = 13078;
    // Patient.
    static constexpr UINT IDC_PATIENT_ID = 13089;
    static constexpr UINT IDC_LAST_NAME = 1267;
    static constexpr UINT IDC_FIRST_NAME = 1269;
    static constexpr UINT IDC_BIRTH_YEAR = 1304, IDC_BIRTH_MONTH = 1043, IDC_BIRTH_DAY = 1458;
    static constexpr UINT IDC_SEX = 1171;
    static constexpr UINT IDC_OTHER_IDS = 13093;
    static constexpr UINT IDC_PATIENT_COMMENTS = 13103;
    static constexpr UINT IDC_BRANCH = 1686;
    static constexpr UINT IDC_SPECIES = 1660;
    static constexpr UINT IDC_BREED = 1657;
    static constexpr UINT IDC_CORRECT_FROM_DATABASE = 1649;
    // Study.
    static constexpr UINT IDC_ACCESSION = 13163;
    static constexpr UINT IDC_STUDY_YEAR = 1306, IDC_STUDY_MONTH = 1048, IDC_STUDY_DAY = 1460;
    static constexpr UINT IDC_STUDY_ID = 13094;
    static constexpr UINT IDC_REFERRING = 13099;
    static constexpr UINT IDC_STUDY_DESCRIPTION = 13095;
    static constexpr UINT IDC_STUDY_UID = 13096;
    static constexpr UINT IDC_NEW_STUDY_UID = 1591;
    // Series.
    static constexpr UINT IDC_SERIES_NUMBER = 13114;
    static constexpr UINT IDC_SERIES_YEAR = 1310, IDC_SERIES_MONTH = 1055, IDC_SERIES_DAY = 1464;
    static constexpr UINT IDC_SERIES_DESCRIPTION = 13117;
    static constexpr UINT IDC_SERIES_UID = 13097;
    static constexpr UINT IDC_NEW_SERIES_UID = 1592;
    // Image.
    static constexpr UINT IDC_MODALITY = 1057;
    static constexpr UINT IDC_ACQUISITION_YEAR = 1308, IDC_ACQUISITION_MONTH = 1051, IDC_ACQUISITION_DAY = 1462;
    static constexpr UINT IDC_INSTANCE_NUMBER = 1073;
    static constexpr UINT IDC_ACQUISITION_NUMBER = 13109;
    static constexpr UINT IDC_IMAGE_COMMENTS = 13111;
    static constexpr UINT IDC_ORIGINAL = 1369, IDC_PRIMARY = 1371, IDC_GHOSTED = 1376, IDC_RETAKEN = 1377;
    static constexpr UINT IDC_BODY_PART = 1059;
    static constexpr UINT IDC_TEETH = 1517;
    static constexpr UINT IDC_PREVIEW = 1518;
    static constexpr UINT IDC_ROTATE = 1520, IDC_INVERT = 1521, IDC_FLIP_VERTICAL = 1523, IDC_FLIP_HORIZONTAL = 1522;
    static constexpr UINT IDC_REVISIONS = 1567;
    static constexpr UINT IDC_HEADER = 1314;

    explicit CEditImageInformationDlg(CWnd* parent = nullptr);
    ~CEditImageInformationDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;

    // Filled by the caller before DoModal; owns its wrappers.
    CKoDicomImageWrapperList m_images;
    // TRUE once any image was changed (or the preview was operated on).
    BOOL m_changed = FALSE;
    qm::import_export::EditingRights m_rights;

    // The multiple-selection flags, computed when the dialog opens.
    BOOL HasMultiplePatients() const { return m_multiplePatients; }
    BOOL HasMultipleStudies() const { return m_multipleStudies; }
    BOOL HasMultipleSeries() const { return m_multipleSeries; }
    BOOL HasMultipleImages() const { return m_multipleImages; }
    const PendingImageOperations& GetPendingOperations() const { return m_pending; }
    const tagOSPTeethSelection& GetTeethSelection() const { return m_teeth; }
    COCTRLPToothControl_Human& GetToothChart() { return m_teethChart; }
    COCTRLP2StringComboBox& GetModalityList() { return m_modality; }
    COIPImageViewerControl& GetPreview() { return m_preview; }
    const COIPImage* GetPreviewImage() const { return m_previewImage.get(); }

    // Applies the fields to one dataset (validation mode: no audit and no
    // pixel operations); FALSE after a date message.
    BOOL ApplyToImage(const Ko::Dicom::Dataset& dataset, BOOL validation);

protected:
    void CreateControls() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct DateControls {
        CEdit year, month, day;
    };
    BOOL InitializeImages();
    void UpdateHeaderText();
    void UpdateControlStates();
    void LoadFields();
    void LoadDate(DateControls& date, const Ko::Dicom::Dataset& dataset, uint32_t tag, BOOL always);
    void FillSpeciesList();
    void FillBranchOfServiceList();
    void OnSpeciesChanged();
    void FillBreedList(const char* selectDescription);
    void OnModalityChanged();
    void OnCorrectFromDatabase();
    void OnGenerateStudyUid();
    void OnGenerateSeriesUid();
    void OnImageOperation(UINT id);
    BOOL ApplyChanges();
    void ApplyText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text, BOOL multiValued);
    void ApplyTextField(const Ko::Dicom::Dataset& dataset, uint32_t tag, CWnd& control, BOOL multiValued);
    void ApplyNumberField(const Ko::Dicom::Dataset& dataset, uint32_t tag, CWnd& control);
    void ApplyPatientName(const Ko::Dicom::Dataset& dataset);
    BOOL ApplyDateFields(const Ko::Dicom::Dataset& dataset, uint32_t tag, DateControls& date, const char* name,
                         BOOL emptyAllowed);
    void ApplyDate(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE date);
    void ApplySpeciesAndBreed(const Ko::Dicom::Dataset& dataset);
    void ApplyImageType(const Ko::Dicom::Dataset& dataset);
    void ApplyImageOperations(CKoDicomImageWrapper* wrapper, const Ko::Dicom::Dataset& dataset);
    void RecordTextRevision(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* previous);
    void RecordDateRevision(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE previous);
    void RecordTeethRevision(const Ko::Dicom::Dataset& dataset);
    void AuditImageChanges(const Ko::Dicom::Dataset& dataset);
    void ShowRevisions();
    CString SelectedSpeciesCode();
    CString SelectedBreedCode();

    // Set while an apply runs: whether it writes (normal mode) and whether
    // it recorded a change of the image.
    BOOL m_validation = FALSE;
    BOOL m_imageChanged = FALSE;
    Ko::Dicom::Dataset m_revision{nullptr};
    CString m_loadedBodyPart;
    BOOL m_multiplePatients = FALSE, m_multipleStudies = FALSE, m_multipleSeries = FALSE, m_multipleImages = FALSE;
    tagOSPTeethSelection m_teeth{};
    tagOSPTeethSelection m_loadedTeeth{};
    COSPTeethDefinition m_teethDefinition;
    PendingImageOperations m_pending;
    std::unique_ptr<COIPImage> m_previewImage;

    CStatic m_header;
    CEdit m_patientId, m_lastName, m_firstName, m_otherIds, m_patientComments;
    DateControls m_birth;
    CComboBox m_sex, m_branch, m_species, m_breed;
    CButton m_correctFromDatabase;
    CEdit m_accession, m_studyId, m_referring, m_studyDescription, m_studyUid;
    DateControls m_studyDate;
    CButton m_newStudyUid;
    CEdit m_seriesNumber, m_seriesDescription, m_seriesUid;
    DateControls m_seriesDate;
    CButton m_newSeriesUid;
    COCTRLP2StringComboBox m_modality;
    DateControls m_acquisitionDate;
    CEdit m_instanceNumber, m_acquisitionNumber, m_imageComments;
    CButton m_original, m_primary, m_ghosted, m_retaken;
    CComboBox m_bodyPart;
    COCTRLPToothControl_Human m_teethChart;
    COIPImageViewerControl m_preview;
    CButton m_rotate, m_invert, m_flipVertical, m_flipHorizontal;
    CEdit m_revisions;
    CButton m_ok, m_cancel;
    // Labels of each group, enabled with it.
    std::vector<std::unique_ptr<CStatic>> m_labels;
    std::vector<CWnd*> m_patientGroup, m_studyGroup, m_seriesGroup, m_imageGroup, m_acquisitionGroup,
        m_operationsGroup, m_typeGroup;
    CStatic* m_breedLabel = nullptr;
};
