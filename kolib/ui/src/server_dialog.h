// The five-page DICOM server manager (Ko::Dialogs::IDicomServerDialog): the
// server list, the server editor, the certificate manager, the association
// profile editor and the abstract syntax editor as child pages of one
// resizable window. Pages ask for one another with page requests; the host
// shows the page asked for, relabels its two buttons and, when a page is
// confirmed, writes its result where it belongs.
#pragma once

#include "Ko/DicomServers.h"
#include "Ko/Dialogs.h"
#include "Ko/Handle.h"
#include "abstract_syntax_dialog.h"
#include "dialog_object.h"
#include "edit_server_dialog.h"
#include "manage_certificates_dialog.h"
#include "select_server_dialog.h"
#include "service_profile_dialog.h"

namespace Vu::Dialogs {

class DicomServerDialog final : public DialogObject<DicomServerDialog, Ko::Dialogs::IDicomServerDialog> {
public:
    static constexpr int kListPage = 0;
    static constexpr int kEditorPage = 1;
    static constexpr int kCertificatesPage = 2;
    static constexpr int kProfilePage = 3;
    static constexpr int kAbstractSyntaxPage = 4;
    static constexpr int kPageCount = 5;

    DicomServerDialog();

    HRESULT SetServer(Ko::IPropertySet* settings) override;
    HRESULT GetServer(Ko::IPropertySet** out) override;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnOK() override;
    bool OnCancel() override;
    Ko::MessageResult OnNotify(NMHDR* header) override;
    void OnDestroy() override;

    int CurrentPage() const { return m_current; }
    HWND PageWindow(int page) const { return page >= 0 && page < kPageCount ? m_pages[page] : nullptr; }
    Ko::DialogHandle* Page(int page) const;
    SelectDicomServerDialog* ListPage() const { return m_list.Get(); }
    EditDicomServerDialog* EditorPage() const { return m_editor.Get(); }
    EditDicomServiceProfileDialog* ProfilePage() const { return m_profile.Get(); }
    EditDicomServiceAbstractSyntaxDialog* AbstractSyntaxPageDialog() const { return m_abstract.Get(); }

private:
    // The page shown from now on; false, so that the dialog stays open.
    bool GoTo(int page);
    void SetButtonTexts();
    void Layout();
    bool SaveEditedServer();
    void StoreAbstractSyntax();

    Ko::Handle<SelectDicomServerDialog> m_list;
    Ko::Handle<EditDicomServerDialog> m_editor;
    Ko::Handle<ManageCertificatesDialog> m_certificates;
    Ko::Handle<EditDicomServiceProfileDialog> m_profile;
    Ko::Handle<EditDicomServiceAbstractSyntaxDialog> m_abstract;
    HWND m_pages[kPageCount] = {};
    int m_current = 0;
    bool m_openedOnServer = false;
    Ko::Handle<Ko::Dicom::Services::IServer> m_server;
    Ko::DialogLayout m_layout;
};

}  // namespace Vu::Dialogs
