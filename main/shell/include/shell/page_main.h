// CPageMain: the start page (page 129) of the main dialog. It shows the
// open database and the signed-in user, offers the capture and viewing
// roads (or one Start button that counts down on single-purpose stations),
// Forward Images with the backlog, Select Database, and the Advanced User
// Tools pop-up. Every command checks database access, the permission and
// the audit-trail connection as it needs them, records its audit event,
// and hands the work on.
#pragma once

#include <map>
#include <memory>

#include "controls/animation_control.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/property_sheet.h"
#include "shell/main_dialog.h"

class CQuillmossKRMDlg;

class CPageMain : public CPropertyPage {
public:
    static constexpr UINT IDD = kPageMain;
    static constexpr UINT IDC_ANIMATION = 1002;
    // The clip (resource type "AVI") and the square it plays in.
    static constexpr UINT kClipResource = 153;
    static constexpr int kClipSize = 96;
    static constexpr UINT IDC_CAPTURE_IMAGES = 1005;
    static constexpr UINT IDC_SELECT_DATABASE = 1006;
    static constexpr UINT IDC_VIEW_IMAGES = 1007;
    static constexpr UINT IDC_SUMMARY = 1008;
    static constexpr UINT IDC_ADVANCED_TOOLS = 1009;
    static constexpr UINT IDC_START = 1010;
    static constexpr UINT IDC_FORWARD_IMAGES = 1013;
    // Tools of the pop-up list.
    static constexpr UINT ID_PREFERENCES = 1004;
    static constexpr UINT ID_IMPORT_PATIENT_LIST = 1011;
    static constexpr UINT ID_IMPORT_WORKLIST = 1012;
    static constexpr UINT ID_PURGE_IMAGES = 1014;
    static constexpr UINT ID_DATA_CORRECTION = 1055;
    static constexpr UINT ID_REPORT_GENERATOR = 1056;
    static constexpr UINT ID_CLEAN_DATABASE = 1057;
    static constexpr UINT ID_AUTO_MATCH_LIST = 1058;
    static constexpr UINT ID_MRU_PATIENT_LIST = 331;
    static constexpr UINT ID_MONITOR_TEST_PATTERN = 126;
    static constexpr UINT ID_IMPORT_IMAGES = 127;
    static constexpr UINT ID_LINKS = 128;
    static constexpr UINT ID_AUTO_DISCOVER = 129;
    static constexpr UINT ID_LOGOFF = 130;
    static constexpr UINT ID_CONNECT_AUDIT_TRAIL = 131;
    static constexpr UINT ID_IMAGE_DESKTOP = 1127;
    static constexpr UINT ID_FIX_FORWARDING_ERRORS = 1561;
    static constexpr UINT ID_LIST_FORWARDING = 1562;
    static constexpr UINT kCountdownTimer = 1;
    static constexpr UINT kFirstActivationTimer = 2;

    CPageMain();
    ~CPageMain() override;

    void SetMainDialog(CQuillmossKRMDlg* dialog) { m_mainDialog = dialog; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL DestroyWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void UpdateForwardingStatus();
    void UpdateSummary();
    void UpdateMainButtons();
    void UpdateStartButtonText();
    void UpdatePurgeToolTip();
    void UpdateSelectDatabaseButton();
    void BuildToolsList();
    // Asks for a login until one succeeds or the operator quits (the main
    // window is then closed); TRUE after a login.
    BOOL EnsureLogin();

    void OnCaptureImages();
    void OnViewImages();
    // The page a road of the start page opens: its first page, else the
    // retrieved-images page; 0 when neither is in the program.
    UINT RoadPage(UINT firstPage) const;
    void OnStart();
    void OnSelectDatabase();
    void OnAdvancedUserTools();
    // The Import Images tool: the checks, the update options (asked for when
    // the import options prompt is on), the as-is question, then the tools'
    // import with the file pattern "*.*".
    void OnImportImages();
    // Forward Images: the queue sent now unless the background storing runs,
    // then the status read again.
    void OnForwardImages();
    // Fix Forwarding Errors: the failed forwards listed while the background
    // forwarding holds still.
    void OnFixForwardingErrors();
    // List Images For Forwarding: the to-store queue listed, unless a
    // background pass is storing.
    void OnListImagesForForwarding();
    void OnImportPatientList();
    void OnImportWorklist();
    void OnDataCorrection();
    // Clean Database: the cleaning settings' questions, then the move.
    void OnCleanDatabase();
    // Report Generator: the outside program over the current database,
    // waited for until it ends.
    void OnReportGenerator();
    // The report generator's program file in the program folder.
    static CString GetReportGeneratorPath();
    // Preferences: only a directory user holding "Preferences" or the
    // administrator (signed in again) opens the dialog; the additional
    // databases, the audit trail and the discovered servers are let go while
    // it runs, its changes are applied afterwards, and the operator signs
    // in again under the new settings.
    void OnPreferences();

    int GetCountdown() const { return m_countdown; }
    COCTRLPButtonWithHelp& GetCaptureButton() { return m_capture; }
    COCTRLPButtonWithHelp& GetViewButton() { return m_view; }
    COCTRLPButtonWithHelp& GetStartButton() { return m_start; }
    COCTRLPButtonWithHelp& GetForwardButton() { return m_forward; }
    COCTRLPButtonWithHelp& GetSelectDatabaseButton() { return m_selectDatabase; }
    COCTRLPButtonWithHelp& GetToolsButton() { return m_tools; }
    COCTRLPAnimationControl& GetAnimation() { return m_animation; }
    COCTRLPColorStatic& GetSummary() { return m_summary; }
    // Null when the pop-up could not be made.
    COCTRLPGraphicButtonListCtrl* GetToolsList() const { return m_toolsPopup.GetList(); }
    COCTRLPGraphicButtonListCtrl* GetForwardingList() const;

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnEraseBkgnd(CDC* dc) override;

    // The links of the tools list's Links entries, by command id.
    const std::map<UINT, CString>& GetLinkValues() const { return m_linkValues; }

private:
    std::map<UINT, CString> m_linkValues;
    enum Databases : unsigned {
        kImages = 1,
        kPatients = 2,
        kWorklist = 4,
        kToStore = 8,
        kFailedStores = 16,
    };
    BOOL CheckDatabaseAccess(unsigned databases);
    BOOL CheckAuditConnection();
    void ArrangeMainButtons();
    void CreateToolsList();
    void RunTool(UINT id);
    void OpenClip();
    void ApplyButtonStyles();

    COCTRLPButtonWithHelp m_tools, m_selectDatabase, m_forward, m_start;
    COCTRLPColorStatic m_summary;
    COCTRLPButtonWithHelp m_view, m_capture;
    COCTRLPAnimationControl m_animation;
    CQuillmossKRMDlg* m_mainDialog = nullptr;
    int m_countdown = -1;
    int m_firstActivation = 1;
    COCTRLPGraphicButtonPopup m_toolsPopup;
};
