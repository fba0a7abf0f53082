// The storage server rows of the image forwarding pages' lists: one checked
// or unchecked row per storage server definition of the program's list, in
// its order, the definition's index in that list as item data; a single
// placeholder row with no definition when there is none.
#pragma once

#include <functional>

#include "platform/ui/list_ctrl.h"

class CKoDicomServerEntry;

// Item data of the placeholder row.
constexpr DWORD_PTR kNoServerRow = ~DWORD_PTR{0};

// The five columns, with check boxes.
void PrepareStorageServerList(CListCtrl& list);
// Rebuilds every row, each checked as `checked` tells for its definition.
void FillStorageServerRows(CListCtrl& list, const std::function<BOOL(const CKoDicomServerEntry&)>& checked);
// Each row's definition (null for the placeholder or a definition gone) and check mark.
void ForEachStorageServerRow(const CListCtrl& list,
                             const std::function<void(int index, CKoDicomServerEntry* server, BOOL checked)>& visit);
