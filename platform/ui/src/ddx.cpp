#include "platform/ui/ddx.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/slider_ctrl.h"

CWnd* CDataExchange::PrepareCtrl(int id)
{
    m_idLastControl = id;
    CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!control)
        throw Failure{};
    return control;
}

void CDataExchange::Fail()
{
    if (m_pDlgWnd)
        if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl))
            control->SetFocus();
    throw Failure{};
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    CWnd* found = dx->PrepareCtrl(id);
    if (found != &control)
        dx->Fail();  // the member was not made as that control
}

namespace {

CString TextOf(CDataExchange* dx, int id)
{
    CString text;
    dx->PrepareCtrl(id)->GetWindowText(text);
    return text;
}

void SetTextOf(CDataExchange* dx, int id, const std::string& text)
{
    dx->PrepareCtrl(id)->SetWindowText(text.c_str());
}

// The whole text (spaces around allowed) must be the number.
template <class T, class Parse>
void ExchangeNumber(CDataExchange* dx, int id, T& value, Parse parse, const std::string& shown)
{
    if (!dx->m_bSaveAndValidate) {
        SetTextOf(dx, id, shown);
        return;
    }
    const std::string text = TextOf(dx, id).str();
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const auto parsed = parse(begin, &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == begin || !end || *end != '\0' || errno == ERANGE)
        dx->Fail();
    if (!(parsed >= static_cast<decltype(parsed)>(std::numeric_limits<T>::lowest()) &&
          parsed <= static_cast<decltype(parsed)>(std::numeric_limits<T>::max())))
        dx->Fail();
    value = static_cast<T>(parsed);
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    if (dx->m_bSaveAndValidate)
        value = TextOf(dx, id);
    else
        dx->PrepareCtrl(id)->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    ExchangeNumber(dx, id, value, [](const char* s, char** e) { return std::strtoll(s, e, 10); },
                   std::to_string(value));
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    ExchangeNumber(
        dx, id, value,
        [](const char* s, char** e) {
            // A minus sign is not an unsigned number.
            while (*s == ' ' || *s == '\t')
                ++s;
            if (*s == '-') {
                *e = const_cast<char*>(s);
                return 0LL;
            }
            return std::strtoll(s, e, 10);
        },
        std::to_string(value));
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    ExchangeNumber(dx, id, value, [](const char* s, char** e) { return std::strtoll(s, e, 10); },
                   std::to_string(value));
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.15g", value);
    ExchangeNumber(dx, id, value, [](const char* s, char** e) { return std::strtod(s, e); }, shown);
    if (dx->m_bSaveAndValidate && !std::isfinite(value))
        dx->Fail();
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    auto* button = dynamic_cast<CButton*>(dx->PrepareCtrl(id));
    if (!button)
        dx->Fail();
    if (dx->m_bSaveAndValidate)
        value = button->GetCheck();
    else
        button->SetCheck(value);
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    // The group: the first button and the radio buttons after it up to the
    // next WS_GROUP, in the parent's child order.
    CWnd* first = dx->PrepareCtrl(id);
    CWnd* parent = first->GetParent();
    std::vector<CButton*> group;
    bool in = false;
    for (CWnd* child : parent->GetChildren()) {
        if (child == first)
            in = true;
        else if (in && (child->GetStyle() & WS_GROUP))
            break;
        auto* button = dynamic_cast<CButton*>(child);
        if (in && button &&
            (button->GetButtonStyle() == BS_RADIOBUTTON || button->GetButtonStyle() == BS_AUTORADIOBUTTON))
            group.push_back(button);
    }
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->GetCheck() == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
    } else {
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->SetCheck(static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    auto* combo = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
    if (!combo)
        dx->Fail();
    if (dx->m_bSaveAndValidate)
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    auto* combo = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
    if (!combo)
        dx->Fail();
    if (dx->m_bSaveAndValidate) {
        combo->GetWindowText(value);
        return;
    }
    // A drop-down list selects the first item starting with the text; an
    // editable one shows the text as it is.
    if (combo->SelectString(-1, value) == CB_ERR && (combo->GetStyle() & 0x3) != CBS_DROPDOWNLIST)
        combo->SetWindowText(value);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    auto* list = dynamic_cast<CListBox*>(dx->PrepareCtrl(id));
    if (!list)
        dx->Fail();
    if (dx->m_bSaveAndValidate)
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    auto* list = dynamic_cast<CListBox*>(dx->PrepareCtrl(id));
    if (!list)
        dx->Fail();
    if (dx->m_bSaveAndValidate) {
        const int index = list->GetCurSel();
        value.Empty();
        if (index >= 0)
            list->GetText(index, value);
    } else if (list->SelectString(-1, value) == LB_ERR) {
        list->SetCurSel(-1);
    }
}

void DDX_Slider(CDataExchange* dx, int id, int& value)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(dx->PrepareCtrl(id));
    if (!slider)
        dx->Fail();
    if (dx->m_bSaveAndValidate)
        value = slider->GetPos();
    else
        slider->SetPos(value);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue)
{
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        dx->Fail();
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue)
{
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        dx->Fail();
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue)
{
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue))
        dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (!dx->m_bSaveAndValidate) {
        // Loading limits the edit, so the user cannot type more.
        if (auto* edit = dynamic_cast<CEdit*>(dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl)))
            edit->SetLimitText(static_cast<UINT>(maxChars));
        return;
    }
    if (value.GetLength() > maxChars)
        dx->Fail();
}
