// The test shared object with its own copy of the UI layer: a modal dialog
// owned by a window of the test program's copy.
#pragma once

#include "platform/win_messages.h"

// What the guest's dialog saw, for the test to check after the run.
struct GuestDialogReport {
    HWND dialog;          // the dialog's handle while it ran
    HWND ownerAsParent;   // the dialog's GetParent()
    void* ownerWidget;    // the Qt widget the dialog's window is owned by
    int boxAnswer;        // what the "Ask" button's message box answered, 0 before
    char typed[64];       // the edit's text when OK was pressed
};

extern "C" {
// Runs the modal dialog (caption "Guest dialog": an edit, "Ask", OK, Cancel)
// over the owner's handle; DoModal's result.
__attribute__((visibility("default"))) int GuestRunDialog(HWND owner, GuestDialogReport* report);
// A popup menu of a window of the guest ("First" 101, "Second" 102, "More" >
// "Third" 103) tracked with TPM_RETURNCMD: the command chosen.
__attribute__((visibility("default"))) int GuestTrackMenu();
// Whether the guest's copy takes the handle for a live window.
__attribute__((visibility("default"))) int GuestIsWindow(HWND window);
}
