/*
 * Edits a chain of filters shown as a list whose rows can be added, changed, deleted and
 * reordered. OnInitDialog copies the configuration's chain into m_working; the commands, value
 * editors and drags change that copy and then call FillList to show it. OnOK writes the copy back,
 * while OnSetDefaults and OnUseDefaults act on the configuration at once. CreateControls binds the
 * commands, and the popup menu sends its choice through the same bindings, with m_menuRow holding
 * the row it was opened for. Each row's item data is its index in m_working, so the rows must be
 * refilled after any change of order or count.
 */
#include "orvane_general_enhancement/options_dialog.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <iterator>
#include <vector>

#include "orvane_general_enhancement/mask_value_entry_dialog.h"
#include "orvane_general_enhancement/slider_value_entry_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace orvane_general_enhancement {

namespace {

// The "Add New Filter" entries in menu order; null for a separator.
struct AddChoice {
    const char* text;
    uint32_t type;
    // Starting parameters, handed to OSPAppendFilter unchanged; what they mean depends on the
    // type.
    double a;
    double b;
};
// An entry's position, separators included, is its command's offset from kAddFirst: "Median Mask"
// stands at 6 and so becomes kAddFirst + 6. Inserting a line shifts the commands after it, and the
// ids up to kAddFirst + 17 must stay free for this table.
const AddChoice kAddChoices[] = {
    {"Equalize", kEqualize, 0.0, 0.0},
    {"Normalize", kNormalize, 0.0, 1.0},
    {"Adaptive Normalize", kAdaptiveNormalize, 0.01, 0.01},
    {"Brightness/Contrast", kBrightnessContrast, 0.0, 0.0},
    {"Gamma", kGamma, 1.0, 0.0},
    {nullptr, 0, 0, 0},
    {"Median Mask", kMedianMask, 5, 0.0},
    {"FFT Denoise", kFftDenoise, 0.4, 0.0},
    {"Wavelet Denoise", kWaveletDenoise, 0.4, 0.0},
    {nullptr, 0, 0, 0},
    {"Gauss Blur", kGaussBlur, 5, 0.0},
    {"Median Blur", kMedianBlur, 5, 0.0},
    {nullptr, 0, 0, 0},
    {"Sharpen Mask", kSharpen, 5, 10.0},
    {"Unsharp Mask", kUnsharpMask, 5, 1.0},
    {"CLAME", kClame, 1.5, 0.0},
    {nullptr, 0, 0, 0},
    {"XHE", kXhe, 6, 3.8},
};

struct ButtonPlace {
    UINT id;
    const char* text;
    int x, y, width, height;
    UINT bitmap;
    COLORREF transparent;
};
constexpr COLORREF kGrey = RGB(192, 192, 192), kMagenta = RGB(255, 0, 255);
constexpr UINT kRowPicture = 24018;
// Positions and sizes are in dialog units. Entry i belongs to m_buttons[i], both when
// CreateControls makes the button and when OnInitDialog gives it its bitmap, so m_buttons needs at
// least as many elements as this table.
const ButtonPlace kButtons[] = {
    {COptionsDlg::kSharpening, "Use Default Sharpening", 5, 5, 150, 26, 10003, kMagenta},
    {COptionsDlg::kMaker, "Use Default Orvane Filter", 160, 5, 150, 26, 10003, kMagenta},
    {COptionsDlg::kNoiseRemoval, "Use Default Noise Removal", 315, 5, 150, 26, 10003, kMagenta},
    {COptionsDlg::kStandardRes, "Use Default Standard-Res Sensor", 5, 35, 150, 26, 10003, kMagenta},
    {COptionsDlg::kHighRes, "Use Default High-Res Sensor", 160, 35, 150, 26, 10003, kMagenta},
    {COptionsDlg::kSuperHighRes, "Use Default Super High-Res Sensor", 315, 35, 150, 26, 10003, kMagenta},
    {COptionsDlg::kFilterOptions, "Filter Options", 5, 340, 120, 30, 10003, kMagenta},
    {COptionsDlg::kSetDefaults, "Set As Default Settings", 225, 340, 120, 30, 10001, kGrey},
    {COptionsDlg::kUseDefaults, "Use Default Settings", 345, 340, 120, 30, 10001, kGrey},
    {IDOK, "OK", 285, 390, 86, 26, 10001, kGrey},
    {IDCANCEL, "Cancel", 379, 390, 86, 26, 10002, kGrey},
};

// A stored double as a whole number for an editor: truncated, and kept in
// int's range (a value from a file may be anything).
int Whole(double value)
{
    // Only NaN differs from itself. It must be caught first, as it would pass both comparisons
    // below and reach a cast that is undefined for it.
    if (!(value == value))
        return 0;
    // The limits are compared as doubles because casting an out-of-range double to int is
    // undefined. So 1e12 gives INT_MAX, while 2.9 gives 2 and -2.9 gives -2.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// Raises an even width to the next odd one: 4 becomes 5, and 5 stays 5. The width must be
// positive, since a negative one would wrap to a huge unsigned number; CMaskValueEntryDlg accepts
// nothing below 1.
uint32_t MadeOdd(int width)
{
    const uint32_t w = static_cast<uint32_t>(width);
    return (w % 2 == 0) ? w + 1 : w;
}

bool Ask(const char* caption, const char* text)
{
    // The translated text goes in as an argument to "%s", so a percent sign in it is not taken for
    // a format.
    return OSPMessageBoxYesNo(OSPTranslate(caption), "%s", static_cast<const char*>(OSPTranslate(text))) != FALSE;
}

}  // namespace

COptionsDlg::COptionsDlg(CConfiguration& configuration, const char* internalName, CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_configuration(configuration), m_internalName(internalName ? internalName : "")
{
    SetTemplateStyle(0x80C800C8);
}

void COptionsDlg::CreateControls()
{
    // MapDialogRect turns dialog units into pixels according to the dialog's font, so the whole
    // layout scales together. CRect wants right and bottom edges, hence the sums.
    auto units = [this](int x, int y, int w, int h) {
        CRect r(x, y, x + w, y + h);
        MapDialogRect(r);
        return r;
    };
    const CRect client = units(0, 0, 472, 423);
    SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonPlace& b = kButtons[i];
        m_buttons[i].Create(b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == IDOK ? BS_DEFPUSHBUTTON : 0),
                            units(b.x, b.y, b.width, b.height), this, b.id);
    }
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  units(5, 65, 460, 275), this, kList);
    m_invert.Create("Invert images", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, units(5, 405, 250, 10), this,
                    kInvert);

    struct Preset {
        UINT id;
        BuiltInChain chain;
        const char* text;
        const char* caption;
    };
    // Static because the handlers bound below keep references to these elements and run long after
    // CreateControls has returned.
    static const Preset presets[] = {
        {kSharpening, BuiltInChain::Sharpening,
         "Are you sure that you want reset these filters to the default sharpen filters?",
         "Set As Default Sharpen Filters?"},
        {kMaker, BuiltInChain::Maker, "Are you sure that you want reset these filters to the default Orvane filters?",
         "Set As Orvan Filters?"},
        {kNoiseRemoval, BuiltInChain::NoiseRemoval,
         "Are you sure that you want reset these filters to the default noise removal filters?",
         "Set As Default Noise Removal Filters?"},
        {kStandardRes, BuiltInChain::StandardResolution,
         "Are you sure that you want reset these filters to the default Standard-Res Sensor filters?",
         "Set As Standard-Res Sensor Filters?"},
        {kHighRes, BuiltInChain::HighResolution,
         "Are you sure that you want reset these filters to the default High-Res Sensor filters?",
         "Set As High-Res Sensor Filters?"},
        {kSuperHighRes, BuiltInChain::SuperHighResolution,
         "Are you sure that you want reset these filters to the default Super High-Res Sensor filters?",
         "Set As Super High-Res Sensor Filters?"},
    };
    for (const Preset& p : presets)
        MapCommand(p.id, [this, &p] { OnPreset(p.chain, p.text, p.caption); });
    MapCommand(kSetDefaults, [this] { OnSetDefaults(); });
    MapCommand(kUseDefaults, [this] { OnUseDefaults(); });
    // Opens the menu at the button's upper right corner for the selected row. With nothing
    // selected the row is -1, which greys the row commands but leaves adding available.
    MapCommand(kFilterOptions, [this] {
        CRect r;
        GetDlgItem(kFilterOptions)->GetWindowRect(&r);
        ShowFilterMenu(SelectedIndex(), CPoint(r.right, r.top));
    });
    MapNotify(NM_RCLICK, kList, [this](NMHDR* header, LRESULT*) {
        const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(header);
        // A click on the empty part of the list reports item -1 and opens no menu.
        if (nm->iItem < 0)
            return;
        POINT cursor{};
        GetCursorPos(&cursor);
        ShowFilterMenu(nm->iItem, CPoint(cursor.x, cursor.y));
    });
    MapNotify(NM_DBLCLK, kList, [this](NMHDR*, LRESULT*) { EditSelected(); });
    MapNotify(LVN_BEGINDRAG, kList, [this](NMHDR* header, LRESULT*) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
        CPoint at(nm->ptAction.x, nm->ptAction.y);
        // The notification gives the point relative to the list, whereas BeginDrag works in screen
        // coordinates.
        m_list.ClientToScreen(&at);
        BeginDrag(nm->iItem, at);
    });

    // The menu's commands (a menu entry without a handler would be greyed).
    for (size_t i = 0; i < std::size(kAddChoices); ++i)
        if (kAddChoices[i].text)
            MapCommand(kAddFirst + static_cast<UINT>(i), [this, i] { OnAdd(i); });
    MapCommand(kEdit, [this] { EditSelected(); });
    // Works on m_menuRow, not on the list's current selection. The row is tested before the
    // question, so nothing is asked when there is nothing to delete.
    MapCommand(kDeleteSelected, [this] {
        if (!IsValidRow(m_menuRow) ||
            !Ask("Delete Filter?", "Are you sure that you want to delete the selected filter?"))
            return;
        m_working.erase(m_working.begin() + m_menuRow);
        FillList();
    });
    MapCommand(kDeleteAll, [this] {
        if (!Ask("Delete All Filters?", "Are you sure that you want to delete all of the filters?"))
            return;
        m_working.clear();
        FillList();
    });
    // Swaps the menu's row with its neighbour, -1 being up and 1 down. The first row cannot go up
    // nor the last one down, because the target index must be valid too. The handlers capture this
    // lambda by value, as the local is gone by the time they run.
    auto move = [this](int by) {
        const int to = m_menuRow + by;
        if (!IsValidRow(m_menuRow) || m_working.size() < 2 || !IsValidRow(to))
            return;
        std::swap(m_working[static_cast<size_t>(m_menuRow)], m_working[static_cast<size_t>(to)]);
        FillList();
        // FillList recreates the rows and so loses the selection; this puts it on the filter's new
        // place.
        SelectRow(to);
    };
    MapCommand(kMoveUp, [move] { move(-1); });
    MapCommand(kMoveDown, [move] { move(1); });
    MapCommand(kResetToDefaults, [this] {
        if (!Ask("Reset To Defaults?", "Are you sure that you want to reset the filter list to the default operations?"))
            return;
        // The defaults meant here are the built-in sharpening chain, the same one the kSharpening
        // button loads, and not the saved default file.
        m_working = MakeBuiltInChain(BuiltInChain::Sharpening);
        FillList();
    });
}

BOOL COptionsDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // A copy, so that edits to the list do not reach the configuration until they are written
    // back.
    m_working = m_configuration.chain;
    CString caption;
    caption.Format("%s Options", static_cast<const char*>(m_internalName));
    // Set after OSPTranslateWindow has run, so the finished caption does not pass through that
    // translation.
    SetWindowText(caption);
    for (size_t i = 0; i < std::size(kButtons); ++i)
        m_buttons[i].SetBitmap(kButtons[i].bitmap, kButtons[i].transparent);
    // Loading defaults is offered only while a default file exists; OnSetDefaults repeats this
    // test after saving.
    GetDlgItem(kUseDefaults)->EnableWindow(m_configuration.DefaultFileExists());
    m_list.InsertColumn(0, OSPTranslate("Macro"));
    m_list.InsertColumn(1, OSPTranslate("Parameters"));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (OSPCreateImageList(&m_rowImages, kRowPicture, 16, 0, kMagenta))
        m_list.SetImageList(&m_rowImages, LVSIL_SMALL);
    OSPListAutoSizeColumns(&m_list, 0, 0);
    FillList();
    m_invert.SetCheck(m_configuration.invert ? 1 : 0);
    return TRUE;
}

// Rebuilds every row from m_working, in the same order. Call it after each change to the chain.
// The old rows are deleted, so the selection goes with them, and a caller that needs one must use
// SelectRow afterwards.
void COptionsDlg::FillList()
{
    m_list.DeleteAllItems();
    for (size_t i = 0; i < m_working.size(); ++i) {
        const int row = m_list.InsertItem(static_cast<int>(i), FilterName(m_working[i].type), 0);
        // SelectedIndex and the drag code read this index back to find the filter behind a row.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        m_list.SetItemText(row, 1, FilterParameterText(m_working[i]));
    }
    OSPListAutoSizeColumns(&m_list, 0, 0);
}

void COptionsDlg::SelectRow(int row)
{
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row, FALSE);
}

// Gives the selected filter's index in m_working, or -1 when no row is selected or the stored
// index is not valid. Callers must test for -1 before indexing.
int COptionsDlg::SelectedIndex() const
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return -1;
    const auto index = static_cast<int>(m_list.GetItemData(row));
    return IsValidRow(index) ? index : -1;
}

void COptionsDlg::ShowFilterMenu(int row, CPoint screen)
{
    // Recorded before the menu opens, because the delete and move handlers read it when the choice
    // is sent below.
    m_menuRow = row;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    CMenu add;
    add.CreatePopupMenu();
    for (size_t i = 0; i < std::size(kAddChoices); ++i) {
        if (kAddChoices[i].text)
            add.AppendMenu(MF_STRING, kAddFirst + i, kAddChoices[i].text);
        else
            add.AppendMenu(MF_SEPARATOR);
    }
    // Detach hands the submenu over to the popup, which destroys it along with itself. If add kept
    // the handle, both objects would try to destroy it.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(add.Detach()), OSPTranslate("&Add New Filter"));
    // Commands that need a row are greyed without one; adding, deleting all and resetting stay
    // enabled.
    const UINT rowState = IsValidRow(row) ? MF_STRING : MF_STRING | MF_GRAYED;
    menu.AppendMenu(rowState, kEdit, OSPTranslate("&Edit Selected Filter"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(rowState, kDeleteSelected, OSPTranslate("&Delete Selected Filter"));
    menu.AppendMenu(MF_STRING, kDeleteAll, OSPTranslate("&Delete All Filters"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(rowState, kMoveUp, OSPTranslate("Move &Up"));
    menu.AppendMenu(rowState, kMoveDown, OSPTranslate("Move &Down"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kResetToDefaults, OSPTranslate("&Reset To Defaults"));
    // The choice runs here, before the menu goes, through the same handlers.
    const UINT command = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
    // Zero means the menu was closed without a choice. SendMessage returns only when the handler
    // has finished, including any dialog it opens.
    if (command)
        SendMessage(WM_COMMAND, command, 0);
}

// Appends the filter first and opens its editor second, so cancelling the editor leaves the new
// filter in the chain with its starting values.
void COptionsDlg::OnAdd(size_t choice)
{
    const AddChoice& c = kAddChoices[choice];
    const int index = OSPAppendFilter(m_working, c.type, c.a, c.b);
    FillList();
    // Normalize has no case in EditSelected, so there is no editor to open; its row is left
    // unselected.
    if (c.type == kNormalize)
        return;
    // EditSelected works from the list's selection, which FillList has just cleared, so the new
    // row has to be selected first.
    SelectRow(index);
    EditSelected();
}

void COptionsDlg::EditSelected()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // A reference into the vector: m_working must not grow or shrink while an editor is open.
    // FillList is harmless here as it only reads the chain.
    tagFilterEntry& e = m_working[static_cast<size_t>(index)];
    const int mask = static_cast<int>(e.Mask());
    // Runs the mask editor with the same starting width and height. After OK it stores the width,
    // made odd, as the single mask size and passes the factor to store. It refills the list itself
    // because the cases using it return directly.
    auto maskDialog = [&](const char* title, BOOL factor, int low, int high, int shown, auto store) {
        CMaskValueEntryDlg dialog(OSPTranslate(title), factor, low, high, mask, mask, shown, this);
        if (dialog.DoModal() != IDOK)
            return;
        e.SetMask(MadeOdd(dialog.width));
        store(dialog.factor);
        FillList();
    };
    // Runs the slider editor and reports whether OK was pressed; on Cancel *result is left alone.
    // The sliders deal in whole numbers, so each case scales its stored fraction up for display
    // and back down afterwards.
    auto slider = [&](const char* title, const char* label, int low, int high, int shown, int* result) {
        CSliderValueEntryDlg dialog(OSPTranslate(title), OSPTranslate(label), low, high, shown, this);
        if (dialog.DoModal() != IDOK)
            return false;
        *result = dialog.value;
        return true;
    };
    // The record laid out in the tests has the mask and the first double starting at the same
    // byte, so each case below uses one or the other according to its type, never both.
    const double a = e.DoubleA(), b = e.parameterB;
    int first = 0, second = 0;
    switch (e.type) {
    case kGaussBlur:
        maskDialog("Gauss Blur", FALSE, 0, 0, 0, [](int) {});
        return;
    case kMedianBlur:
        maskDialog("Median Blur", FALSE, 0, 0, 0, [](int) {});
        return;
    case kMedianMask:
        // The factor is shown in hundredths: a stored 0.25 appears as 25, and 25 is stored as 0.25
        // again.
        maskDialog("Median Mask", TRUE, 0, 100, Whole(b * 100), [&e](int f) { e.parameterB = f / 100.0; });
        return;
    case kSharpen:
        // Unlike Median Mask, the factor is stored as the whole number shown, without scaling.
        maskDialog("Sharpen", TRUE, 1, 100, Whole(b), [&e](int f) { e.parameterB = f; });
        return;
    case kUnsharpMask:
        maskDialog("Unsharpen Mask", TRUE, 1, 100, Whole(b), [&e](int f) { e.parameterB = f; });
        return;
    case kAdaptiveNormalize:
        // The second slider opens only after OK in the first, and nothing is stored unless both
        // are confirmed, so a pair is never half changed. The scale is thousandths: 0.01 shows as
        // 10, and the top of 250 means 0.25.
        if (slider("Adaptive Normalize Low Value", "Low", 0, 250, Whole(a * 1000), &first) &&
            slider("Adaptive Normalize High Value", "High", 0, 250, Whole(b * 1000), &second)) {
            e.SetDoubleA(first / 1000.0);
            e.parameterB = second / 1000.0;
        }
        break;
    case kFftDenoise:
        if (slider("FFT Denoise", "Threshold", 1, 100, Whole(a * 100), &first))
            e.SetDoubleA(first / 100.0);
        break;
    case kWaveletDenoise:
        if (slider("Wavelet Denoise:", "Threshold", 1, 100, Whole(a * 100), &first))
            e.SetDoubleA(first / 100.0);
        break;
    case kClame:
        // Both values are in hundredths, so a sigma of 1.5 shows as 150 and the noise value runs
        // from -1 to 1.
        if (slider("CLAME Sigma Value", "Sigma", 0, 500, Whole(a * 100), &first) &&
            slider("CLAME Noise Value", "Noise", -100, 100, Whole(b * 100), &second)) {
            e.SetDoubleA(first / 100.0);
            e.parameterB = second / 100.0;
        }
        break;
    case kXhe:
        if (slider("XHE Scale Value", "Scale", 1, 250, mask, &first) &&
            slider("XHE Clip Value", "Clip", 1, 1000, Whole(b * 100), &second)) {
            // The scale lives in the mask field but does not go through MadeOdd, so an even value
            // such as 6 is kept.
            e.SetMask(static_cast<uint32_t>(first));
            e.parameterB = second / 100.0;
        }
        break;
    case kBrightnessContrast:
        if (slider("Brightness", "Brightness", -100, 100, Whole(a * 100), &first) &&
            slider("Contrast", "Contrast", -100, 100, Whole(b * 100), &second)) {
            e.SetDoubleA(first / 100.0);
            e.parameterB = second / 100.0;
        }
        break;
    case kGamma:
        if (slider("Gamma", "Gamma", 1, 500, Whole(a * 100), &first))
            e.SetDoubleA(first / 100.0);
        break;
    // Types without an editor, such as Equalize and Normalize, change nothing and need no refill.
    default:
        return;
    }
    FillList();
}

// Replaces the whole working chain after a confirmation; the configuration is not touched until
// the chain is written back.
void COptionsDlg::OnPreset(BuiltInChain chain, const char* text, const char* caption)
{
    if (!Ask(caption, text))
        return;
    m_working = MakeBuiltInChain(chain);
    FillList();
}

// Refuses an empty chain with a warning. OnOK and OnSetDefaults call it before they write to the
// configuration, so neither stores a chain without filters.
bool COptionsDlg::WorkingCopyIsValid()
{
    if (!m_working.empty())
        return true;
    OSPMessageBoxWarning(OSPTranslate("Invalid Filters Specified"), "%s",
                         static_cast<const char*>(OSPTranslate(
                             "You must specify at least one filter before you may continue.")));
    return false;
}

void COptionsDlg::OnSetDefaults()
{
    if (!Ask("Set As Defaults?", "Are you sure that you want to set these settings as the default?"))
        return;
    if (!WorkingCopyIsValid())
        return;
    // SaveAsDefault takes no arguments, so the chain and the invert flag have to be in the
    // configuration before it is called. They are stored there without waiting for OK.
    m_configuration.chain = m_working;
    m_configuration.invert = m_invert.GetCheck() ? 1 : 0;
    m_configuration.SaveAsDefault();
    GetDlgItem(kUseDefaults)->EnableWindow(m_configuration.DefaultFileExists());
}

void COptionsDlg::OnUseDefaults()
{
    if (!Ask("Use Defaults?", "Are you sure that you want to set these settings the default settings?"))
        return;
    m_configuration.LoadDefault();
    // The configuration is loaded first and the working copy then taken from it, as in
    // OnInitDialog.
    m_working = m_configuration.chain;
    FillList();
}

void COptionsDlg::OnOK()
{
    if (!WorkingCopyIsValid())
        return;
    m_configuration.chain = m_working;
    m_configuration.invert = m_invert.GetCheck() ? 1 : 0;
    EndDialog(IDOK);
}

// Starts dragging a row. From here until the button is released, OnMouseMove and OnLButtonUp
// handle the pointer for the drag instead of passing it to the base class.
void COptionsDlg::BeginDrag(int row, CPoint screen)
{
    if (!IsValidRow(row) || m_dragging)
        return;
    m_dragSource = row;
    // The index in m_working, remembered apart from the row number; the drop uses this to find the
    // filter and the row to compare places.
    m_dragData = m_list.GetItemData(row);
    m_dragTarget = -1;
    // The row's picture and name follow the pointer, held where the press took them.
    CPoint at = screen;
    m_list.ScreenToClient(&at);
    CPoint hotSpot(0, 0);
    if (OSPListCreateDragImage(&m_list, row, &m_dragImage, at, &hotSpot) && m_dragImage.BeginDrag(0, hotSpot))
        COSPImageList::DragEnter(nullptr, screen);
    // Set even if no drag image could be made; the row can then still be moved, just without a
    // picture.
    m_dragging = true;
    // Sends the following mouse messages to this dialog, even when the pointer is over the list or
    // outside the window.
    SetCapture();
}

// Finds the row under a screen point by testing each row's rectangle. It returns -1 between or
// outside the rows, which OnLButtonUp takes as a drop at the end.
int COptionsDlg::RowAt(CPoint screen) const
{
    CPoint at = screen;
    m_list.ScreenToClient(&at);
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        CRect r;
        if (m_list.GetItemRect(row, &r) && r.PtInRect(at))
            return row;
    }
    return -1;
}

void COptionsDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_dragging) {
        COCTRLPDialog::OnMouseMove(flags, point);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    COSPImageList::DragMove(screen);
    m_dragTarget = RowAt(screen);
}

void COptionsDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_dragging) {
        COCTRLPDialog::OnLButtonUp(flags, point);
        return;
    }
    // The flag, capture and drag image are all released before the early return below, so a drop
    // on the row's own place ends the drag too.
    m_dragging = false;
    ReleaseCapture();
    COSPImageList::DragLeave(nullptr);
    COSPImageList::EndDrag();
    CPoint screen = point;
    ClientToScreen(&screen);
    // Worked out afresh from the release point, so the drop does not depend on a last mouse move
    // having arrived.
    m_dragTarget = RowAt(screen);
    const auto source = static_cast<int>(m_dragData);
    if (m_dragTarget == m_dragSource || !IsValidRow(source))
        return;
    // Copied by value because the erase on the next line removes the original.
    const tagFilterEntry moved = m_working[static_cast<size_t>(source)];
    m_working.erase(m_working.begin() + source);
    if (m_dragTarget < 0) {
        m_working.push_back(moved);
    } else {
        // Erasing moves the later entries down by one, so a target beyond the source is one less.
        // In A B C D, dropping A on C gives index 2 - 1 = 1 and B A C D; dropping D on B keeps
        // index 1 and gives A D B C. The filter lands just before the one it was dropped on.
        const int at = m_dragTarget > source ? m_dragTarget - 1 : m_dragTarget;
        m_working.insert(m_working.begin() + at, moved);
    }
    FillList();
}

}  // namespace orvane_general_enhancement
