// The tag picker (Ko::Dialogs::IBrowseDicomTagsDialog): the tag dictionary
// in a list narrowed by a name or leading hexadecimal digits typed into an
// edit; the chosen tags come back as group << 16 | element.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Ko/Dialogs.h"
#include "dialog_object.h"

namespace Vu::Dialogs {

class SelectDicomTagDialog final : public DialogObject<SelectDicomTagDialog, Ko::Dialogs::IBrowseDicomTagsDialog> {
public:
    static constexpr UINT kLabelId = 1001;
    static constexpr UINT kEditId = 1002;
    static constexpr UINT kListId = 1003;

    HRESULT SetSingleSelection(BOOL single) override;
    HRESULT ExcludeTag(uint32_t tag) override;
    UINT GetSelectedCount() override;
    HRESULT GetSelectedTags(uint32_t* tags, UINT capacity) override;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND owner) override;
    Ko::MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnOK() override;
    void OnCommand(UINT id, UINT code, HWND control) override;
    Ko::MessageResult OnNotify(NMHDR* header) override;

private:
    void Fill();
    void Layout();
    HWND Item(UINT id) const;

    bool m_single = false;
    std::set<uint32_t> m_excluded;
    std::vector<uint32_t> m_selected;
    std::string m_filter;
    Ko::DialogLayout m_layout;
};

}  // namespace Vu::Dialogs
