/*
 * Fills list, combo and tree controls with the DICOM tag dictionary or with the contents of a
 * dataset. The list and combo fillers clear the control, then add one row per tag, with the tag
 * kept as item data so that a row can be traced back to it. The tree is built by mutual recursion:
 * FillDatasetTree walks a dataset and calls AddElementNode for its elements, and AddElementNode
 * calls FillDatasetTree again for the items of a sequence. The flags word travels down that
 * recursion and also tells a nested call from the outermost one.
 */
#include "dicom_adapters/dicom_list_views.h"

#include "Ko/DicomDictionary.h"
#include "controls/tree_view.h"
#include "controls/two_string_combo_box.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::ValueKind;

// The remaining columns move down after each deletion, so index 0 stays valid until none are left.
void ClearList(CListCtrl* list)
{
    list->DeleteAllItems();
    while (list->GetColumnCount() > 0)
        list->DeleteColumn(0);
}

// Prefers the dictionary's descriptive name. A null or empty name falls back to the keyword, or to
// the bracketed tag number if there is no keyword either.
CString TagName(const Ko::Dicom::TagInfo& info)
{
    if (info.name && *info.name)
        return info.name;
    return LookupTagKeyword(info.tag);
}

// Packs two letters with the first in the low byte, the form GetVR returns. 'U' is 0x55 and 'I' is
// 0x49, so UI becomes 0x4955.
constexpr uint16_t VrOf(char a, char b)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(a) | (static_cast<uint8_t>(b) << 8));
}

}  // namespace

void FillTagListCtrl(CListCtrl* list)
{
    if (!list)
        return;
    ClearList(list);
    list->InsertColumn(0, "Code");
    list->InsertColumn(1, "Name");
    list->InsertColumn(2, "Value Representation");
    list->InsertColumn(3, "Mask");
    OSPListSetFullRowSelect(list);
    Ko::Dicom::TagInfo info{};
    // The dictionary is read by position until the call returns something other than S_OK, so a
    // success code such as S_FALSE ends the loop too.
    for (uint32_t n = 0; Ko_EnumDicomTag(n, &info) == S_OK; ++n) {
        // The returned row is used from here on, because a sorting control may place the item
        // elsewhere than at the index asked for.
        const int row = list->InsertItem(list->GetItemCount(), FormatTag(info.tag, ':'));
        list->SetItemData(row, info.tag);
        list->SetItemText(row, 1, TagName(info));
        list->SetItemText(row, 2, GetVrNameAndDescription(info.vr));
        list->SetItemText(row, 3, FormatTag(info.mask, ':'));
    }
    OSPListAutoSizeColumns(list, 20, 0, 50, 0);
}

// Lists the dictionary as two-part entries and selects the one for the given tag. tagFirst only
// swaps the two parts of the text; the item data is the same either way.
void FillTagCombo(COCTRLP2StringComboBox* combo, bool tagFirst, uint32_t tag)
{
    if (!combo)
        return;
    combo->ResetContent();
    combo->FreezeColumnWidth(TRUE);
    Ko::Dicom::TagInfo info{};
    for (uint32_t n = 0; Ko_EnumDicomTag(n, &info) == S_OK; ++n) {
        const CString code = FormatTag(info.tag, ':');
        const CString keyword = info.keyword && *info.keyword ? CString(info.keyword) : LookupTagKeyword(info.tag);
        CString text;
        // The newline separates the two parts, for example 0010:0010 and its keyword.
        text.Format("%s\n%s", tagFirst ? code.GetString() : keyword.GetString(),
                    tagFirst ? keyword.GetString() : code.GetString());
        const int index = combo->AddItemText(text);
        combo->SetItemData64(index, info.tag, 0);
    }
    // The freeze is lifted before the width is computed, so this happens once for the whole list
    // and not per entry.
    combo->FreezeColumnWidth(FALSE);
    combo->ComputeColumnWidth();
    // Searches for the same pair that was stored with the entries, the tag and 0, so both calls
    // must change together.
    combo->SelectItemData64(tag, 0);
}

// Shows only the requested tags that the dataset holds; absent ones are skipped without a row. A
// null list, dataset or tag array leaves the control as it was.
void FillDatasetListCtrl(CListCtrl* list, const Ko::Dicom::Dataset& dataset, const CDWordArray* tags, DWORD flags)
{
    if (!list || !dataset || !tags)
        return;
    ClearList(list);
    list->InsertColumn(0, "Field");
    list->InsertColumn(1, "Value");
    list->InsertColumn(2, "Code");
    list->InsertColumn(3, "VR");
    OSPListSetFullRowSelect(list);
    for (INT_PTR i = 0; i < tags->GetSize(); ++i) {
        const uint32_t tag = (*tags)[i];
        const Ko::Dicom::Element element = FindDicomElement(dataset, tag);
        if (!element)
            continue;
        const ValueKind kind = element.GetValueKind();
        // Image data is dropped only on request, unlike the kinds below, which never get a row
        // because they have no plain text value.
        if ((flags & kDatasetListSkipImages) && kind == ValueKind::Fragments)
            continue;
        if (kind == ValueKind::None || kind == ValueKind::Sequence || kind == ValueKind::Bytes)
            continue;
        // Each row goes in at the top, so in an unsorted control the last tag of the array comes
        // first.
        const int row = list->InsertItem(0, LookupTagKeyword(tag));
        list->SetItemData(row, tag);
        list->SetItemText(row, 1, GetElementText(element, TRUE, "; "));
        list->SetItemText(row, 2, FormatTag(tag, ':'));
        list->SetItemText(row, 3, GetVrNameAndDescription(element.GetVR()));
    }
    OSPListAutoSizeColumns(list, 20, 0, -1, 0);
}

// Prepares styles and headers, then fills from the root. The column order is a contract with
// AddElementNode, which writes value, code, type and VR to columns 1 to 4.
void ShowDatasetTree(COCTRLPTreeViewCtrl* tree, const Ko::Dicom::Dataset& dataset, DWORD flags, DWORD low,
                     DWORD high)
{
    if (!tree || !dataset)
        return;
    tree->ResetColumns();
    for (DWORD style : {0x4u, 0x200u, 0x2000u, 0x100u, 0x40u, 0x80u, 0x1000u, 0x2u, 0x8u, 0x10000u, 0x400u})
        tree->SetStyle(style, 0, 0, 0);
    const char* columns[] = {"Name", "Value", "Code", "Type", "VR"};
    for (int c = 0; c < 5; ++c)
        tree->InsertHeaderColumn(c, OSPTranslate(columns[c]), 0);
    FillDatasetTree(tree, dataset, TVI_ROOT, flags, low, high);
}

void FillDatasetTree(COCTRLPTreeViewCtrl* tree, const Ko::Dicom::Dataset& dataset, HTREEITEM parent, DWORD flags,
                     DWORD low, DWORD high)
{
    if (!tree || !dataset)
        return;
    // Callers leave the nested flag clear. It is added for the calls below, so that one
    // BeginUpdate and EndUpdate pair encloses the whole recursion.
    const bool outermost = (flags & kDatasetTreeNested) == 0;
    if (outermost)
        tree->BeginUpdate();
    const UINT count = dataset.GetCount();
    for (UINT i = 0; i < count; ++i)
        AddElementNode(tree, parent, dataset.GetAt(i), flags | kDatasetTreeNested, low, high);
    // Expansion waits until the children exist. The flag is passed down, so the parents of nested
    // datasets are expanded as well.
    if (flags & kDatasetTreeExpand)
        tree->Expand(parent, FALSE);
    if (outermost) {
        tree->SelectOnly(nullptr);
        tree->EndUpdate();
    }
}

// Adds one element, and for a sequence its items below it. Returns null if the element is empty
// and filtered out, or if the node could not be inserted.
HTREEITEM AddElementNode(COCTRLPTreeViewCtrl* tree, HTREEITEM parent, const Ko::Dicom::Element& element,
                         DWORD flags, DWORD low, DWORD high)
{
    if (!tree || !element)
        return nullptr;
    const ValueKind kind = element.GetValueKind();
    const uint16_t vr = element.GetVR();
    CString value;
    switch (kind) {
    case ValueKind::Fragments:
        value = "<Image>";
        break;
    case ValueKind::Bytes:
        value = "<Data Blob>";
        break;
    case ValueKind::None:
        value = "<Null>";
        break;
    case ValueKind::Sequence:
        value.Format("<%lu Item Sequence>", static_cast<unsigned long>(element.GetCount()));
        break;
    default:
        value = vr == VrOf('U', 'I') ? GetElementUidText(element, TRUE, "; ", "%n (%u)")
                                     : GetElementText(element, TRUE, "; ");
        break;
    }
    // Both tests are needed: a placeholder such as <Null> is never empty text, so there the count
    // decides, while an element with a count may still yield no text.
    if (!(flags & kDatasetTreeShowEmpty) && (element.GetCount() == 0 || value.IsEmpty()))
        return nullptr;
    const uint32_t tag = element.GetTag();
    const HTREEITEM node = tree->InsertItem(GetTagKeyword(tag), parent, TVI_LAST);
    if (!node)
        return nullptr;
    // Both halves at -1 mean that the caller has no data of its own, so the node carries its tag.
    // Otherwise the element nodes of the whole subtree share the caller's pair.
    if (low == static_cast<DWORD>(-1) && high == static_cast<DWORD>(-1))
        tree->SetItemData(node, tag, 0);
    else
        tree->SetItemData(node, low, high);
    tree->SetItemText(node, 1, value);
    tree->SetItemText(node, 2, FormatTag(tag, ':'));
    tree->SetItemText(node, 3, GetElementTypeName(static_cast<long>(kind)));
    tree->SetItemText(node, 4, GetVrNameAndDescription(vr));
    if (vr == VrOf('S', 'Q')) {
        const UINT items = element.GetCount();
        for (UINT i = 0; i < items; ++i) {
            const Ko::Dicom::Dataset item = element.GetItem(i);
            CString text;
            // Item numbers start at 1 for the reader. A null item still gets its node, with 0
            // elements and no children.
            text.Format("Sequence Item #%lu (%lu Elements)", static_cast<unsigned long>(i + 1),
                        static_cast<unsigned long>(!item ? 0 : item.GetCount()));
            const HTREEITEM itemNode = tree->InsertItem(text, node, TVI_LAST);
            if (!!item)
                FillDatasetTree(tree, item, itemNode, flags | kDatasetTreeNested, low, high);
        }
    }
    return node;
}
