// COtherAppFilenameDefinitionDlg: composes a file specification of an other
// application's command line ("<<TEMPFILE(DICOM;UniqueFilename NONE;J2K;
// Slice.DCM)>>") from check boxes, two lists and the file name, and opens an
// existing one into the same boxes.
#pragma once

#include "controls/dialog_base.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/static_ctrl.h"

class COtherAppFilenameDefinitionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26048;
    static constexpr UINT IDC_NOTE = 1008;
    static constexpr UINT IDC_TAGS = 1049;
    static constexpr UINT IDC_SAMPLE = 1453;
    static constexpr UINT IDC_FORMAT = 1575;
    static constexpr UINT IDC_COMPRESSION = 1674;
    static constexpr UINT IDC_TEMPORARY = 1691;
    static constexpr UINT IDC_TOUCH_UP = 1692;
    static constexpr UINT IDC_SINGLE_FRAME = 1693;
    static constexpr UINT IDC_UNIQUE = 1694;
    static constexpr UINT IDC_FILE = 2120;

    explicit COtherAppFilenameDefinitionDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // In and out; empty for a new specification.
    CString m_specification;

    // The specification the boxes describe, without ")>>".
    CString BuildSpecification() const;
    void InsertTag(int row);

    CComboBox& GetFormat() { return m_format; }
    CComboBox& GetCompression() { return m_compression; }
    CButton& GetCheckBox(UINT id);
    CEdit& GetFile() { return m_file; }
    CEdit& GetSample() { return m_sample; }
    CListBox& GetTags() { return m_tags; }
    CButton& GetOkButton() { return m_ok; }

protected:
    void CreateControls() override;

private:
    void ApplyEnabling();
    void RefreshSample();
    bool IsDicom() const;

    CStatic m_formatLabel, m_compressionLabel, m_fileLabel, m_tagsLabel, m_sampleLabel, m_note;
    CComboBox m_format, m_compression;
    CButton m_temporary, m_unique, m_touchUp, m_singleFrame;
    CEdit m_file, m_sample;
    CListBox m_tags;
    CButton m_ok, m_cancel;
};
