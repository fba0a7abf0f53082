// The certificate manager (Ko::Dialogs::IManageCertificatesDialog): the
// library's own certificate store, the one TLS client certificates of
// server definitions come from; import a certificate from a file, remove
// one. Every row keeps the certificate it shows, so "-" removes exactly it.
#pragma once

#include <vector>

#include "Ko/Certificate.h"
#include "Ko/Dialogs.h"
#include "Ko/Handle.h"
#include "dialog_object.h"

namespace Vu::Dialogs {

class ManageCertificatesDialog final
    : public DialogObject<ManageCertificatesDialog, Ko::Dialogs::IManageCertificatesDialog> {
public:
    static constexpr UINT kListId = 1001;
    static constexpr UINT kAddId = 1002;
    static constexpr UINT kRemoveId = 1003;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    void OnCommand(UINT id, UINT code, HWND control) override;
    Ko::MessageResult OnNotify(NMHDR* header) override;

private:
    void Refresh();
    void Fill();
    void Import();
    void RemoveSelected();
    void UpdateButtons();
    void Layout();
    HWND Item(UINT id) const;
    // Shows the thread's last error (or the code's) under "Certificate Error".
    void ShowError(HRESULT code);

    Ko::Handle<Ko::ICertificateStore> m_store;
    std::vector<Ko::Handle<Ko::ICertificate>> m_rows;  // the certificate of each row, by item data
    Ko::DialogLayout m_layout;
};

}  // namespace Vu::Dialogs
