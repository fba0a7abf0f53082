// The panel modes of the property grid: a real child control per row (a
// caption for Props rows, an edit, a list, a check box or a slider), bound
// to the row's property through its "UI-Binding" metadata, placed in mode 1
// and left to the caller in mode 2, and read back into the property when the
// user changes the list, the check box, the slider or a caption.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "Ko/Controls.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "property_grid.h"
#include "window_calls.h"

namespace Vu {
namespace {

constexpr int kGridPanelMargin = 13;
constexpr int kPanelGwlpWndProc = -4;
constexpr int kPanelGwlpUserData = -21;
constexpr int kPanelGwlStyle = -16;
constexpr DWORD kClip = 0x04000000 /* WS_CLIPSIBLINGS */ | 0x02000000 /* WS_CLIPCHILDREN */;
constexpr DWORD kEditAutoScroll = 0x0080;
constexpr DWORD kDropDownList = 0x0003 | 0x00200000 /* WS_VSCROLL */;
constexpr DWORD kAutoCheckBox = 0x0003;

using Window::WidgetOf;

using PanelProcedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// The panel check box's procedure: it follows its property when told the
// property changed, and passes everything else on.
LRESULT CheckBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto previous = reinterpret_cast<PanelProcedure>(Window::Long(window, kPanelGwlpUserData));
    if (message == Ko::PGM_PROPERTYCHANGED) {
        auto* property = reinterpret_cast<Ko::IProperty*>(wParam);
        Ko::Variant value;
        bool checked = false;
        if (property && SUCCEEDED(property->GetValue(&value)) && value.TryGetBool(checked))
            if (auto* box = qobject_cast<QCheckBox*>(WidgetOf(window)))
                box->setChecked(checked);
        return 0;
    }
    return previous ? previous(window, message, wParam, lParam) : Window::Default(window, message, wParam, lParam);
}

float FloatOf(const Ko::Variant& value, float fallback)
{
    Ko::Variant converted;
    if (value.type == Ko::VariantTypeEmpty || FAILED(Ko_ConvertVariant(&converted, &value, Ko::VariantTypeFloat32)))
        return fallback;
    return converted.value.float32;
}

Ko::Variant HandleValue(HWND window)
{
    Ko::Variant value;
    Ko_InitVariantFromHWND(&value, window);
    return value;
}

}  // namespace

void PropertyGrid::MakePanelControls(PropertyGridRow& row)
{
    const auto create = Ko::WindowSystemField(&qm::platform::WindowResolver::createWindow);
    Ko::IProperty* property = row.property.Get();
    if (!create || !property || (mode != 1 && mode != 2))
        return;
    const bool group = row.EffectiveType() == Ko::VariantTypeProps;
    const char* className = nullptr;
    DWORD style = WS_CHILD | kClip;
    int height = 0;
    switch (group ? Ko::PGE_GROUP : row.editor) {
    case Ko::PGE_GROUP:
        if (group && mode == 1) {
            className = "KoActionLabel";
            style |= Ko::ALS_GLYPH | ((row.style & Ko::PGRS_CHECKBOX) ? Ko::ALS_CHECKBOX : 0);
        }
        break;
    case Ko::PGE_TEXT:
        className = "Edit";
        style |= kEditAutoScroll;
        break;
    case Ko::PGE_EDITABLELIST:
    case Ko::PGE_LIST:
        className = "ComboBox";
        style |= kDropDownList;
        height = 250;
        break;
    case Ko::PGE_CHECKBOX:
        className = "Button";
        style |= kAutoCheckBox | WS_VISIBLE;
        break;
    case Ko::PGE_SLIDER:
        className = "KoSlider";
        style |= 1;
        break;
    default: break;
    }
    if (className) {
        if (freePanelIds.empty()) {
            // Every identifier is in use: the row goes without a control.
            SetError(E_OUTOFMEMORY);
        } else {
            const int id = freePanelIds.back();
            Ko::Variant value;
            property->GetValue(&value);
            const bool captioned = group || row.editor == Ko::PGE_CHECKBOX || row.editor == Ko::PGE_SLIDER;
            const std::string text = captioned ? row.text : row.editor == Ko::PGE_TEXT ? value.GetString() : "";
            const HWND control = create(0, className, text.c_str(), style, 0, 0, 0, height, window,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr);
            if (control) {
                freePanelIds.pop_back();
                row.panelControl = control;
                row.panelId = id;
                panelRows[id] = &row;
                FillPanelControl(row, value);
                if (row.editor == Ko::PGE_TEXT || row.editor == Ko::PGE_EDITABLELIST || row.editor == Ko::PGE_LIST)
                    row.panelLabel = create(0, "Static", row.text.c_str(), WS_CHILD, 0, 0, 0, 0, window, nullptr,
                                            nullptr);
                Window::Send(control, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle), TRUE);
                const Ko::Variant binding = group ? HandleValue(window) : HandleValue(control);
                Ko::detail::TextArgument key(Ko::MetadataBinding);
                property->SetMetadata(key.string, &binding);
            }
        }
    }
    for (auto& child : row.children)
        MakePanelControls(*child);
    RequestUpdate(2);
}

void PropertyGrid::FillPanelControl(PropertyGridRow& row, const Ko::Variant& value)
{
    Ko::IProperty* property = row.property.Get();
    const HWND control = row.panelControl;
    switch (row.EffectiveType() == Ko::VariantTypeProps ? Ko::PGE_GROUP : row.editor) {
    case Ko::PGE_GROUP:
        Window::Send(control, Ko::ALM_SETSTATES, (row.expanded ? 1 : 0) | (row.checked ? 2 : 0), 3);
        break;
    case Ko::PGE_EDITABLELIST:
    case Ko::PGE_LIST:
        if (auto* combo = qobject_cast<QComboBox*>(WidgetOf(control))) {
            const QSignalBlocker quiet(combo);
            for (const std::string& option : row.options)
                combo->addItem(QString::fromUtf8(option.data(), static_cast<qsizetype>(option.size())));
            uint32_t index = 0;
            combo->setCurrentIndex(value.type != Ko::VariantTypeEmpty && value.TryGetUInt32(index) &&
                                           index < static_cast<uint32_t>(combo->count())
                                       ? static_cast<int>(index)
                                       : -1);
        }
        break;
    case Ko::PGE_CHECKBOX: {
        bool checked = false;
        if (auto* box = qobject_cast<QCheckBox*>(WidgetOf(control))) {
            const QSignalBlocker quiet(box);
            box->setChecked(value.TryGetBool(checked) && checked);
        }
        const auto get = Ko::WindowSystemField(&qm::platform::WindowResolver::getWindowLongPtr);
        const auto set = Ko::WindowSystemField(&qm::platform::WindowResolver::setWindowLongPtr);
        if (get && set) {
            set(control, kPanelGwlpUserData, get(control, kPanelGwlpWndProc));
            set(control, kPanelGwlpWndProc, reinterpret_cast<LONG_PTR>(&CheckBoxProc));
        }
        break;
    }
    case Ko::PGE_SLIDER: {
        const uint32_t type = row.EffectiveType();
        const bool real = type == Ko::VariantTypeFloat32 || type == Ko::VariantTypeFloat64;
        uint32_t digits = 0;
        uint32_t delta = 1;
        const Ko::Variant digitsValue = PropertyGridMetadata(property, Ko::MetadataFloatDigits);
        if (digitsValue.type == Ko::VariantTypeEmpty || !digitsValue.TryGetUInt32(digits))
            digits = 0;
        const Ko::Variant deltaValue = PropertyGridMetadata(property, Ko::MetadataDelta);
        if (deltaValue.type == Ko::VariantTypeEmpty || !deltaValue.TryGetUInt32(delta))
            delta = 1;
        if (real)
            Window::Send(control, Ko::SLM_SETDECIMALS, digits, 1);
        else
            Window::Send(control, Ko::SLM_SETDECIMALS, 0, static_cast<LPARAM>(delta));
        Ko::SliderValues values{1, Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM | Ko::SLVF_VALUE,
                                FloatOf(PropertyGridMetadata(property, Ko::MetadataMin), 0.0f),
                                FloatOf(PropertyGridMetadata(property, Ko::MetadataMax), 100.0f),
                                FloatOf(value, 0.0f)};
        Window::Send(control, Ko::SLM_SETVALUES, 0, reinterpret_cast<LPARAM>(&values));
        break;
    }
    default: break;
    }
}

void PropertyGrid::UnbindPanel(PropertyGridRow& row, bool children) noexcept
{
    if (children)
        for (auto& child : row.children)
            UnbindPanel(*child, true);
    if (!row.panelControl && !row.panelLabel)
        return;
    if (row.property.Get()) {
        const Ko::Variant empty;
        Ko::detail::TextArgument key(Ko::MetadataBinding);
        row.property->SetMetadata(key.string, &empty);
    }
    if (row.panelId) {
        panelRows.erase(row.panelId);
        freePanelIds.push_back(row.panelId);
    }
    if (const auto destroy = Ko::WindowSystemField(&qm::platform::WindowResolver::destroyWindow)) {
        if (row.panelControl)
            destroy(row.panelControl);
        if (row.panelLabel)
            destroy(row.panelLabel);
    }
    row.panelControl = nullptr;
    row.panelLabel = nullptr;
    row.panelId = 0;
}

void PropertyGrid::PlacePanelControls()
{
    if (mode != 1)
        return;
    const auto move = Ko::WindowSystemField(&qm::platform::WindowResolver::moveWindow);
    const auto show = Ko::WindowSystemField(&qm::platform::WindowResolver::showWindow);
    if (!move || !show)
        return;
    const auto hideAll = [&](auto& self, PropertyGridRow& row) -> void {
        if (row.panelControl)
            show(row.panelControl, 0 /* SW_HIDE */);
        for (auto& child : row.children)
            self(self, *child);
    };
    const auto walk = [&](auto& self, PropertyGridRow& parent) -> void {
        for (auto& child : parent.children) {
            PropertyGridRow& row = *child;
            if (!row.visible || row.top < 0) {
                hideAll(hideAll, row);
                continue;
            }
            if (row.panelControl) {
                const bool group = row.EffectiveType() == Ko::VariantTypeProps;
                const int x = row.level * indent + (group ? kGridPanelMargin : 0);
                int width = std::max(0, contentWidth - kGridPanelMargin - x);
                const int ideal = static_cast<int>(Ko_GetIdealWindowSize(row.panelControl, nullptr, width) & 0xFFFFFFFFu);
                if (ideal > 0 && ideal < width)
                    width = ideal;
                move(row.panelControl, x, row.top - scrollY, width, rowHeight, TRUE);
                show(row.panelControl, 8 /* SW_SHOWNA */);
            }
            if (row.expanded)
                self(self, row);
            else
                for (auto& hidden : row.children)
                    hideAll(hideAll, *hidden);
        }
    };
    walk(walk, *root);
}

LRESULT PropertyGrid::PanelCommand(int id, UINT)
{
    const auto found = panelRows.find(id);
    if (mode != 1 || found == panelRows.end())
        return 0;
    PropertyGridRow& row = *found->second;
    Ko::IProperty* property = row.property.Get();
    if (!property)
        return 0;
    Ko::Variant value;
    if (row.editor == Ko::PGE_LIST) {
        auto* combo = qobject_cast<QComboBox*>(WidgetOf(row.panelControl));
        Ko_InitVariantFromInt32(&value, combo ? combo->currentIndex() : -1);
    } else if (row.editor == Ko::PGE_CHECKBOX && row.DeclaredType() == Ko::VariantTypeBool) {
        auto* box = qobject_cast<QCheckBox*>(WidgetOf(row.panelControl));
        Ko_InitVariantFromBool(&value, box && box->isChecked() ? TRUE : FALSE);
    } else {
        return 0;  // edits and editable lists are not read back
    }
    property->SetValue(&value);
    Notify(Ko::PGN_CHANGED, &row, -1);
    return 0;
}

LRESULT PropertyGrid::PanelNotify(const NMHDR& header)
{
    const auto found = panelRows.find(static_cast<int>(header.idFrom));
    if (mode != 1 || found == panelRows.end() || header.hwndFrom != found->second->panelControl)
        return 0;
    PropertyGridRow& row = *found->second;
    if (header.code == Ko::SLN_CHANGED && row.editor == Ko::PGE_SLIDER && row.property.Get()) {
        Ko::SliderValues values{1, Ko::SLVF_VALUE, 0, 0, 0};
        Window::Send(row.panelControl, Ko::SLM_GETVALUES, 0, reinterpret_cast<LPARAM>(&values));
        Ko::Variant value;
        Ko_InitVariantFromFloat32(&value, values.value);
        row.property->SetValue(&value);
        Notify(Ko::PGN_CHANGED, &row, -1);
    } else if (header.code == Ko::ALN_CLICK && row.EffectiveType() == Ko::VariantTypeProps) {
        const auto& click = reinterpret_cast<const Ko::NMACTIONLABEL&>(header);
        if (click.part == Ko::ALP_GLYPH) {
            row.expanded = click.value == 1;
            RequestUpdate(2);
        } else if (click.part == Ko::ALP_CHECKBOX) {
            row.checked = (click.value & 2) != 0;
        } else {
            return 0;
        }
        Notify(Ko::PGN_CHANGED, &row, -1);
    }
    return 0;
}

void PropertyGrid::PanelRowChanged(PropertyGridRow& row, bool checkedChanged, bool styleChanged)
{
    if (mode != 1 || !row.panelControl || row.EffectiveType() != Ko::VariantTypeProps)
        return;
    if (checkedChanged)
        Window::Send(row.panelControl, Ko::ALM_SETSTATES, row.checked ? 2 : 0, 2);
    if (styleChanged) {
        const LONG_PTR style = Window::Long(row.panelControl, kPanelGwlStyle);
        Window::SetLong(row.panelControl, kPanelGwlStyle,
                        (row.style & Ko::PGRS_CHECKBOX) ? (style | Ko::ALS_CHECKBOX) : (style & ~LONG_PTR{Ko::ALS_CHECKBOX}));
    }
}

}  // namespace Vu
