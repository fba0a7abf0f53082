// CServerDefinitionDlg ("Server Definition"): one DICOM server
// definition on seven pages (General, Encryption, Image Routing, Blocked
// Tags, Mandatory Tags, Name Format, Data Representation). The opener copies
// a definition into m_server, sets the communication options of the C-ECHO
// and takes m_server back after OK. A page loads its controls when it becomes
// active and stores them when left; OK and Verify store every page that was
// made, then validate.
//
// The routing page's Add and Modify and the tag pages' Modify List call
// m_editRule and m_selectTags, which open the tag/value and the tag selection
// dialogs; an opener (or a test) may put others in their place.
#pragma once

#include <functional>
#include <vector>

#include "controls/dialog_base.h"
#include "controls/owner_drawn_button.h"
#include "controls/property_sheet_control.h"
#include "dicom_client/server_entry.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/static_ctrl.h"

class CKoDicomLogging;

// Edits one routing rule (preset with it when asked); TRUE on OK.
using ServerRuleEditor = std::function<BOOL(CWnd* parent, _KoDICOMTagValuePair& rule, BOOL preset)>;
// Lets the user check tags under the prompt, preset with the list; TRUE on OK.
using ServerTagSelector = std::function<BOOL(CWnd* parent, const char* prompt, std::vector<uint32_t>& tags)>;

// Of two rules with equal tags and values equal without regard to case the
// earlier goes.
void RemoveDuplicateRoutingRules(std::vector<_KoDICOMTagValuePair>& rules);

class CServerPage1 : public CPropertyPage {
public:
    static constexpr UINT IDD = 1172;
    explicit CServerPage1(CKoDicomServerEntry& server);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void Load();
    void Store();

    CEdit m_name, m_serverAe, m_host, m_port, m_clientAe, m_clientPort, m_institution, m_department, m_address;
    CButton m_storage, m_retrieval, m_worklist, m_overwrite;

protected:
    void CreateControls() override;

private:
    CKoDicomServerEntry& m_server;
    CStatic m_labels[10];
};

class CServerPage2 : public CPropertyPage {
public:
    static constexpr UINT IDD = 1192;
    explicit CServerPage2(CKoDicomServerEntry& server);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void Load();
    void Store();

    CComboBox m_encryption;
    CEdit m_certificate;
    CButton m_browse;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CKoDicomServerEntry& m_server;
    CStatic m_labels[2];
};

class CServerPage3 : public CPropertyPage {
public:
    static constexpr UINT IDD = 1194;
    CServerPage3(CKoDicomServerEntry& server, const ServerRuleEditor& editRule);
    BOOL OnSetActive() override;
    void Refill();
    void UpdateButtons();
    void OnAdd();
    void OnModify();
    void OnDelete();

    CListCtrl m_list;
    CButton m_add, m_modify, m_delete;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CKoDicomServerEntry& m_server;
    const ServerRuleEditor& m_editRule;
};

// The Blocked Tags (1196) and Mandatory Tags (1229) pages.
class CServerTagsPage : public CPropertyPage {
public:
    CServerTagsPage(UINT templateId, const char* caption, std::vector<uint32_t>& tags, const char* prompt,
                    const ServerTagSelector& selectTags);
    BOOL OnSetActive() override;
    void Refill();
    void OnModifyList();

    CListCtrl m_list;
    CButton m_modifyList;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<uint32_t>& m_tags;
    const char* m_prompt;
    const ServerTagSelector& m_selectTags;
};

class CServerPage5 : public CPropertyPage {
public:
    static constexpr UINT IDD = 1200;
    explicit CServerPage5(CKoDicomServerEntry& server);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void Load();
    void Store();

    CEdit m_format;
    CStatic m_help;

protected:
    void CreateControls() override;

private:
    CKoDicomServerEntry& m_server;
    CStatic m_label;
};

class CServerPage6 : public CPropertyPage {
public:
    static constexpr UINT IDD = 1221;
    explicit CServerPage6(CKoDicomServerEntry& server);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void Load();
    void Store();

    CButton m_options[8];
    CComboBox m_packageLength;

protected:
    void CreateControls() override;

private:
    CKoDicomServerEntry& m_server;
    CStatic m_label;
};

class CServerDefinitionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 1198;
    static constexpr UINT IDC_PAGES = 1000;
    static constexpr UINT IDC_VERIFY = 1208;

    explicit CServerDefinitionDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Stores the made pages and validates; a failure has been shown.
    BOOL Validate();
    void OnVerify();

    CKoDicomServerEntry m_server;
    // The communication options passed on to the C-ECHO.
    CKoDicomLogging* m_log = nullptr;
    DWORD m_echoFlags = 0;
    ServerRuleEditor m_editRule;
    ServerTagSelector m_selectTags;

    CServerPage1& General() { return m_general; }
    CServerPage2& Encryption() { return m_encryption; }
    CServerPage3& Routing() { return m_routing; }
    CServerTagsPage& BlockedTags() { return m_blocked; }
    CServerTagsPage& MandatoryTags() { return m_mandatory; }
    CServerPage5& NameFormat() { return m_nameFormat; }
    CServerPage6& DataRepresentation() { return m_representation; }
    COCTRLPPropertySheetControl& Pages() { return m_sheet; }
    CButton& OkButton() { return m_ok; }
    CButton& VerifyButton() { return m_verify; }
    CButton& CancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void StorePages();

    CStatic m_placeholder;
    COCTRLPButton m_ok, m_verify, m_cancel;
    CServerPage1 m_general;
    CServerPage2 m_encryption;
    CServerPage3 m_routing;
    CServerTagsPage m_blocked;
    CServerTagsPage m_mandatory;
    CServerPage5 m_nameFormat;
    CServerPage6 m_representation;
    COCTRLPPropertySheetControl m_sheet;
};
