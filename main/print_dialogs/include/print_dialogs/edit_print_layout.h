// Editing the geometry of a layout from the print layout dialog: the image
// import and export library's "Print Image Layout" dialog, installed at
// start-up. With nothing installed the dialog's "Edit Layout" is disabled.
#pragma once

#include "platform/afx.h"

class COPPPrintImageLayout;
class CWnd;

// Edits a copy of the layout; TRUE (the layout replaced by the edited
// copy) after OK, FALSE with the layout untouched otherwise.
using EditPrintLayoutFunction = BOOL (*)(CWnd* owner, COPPPrintImageLayout& layout);

namespace edit_print_layout_detail {

inline EditPrintLayoutFunction& Slot()
{
    static EditPrintLayoutFunction installed = nullptr;
    return installed;
}

}  // namespace edit_print_layout_detail

// Null puts the default back.
inline void InstallEditPrintLayout(EditPrintLayoutFunction edit) { edit_print_layout_detail::Slot() = edit; }
inline BOOL IsEditPrintLayoutInstalled() { return edit_print_layout_detail::Slot() != nullptr; }
inline BOOL EditPrintLayout(CWnd* owner, COPPPrintImageLayout& layout)
{
    EditPrintLayoutFunction edit = edit_print_layout_detail::Slot();
    return edit ? edit(owner, layout) : FALSE;
}
