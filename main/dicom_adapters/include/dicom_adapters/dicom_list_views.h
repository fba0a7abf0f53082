// The DICOM tag dictionary and a dataset's elements shown in list controls,
// two-text combos and the program's tree view. Null controls or datasets
// make every function do nothing.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/ui/control_styles.h"

class CListCtrl;
class COCTRLP2StringComboBox;
class COCTRLPTreeViewCtrl;

// FillDatasetListCtrl: image (pixel) elements are left out.
constexpr DWORD kDatasetListSkipImages = 0x1;
// Dataset tree: elements without a value still get a node.
constexpr DWORD kDatasetTreeShowEmpty = 0x2;
// Dataset tree: each filled node is expanded.
constexpr DWORD kDatasetTreeExpand = 0x4;
// Dataset tree: the caller has suspended the tree's updates already.
constexpr DWORD kDatasetTreeNested = 0x10;

// Code, Name, Value Representation and Mask of every dictionary tag.
void FillTagListCtrl(CListCtrl* list);
// Every dictionary tag as "tag\nkeyword" (tagFirst) or "keyword\ntag"; the
// given tag selected, else item 0.
void FillTagCombo(COCTRLP2StringComboBox* combo, bool tagFirst, uint32_t tag);
// One row per tag found (at any depth) with a value to show; each new row
// goes on top.
void FillDatasetListCtrl(CListCtrl* list, const Ko::Dicom::Dataset& dataset, const CDWordArray* tags, DWORD flags);

// Columns Name, Value, Code, Type and VR, then every element. Nodes carry
// (low, high) as item data, or their tag when both are -1.
void ShowDatasetTree(COCTRLPTreeViewCtrl* tree, const Ko::Dicom::Dataset& dataset, DWORD flags, DWORD low,
                     DWORD high);
void FillDatasetTree(COCTRLPTreeViewCtrl* tree, const Ko::Dicom::Dataset& dataset, HTREEITEM parent, DWORD flags,
                     DWORD low, DWORD high);
// The element's node, or nullptr when it is not shown.
HTREEITEM AddElementNode(COCTRLPTreeViewCtrl* tree, HTREEITEM parent, const Ko::Dicom::Element& element,
                         DWORD flags, DWORD low, DWORD high);
