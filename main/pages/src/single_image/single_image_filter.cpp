/*
 * Applies the selected real-time filter to the image shown on the page and runs the commands that
 * select and configure filters. The selection is a key in the program configuration, with 0 for no
 * filter, so it is shared by everything that reads that setting. A command changes the
 * configuration first, then the buttons are updated from it, and the returned BOOL tells the page
 * whether to make its displayed image again through MakeDisplayedImage.
 */
#include "pages/single_image_filter.h"

#include "capture/iadll_manager.h"
#include "capture/iadll_rules_dlg.h"
#include "capture/real_time_filter.h"
#include "capture/real_time_filter_buttons.h"
#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "dicom_adapters/image_attributes.h"
#include "imaging/image.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr UINT kRuleChosenFilter = 339;
constexpr UINT kColourSwitch = 329;
constexpr UINT kLargeSwitch = 330;
constexpr UINT kFilterRules = 340;
constexpr UINT kFirstOptions = 32929;
constexpr UINT kLastOptions = 32958;

uint64_t CurrentKey()
{
    return theConfiguration.Read(
        [](const CProgramConfigurationFields& f) { return static_cast<uint64_t>(f.m_defaultRealTimeFilterId); });
}

// The configuration stores the key as a signed number. Casting both ways keeps all 64 bits, so a
// key with the top bit set reads back unchanged.
void SetCurrentKey(uint64_t key)
{
    theConfiguration.Change(
        [key](CProgramConfigurationFields& f) { f.m_defaultRealTimeFilterId = static_cast<int64_t>(key); });
}

// The record is large; it lives on the heap, zeroed, its size in its first word.
std::unique_ptr<tagImageAttributes> MakeAttributes(const Ko::Dicom::Dataset& dataset)
{
    auto record = std::make_unique<tagImageAttributes>();
    if (!!dataset)
        FillImageAttributes(dataset, *record);
    return record;
}

}  // namespace

std::unique_ptr<COIPImage> MakeDisplayedImage(const COIPImage* working, const Ko::Dicom::Dataset& dataset,
                                              const char* fileName, RealTimeFilterButtonLook& look)
{
    look = RealTimeFilterButtonLook{};
    // The look for no filter is set before any return, so the button is right even without a
    // working image.
    look.caption = OSPTranslate("<No Real-Time Filter>");
    if (!working)
        return nullptr;
    std::unique_ptr<COIPImage> shown;
    if (IsRealTimeFilterActive(working)) {
        COSPStatusIndicator indicator(OSPTranslate("Generating Filtered Image"));
        const std::unique_ptr<tagImageAttributes> record = MakeAttributes(dataset);
        CString name;
        // The returned image is owned from here on. The caption can be taken only after this call,
        // which fills in the name.
        shown.reset(ApplyRealTimeFilterOrAutoEnhancement(CurrentKey(), FALSE, working, fileName ? fileName : "",
                                                         record.get(), name,
                                                         COSPStatus::GetPositionCallback(indicator.GetLevel())));
        look.caption = name;
        look.textColour = kFilterButtonOnText;
        look.background = kFilterButtonOnBackground;
        look.bitmap = kFilterButtonOnBitmap;
        look.pressed = TRUE;
    }
    if (!shown)
        shown.reset(working->Clone(TRUE));
    return shown;
}

void FillImageFiltersList(COCTRLPGraphicButtonListCtrl& list)
{
    // The options group is removed first and added again at the end, so that it stays last and is
    // not doubled when the list is refilled.
    list.RemoveButton(kImageFiltersOptionsList);
    BuildRealTimeFilterButtons(&list);
    list.RemoveRedundantSeparators();
    if (list.GetCount() > 0)
        list.AddSeparator(0, 0);
    list.AddButtonWithSubList(kImageFiltersOptionsList, 240, OSPTranslate("Image Filters Options"),
                              OSPTranslate("Enables you to modify the options associated with the various imaging "
                                           "algorithms."),
                              0, TRUE, 0, 0x808080, nullptr, nullptr, 0xC0C0C0);
    if (COCTRLPGraphicButtonListCtrl* options = list.GetSubList(kImageFiltersOptionsList)) {
        options->RemoveAllButtons();
        GetIADLLManager().AddOptionsButtons(options, RGB(55, 138, 219), 0);
    }
}

// Must accept the same ids that RunFilterCommand handles: 125 to 204, four single commands, and
// 32929 to 32958, all ends included.
BOOL IsRealTimeFilterCommand(UINT id)
{
    return (id >= 125 && id <= 204) || id == kRuleChosenFilter || id == kColourSwitch || id == kLargeSwitch ||
           id == kFilterRules || (id >= kFirstOptions && id <= kLastOptions);
}

namespace {

BOOL RunFilterCommand(UINT id, CWnd* parent)
{
    if (id >= 125 && id <= 204) {
        const uint64_t key = GetFilterKeyForButton(id);
        // Works as a toggle: with key 7 selected, pressing the button for 7 stores 0, while
        // pressing the one for 9 stores 9.
        SetCurrentKey(key == CurrentKey() ? 0 : key);
        return TRUE;
    }
    switch (id) {
    case kRuleChosenFilter:
        SetCurrentKey(CurrentKey() == CIADLLManager::kRulesKey ? 0 : CIADLLManager::kRulesKey);
        return TRUE;
    case kColourSwitch:
        theConfiguration.Change(
            [](CProgramConfigurationFields& f) { f.m_realTimeFiltersOnColor = !f.m_realTimeFiltersOnColor; });
        return TRUE;
    case kLargeSwitch:
        theConfiguration.Change(
            [](CProgramConfigurationFields& f) { f.m_realTimeFiltersOnLarge = !f.m_realTimeFiltersOnLarge; });
        return TRUE;
    // Asks for a refresh only when the key that comes back is the selected one; editing another
    // filter leaves the shown image valid.
    case kFilterRules: return EditRealTimeFilterRules(parent) == CurrentKey();
    default: break;
    }
    // Tested outside the switch because standard case labels cannot cover a range.
    if (id >= kFirstOptions && id <= kLastOptions)
        return GetIADLLManager().ShowOptionsForButton(id) == CurrentKey();
    return FALSE;
}

}  // namespace

BOOL RunRealTimeFilterCommand(UINT id, CWnd* parent, COCTRLPGraphicButtonListCtrl* filtersList)
{
    const BOOL refresh = RunFilterCommand(id, parent);
    // Must follow the command, since the buttons are to show the new state. The list is optional.
    if (filtersList)
        UpdateRealTimeFilterButtons(filtersList);
    return refresh;
}

}  // namespace qm::pages
