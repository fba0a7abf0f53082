// Ko_CreateDialog: the library's dialogs by identifier, searched in the
// order of the table.
#include "dialog_object.h"

#include "Ko/PropertyDialog.h"
#include "abstract_syntax_dialog.h"
#include "edit_server_dialog.h"
#include "manage_certificates_dialog.h"
#include "property_dialog.h"
#include "select_server_dialog.h"
#include "select_tag_dialog.h"
#include "select_uid_dialog.h"
#include "server_dialog.h"
#include "service_profile_dialog.h"

#include <iterator>

namespace Vu::Dialogs {
namespace {

// The library's dialogs, in the order their identifiers are tested. The
// dialogs themselves (property dialog, DICOM server dialogs, certificate
// manager, service profile and abstract syntax editors, tag and UID
// browsers) add their rows here.
const DialogKind kDialogKinds[] = {
    {Ko::Dialogs::IPropertyDialog::IID, &MakePropertyDialog},
    {Ko::Dialogs::IDicomServerDialog::IID, &Make<DicomServerDialog>},
    {Ko::Dialogs::ISelectDicomServerDialog::IID, &Make<SelectDicomServerDialog>},
    {Ko::Dialogs::IEditDicomServerDialog::IID, &Make<EditDicomServerDialog>},
    {Ko::Dialogs::IManageCertificatesDialog::IID, &Make<ManageCertificatesDialog>},
    {Ko::Dialogs::IBrowseDicomTagsDialog::IID, &Make<SelectDicomTagDialog>},
    {Ko::Dialogs::IBrowseDicomUidsDialog::IID, &Make<SelectDicomUidDialog>},
    {Ko::Dialogs::IEditDicomServiceProfileDialog::IID, &Make<EditDicomServiceProfileDialog>},
    {Ko::Dialogs::IEditDicomServiceAbstractSyntaxDialog::IID, &Make<EditDicomServiceAbstractSyntaxDialog>},
};

}  // namespace

HRESULT CreateDialogOf(const DialogKind* kinds, size_t count, const GUID* id, void** out) noexcept
{
    if (!out)
        return SetError(E_INVALIDARG);
    *out = nullptr;
    if (!id)
        return SetError(E_INVALIDARG);
    for (size_t i = 0; i < count; ++i) {
        if (!kinds[i].make || !Ko::SameId(*id, kinds[i].id))
            continue;
        void* made = kinds[i].make();
        if (!made)
            return SetError(E_OUTOFMEMORY);
        *out = made;
        return S_OK;
    }
    return SetError(E_NOINTERFACE);
}

}  // namespace Vu::Dialogs

KO_API HRESULT Ko_CreateDialog(const GUID* id, void** out)
{
    return Vu::Dialogs::CreateDialogOf(Vu::Dialogs::kDialogKinds, std::size(Vu::Dialogs::kDialogKinds), id, out);
}
