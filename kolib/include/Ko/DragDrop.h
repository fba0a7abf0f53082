// Drops onto any window of the process without writing a drop target: the
// library's drop target takes the window's drags (Qt's drag events on the
// UI layer's window) and hands each to the caller's handler with a data
// object of what is dragged. Everything runs on the window's thread.
#pragma once

#include "Ko/Export.h"
#include "platform/com.h"
#include "platform/ole_drop.h"
#include "platform/win_messages.h"

namespace Ko {

// The caller's side. The effect comes in as DROPEFFECT_NONE; what the
// handler leaves in it is the effect the drag shows and the drop takes
// (none refuses). The data object offers CF_UNICODETEXT (the dragged
// text) and CF_HDROP (the dragged local files, a block of
// platform/drop_files.h read with the UI layer's DragQueryFile) in
// TYMED_HGLOBAL media the receiver frees (ReleaseStgMedium); it holds a
// copy of the drag's data, good after the drop too. Answers are not used.
struct IDropHandler : IUnknown {
    static constexpr GUID IID = {0x7142A752, 0x1209, 0x48A1, {0xB1, 0xD7, 0xE8, 0xE4, 0x8B, 0xEF, 0x40, 0x4F}};
    using BaseInterface = IUnknown;

    virtual HRESULT DragEnter(IDataObject* data, POINTL point, DWORD keyState, DWORD* effect) = 0;
    virtual HRESULT DragOver(POINTL point, DWORD keyState, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, POINTL point, DWORD keyState, DWORD* effect) = 0;

protected:
    ~IDropHandler() = default;
};

// The library's drop target, held by the caller while the window takes
// drops; its last release ends them, and must come before the window goes.
// QueryInterface gives its IDropTarget and IUnknown only.
struct IDragDrop : IUnknown {
    static constexpr GUID IID = {0xDFD16BC2, 0xC635, 0x4ACA, {0xA8, 0x2E, 0x94, 0x96, 0x3D, 0xC6, 0x64, 0xA5}};
    using BaseInterface = IUnknown;

    // There is no drag image of the shell's: Qt draws the drag's own
    // picture, so these do nothing and answer S_OK.
    virtual HRESULT ShowDragImage() = 0;
    virtual HRESULT HideDragImage() = 0;

protected:
    ~IDragDrop() = default;
};

}  // namespace Ko

// Makes the window a drop target for the handler (null: every drop is
// refused). E_INVALIDARG for a null out; HRESULT_FROM_WIN32(
// ERROR_INVALID_WINDOW_HANDLE) for a handle that names no window and
// HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) without the process's window
// system; failures are recorded in the thread's error record.
KO_API HRESULT Ko_CreateDragDrop(HWND window, Ko::IDropHandler* handler, Ko::IDragDrop** out);
