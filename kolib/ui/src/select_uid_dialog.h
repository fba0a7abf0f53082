// The UID picker (Ko::Dialogs::IBrowseDicomUidsDialog): the UID dictionary
// in a property grid, names in the first column and UIDs in the second,
// searched by name or UID as typed; with more than one kind bit the entries
// sit under collapsed category headings.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "Ko/ClientString.h"
#include "Ko/DicomDictionary.h"
#include "Ko/Dialogs.h"
#include "Ko/Handle.h"
#include "dialog_object.h"

namespace Vu::Dialogs {

class SelectDicomUidDialog final : public DialogObject<SelectDicomUidDialog, Ko::Dialogs::IBrowseDicomUidsDialog> {
public:
    static constexpr UINT kGridId = 1001;
    static constexpr UINT kLabelId = 1002;
    static constexpr UINT kEditId = 1003;

    // Set by library code that makes the dialog itself, before it is shown;
    // both go to the enumerator, the kind mask also decides the title and
    // the grouping.
    uint32_t kindMask = 0;
    uint32_t secondMask = 0;

    HRESULT Reserved1(uint32_t value) override;
    HRESULT Reserved2(uint32_t value) override;
    HRESULT ExcludeUid(KoString* uid) override;
    HRESULT GetSelectedUid(KoString** out) override;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnOK() override;
    void OnCommand(UINT id, UINT code, HWND control) override;
    Ko::MessageResult OnNotify(NMHDR* header) override;

private:
    void Refresh();
    void Search();
    void Fill();
    void Layout();
    HWND Item(UINT id) const;
    bool Grouped() const;

    std::string m_search;
    std::set<std::string> m_excluded;
    Ko::String m_selected;
    Ko::Handle<Ko::Dicom::IEnumUid> m_uids;
    int m_searches = 0;
    Ko::DialogLayout m_layout;
};

}  // namespace Vu::Dialogs
