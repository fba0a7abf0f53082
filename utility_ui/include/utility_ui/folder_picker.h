// COSPFolderPicker: lets the user choose a folder, modal to an owner window.
// The owner may set the start folder and the title before DoModal.
#pragma once

#include <functional>

#include "platform/afx.h"

class CWnd;
class QFileDialog;

class COSPFolderPicker {
public:
    // Folder "C:\" and the translated "Select the appropriate directory.".
    explicit COSPFolderPicker(CWnd* owner = nullptr);

    // IDOK with m_folder set to the chosen folder, else IDCANCEL.
    int DoModal();

    CWnd* m_owner;
    CString m_folder;
    CString m_title;
};

// Runs in place of showing the dialog when set (tests): it gets the dialog
// ready to show and ends it with accept() or reject(). Empty restores showing.
void OSPSetFolderPickerHook(std::function<void(QFileDialog&)> hook);
