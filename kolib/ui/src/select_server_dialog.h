// The server list (Ko::Dialogs::ISelectDicomServerDialog): the definitions
// of "Servers.config" with their endpoints; pick, add, edit or delete one.
// As a page of the server manager, adding and editing go to the host's
// editor page; alone, to a modal editor.
#pragma once

#include "Ko/DicomServers.h"
#include "Ko/Dialogs.h"
#include "Ko/Handle.h"
#include "dialog_object.h"

namespace Vu::Dialogs {

class SelectDicomServerDialog final
    : public DialogObject<SelectDicomServerDialog, Ko::Dialogs::ISelectDicomServerDialog> {
public:
    static constexpr UINT kTestId = 1001;
    static constexpr UINT kListId = 1002;
    static constexpr UINT kAddId = 1003;
    static constexpr UINT kEditId = 1004;
    static constexpr UINT kDeleteId = 1005;

    HRESULT SetServer(Ko::IPropertySet* settings) override;
    HRESULT GetServer(Ko::IPropertySet** out) override;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnOK() override;
    void OnCommand(UINT id, UINT code, HWND control) override;
    Ko::MessageResult OnNotify(NMHDR* header) override;

    // The store the list shows (the host saves its editor's servers here).
    Ko::Dicom::Services::IServerStore* Store() const { return m_store.Get(); }
    // Lists the store again (the host, after saving into it).
    void Fill();

private:
    void Layout();
    void SetTitle();
    void UpdateButtons();
    HWND Item(UINT id) const;
    std::string SelectedName() const;
    Ko::Handle<Ko::Dicom::Services::IServer> FindSelected() const;
    // Sends a page request to the parent; false when no parent took it.
    bool RequestEditor(Ko::Dicom::Services::IServer* server);
    void EditAlone(Ko::Dicom::Services::IServer* server);
    // Save (and the call before it) reported to the user when it fails;
    // true when everything succeeded.
    bool Saved(HRESULT before);

    Ko::Handle<Ko::Dicom::Services::IServerStore> m_store;
    Ko::Handle<Ko::Dicom::Services::IServer> m_server;
    Ko::DialogLayout m_layout;
};

}  // namespace Vu::Dialogs
