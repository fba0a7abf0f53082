// The interface font of the preferences. The font objects stay for the life
// of the program, one per size: a window styled while another size was set
// keeps a valid font after the size changes.
#include <map>
#include <memory>

#include "controls/dialog_styling.h"
#include "controls/program_look.h"
#include "platform/ui/wnd.h"
#include "utility_ui/font_sizes.h"

namespace {

LOGFONT InterfaceLogFont(int size)
{
    LOGFONT font = OSPMakeLogFont("MS Shell Dlg", size, FALSE, FALSE, CLEARTYPE_QUALITY);
    OSPFontPointsToHeightForDisplay(font);
    return font;
}

}  // namespace

CFont* OCTRLPInterfaceFontOfSize(int size)
{
    if (size == 0)
        return nullptr;
    // Never freed: windows may hold on to these until the program ends.
    static auto* fonts = new std::map<int, std::unique_ptr<CFont>>;
    auto found = fonts->find(size);
    if (found == fonts->end()) {
        std::unique_ptr<CFont> made = OSPCreateFontFromLogFont(InterfaceLogFont(size));
        if (!made)
            return nullptr;
        found = fonts->emplace(size, std::move(made)).first;
    }
    return found->second.get();
}

void ApplyInterfaceFont(CWnd* window)
{
    if (!window || !window->GetSafeHwnd() || interfaceFontSize == 0)
        return;
    if (CFont* font = OCTRLPInterfaceFontOfSize(interfaceFontSize))
        window->SetFont(font, TRUE);
}

void ApplyListControlFont(CWnd* list)
{
    if (!list || !list->GetSafeHwnd())
        return;
    if (interfaceFontSize != 0) {
        ApplyInterfaceFont(list);
        return;
    }
    CWnd* parent = list->GetParent();
    list->SetFont(parent ? parent->GetFont() : nullptr, TRUE);
}

void GetInterfaceLogFont(LOGFONT& font)
{
    font = InterfaceLogFont(interfaceFontSize != 0 ? interfaceFontSize : 100);
}
