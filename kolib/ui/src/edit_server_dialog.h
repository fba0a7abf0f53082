// The server editor (Ko::Dialogs::IEditDicomServerDialog): one DICOM server
// definition's name, endpoint, TLS client certificate, AE titles, optional
// parameters and (through "Manage Roles") its association profile. OK
// rebuilds the held definition from the form; the caller stores it.
#pragma once

#include <string>
#include <vector>

#include "Ko/DicomServers.h"
#include "Ko/Dialogs.h"
#include "Ko/Handle.h"
#include "Ko/PropertySet.h"
#include "dialog_object.h"

namespace Vu::Dialogs {

class EditDicomServerDialog final : public DialogObject<EditDicomServerDialog, Ko::Dialogs::IEditDicomServerDialog> {
public:
    static constexpr UINT kTestId = 1001;
    static constexpr UINT kNameLabelId = 1002;
    static constexpr UINT kNameId = 1003;
    static constexpr UINT kEndpointLabelId = 1004;
    static constexpr UINT kSchemeId = 1005;
    static constexpr UINT kEndpointId = 1006;
    static constexpr UINT kCertificateLabelId = 1007;
    static constexpr UINT kCertificateId = 1008;
    static constexpr UINT kCertificatesId = 1009;
    static constexpr UINT kCalledId = 1010;
    static constexpr UINT kCalledLabelId = 1011;
    static constexpr UINT kCallingId = 1012;
    static constexpr UINT kCallingLabelId = 1013;
    static constexpr UINT kRolesId = 1014;
    static constexpr UINT kParametersLabelId = 1017;
    static constexpr UINT kParametersId = 1018;
    static constexpr UINT kAddParameterId = 1019;
    static constexpr UINT kRemoveParameterId = 1020;

    HRESULT SetServer(Ko::IPropertySet* settings) override;
    HRESULT GetServer(Ko::IPropertySet** out) override;

    // The host's hold on the edited definition: null for a new server.
    void SetHeldServer(Ko::Dicom::Services::IServer* server);
    Ko::Dicom::Services::IServer* HeldServer() const { return m_server.Get(); }
    // The store a new server's name must not be taken in: the one the
    // caller saves into. Without one the editor opens the server store.
    void SetNameStore(Ko::Dicom::Services::IServerStore* store) { m_names = Ko::Handle<Ko::Dicom::Services::IServerStore>(store); }

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnOK() override;
    void OnCommand(UINT id, UINT code, HWND control) override;
    Ko::MessageResult OnNotify(NMHDR* header) override;

private:
    int Scheme() const;
    Ko::PropertySet Settings() const;
    void Load();
    void FillCertificates();
    void LoadFields();
    void SchemeChanged();
    void SelectCertificate();
    void FillParameters();
    void AddParameter();
    void RemoveParameter();
    void ManageRoles();
    void ManageCertificates();
    // Rebuilds the held definition from the form; with checks the first
    // failing one is shown and the answer is false.
    bool Apply(bool checks);
    bool NameTaken(const std::string& name);
    void Layout();
    HWND Item(UINT id) const;

    Ko::Handle<Ko::Dicom::Services::IServer> m_server;
    Ko::Handle<Ko::Dicom::Services::IServerStore> m_names;
    // Started without a definition: OK must not take a stored server's name.
    bool m_new = true;
    Ko::PropertySet m_catalogue{nullptr};
    std::vector<std::string> m_subjects;  // the certificate list's texts
    Ko::DialogLayout m_layout;
    int m_fieldWidth = 0;
    int m_rowHeight = 0;
    int m_labelWidth = 0;
    int m_linkHeight = 0;
};

}  // namespace Vu::Dialogs
