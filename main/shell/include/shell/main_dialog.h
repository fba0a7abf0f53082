// IQuillmossKRMDlg: the main window as the code below it sees it. The
// command dispatcher, the hand-over, the query road and the pages reach the
// main dialog only through this interface; the main dialog implements it and
// installs itself for as long as its window lives (InstallMainDialog), and
// removes itself (InstallMainDialog(nullptr)) before its window goes.
//
// With none installed there is no main window: QMGetMainDialog answers
// null, and every caller treats that as "no main window" (the dispatcher
// refuses every command). There is deliberately no do-nothing stand-in:
// a caller must see that no window is there rather than believe a page
// was shown.
//
// All members are called on the user-interface thread. Texts are UTF-8 and
// are copied; the interface keeps no pointer a caller passed in.
#pragma once

#include "platform/afx.h"
#include "platform/win_messages.h"
#include "platform/win_types.h"

class CKoDicomImageWrapperList;

// The five pages of the main dialog's sheet, by page id.
enum MainPageId : UINT {
    kPageMain = 129,        // start page
    kPageWorklist = 132,    // worklist capture page
    kPageViewQuery = 153,   // query page
    kPageViewImages = 156,  // retrieved-images page
    kPageViewImage = 157,   // single-image page
};

class IQuillmossKRMDlg {
public:
    virtual ~IQuillmossKRMDlg() = default;

    // The main window's handle (messages to it, owner of boxes and
    // dialogs); null while it has no window.
    virtual HWND GetMainWindow() const = 0;

    // Remembers the current page as previous, makes pageId current and
    // activates that page. FALSE for an id that names none of the five
    // pages (the remembered ids still change, nothing is activated) and
    // when the page's road is not installed in this program.
    virtual BOOL ShowPage(UINT pageId) = 0;
    virtual BOOL IsPreviousPage(UINT pageId) const = 0;
    virtual BOOL IsStartPageCurrent() const = 0;

    // TRUE while captured images wait on the retrieved-images or the
    // single-image page to be saved; no command may run then.
    virtual BOOL HasUnsavedImages() const = 0;

    // Patient and "Modality / Progression:" fields of the worklist capture
    // page or the query page; other page ids are ignored. birthDate is an
    // OLE calendar date, 0 for none.
    virtual void SetPatientFields(UINT pageId, const char* firstName, const char* lastName,
                                  const char* patientId, double birthDate, const char* sex,
                                  const char* species, const char* breed) = 0;
    virtual void SetModalityProgressionField(UINT pageId, const char* text) = 0;

    // Viewing mode (TRUE: query page and retrieved images) or capture mode.
    virtual void SetViewingMode(BOOL viewing) = 0;
    virtual BOOL IsViewingMode() const = 0;

    // Deletes the temporary retrieved copies (those recorded by
    // AddTemporaryRetrievedImage that nothing has rewritten, queued or kept
    // since) from the image database, unless retrieved images are kept,
    // then deletes every wrapper of the current image list.
    virtual void DeleteTemporaryImages() = 0;
    // Moves every wrapper of images into the current image list, which owns
    // them from then on; images ends empty.
    virtual void TakeImages(CKoDicomImageWrapperList& images) = 0;
    // Records a SOP Instance UID as a copy this run retrieved only for
    // viewing, which DeleteTemporaryImages may delete again.
    virtual void AddTemporaryRetrievedImage(const char* sopInstanceUid) = 0;
    // The copy became the operator's (labels saved, edited, forwarded):
    // DeleteTemporaryImages leaves it in the database.
    virtual void KeepTemporaryRetrievedImage(const char* sopInstanceUid) = 0;

    // Minimises the main window (after a bridged result is reported).
    virtual void Minimize() = 0;
};

// The installed main dialog, or null when none is installed.
IQuillmossKRMDlg* QMGetMainDialog();
// Installs dialog (null removes it); returns the one installed before.
IQuillmossKRMDlg* InstallMainDialog(IQuillmossKRMDlg* dialog);
