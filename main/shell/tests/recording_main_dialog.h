// A main dialog for the shell tests: answers as the real one would and
// records every call, installed for the test's lifetime.
#pragma once

#include <string>
#include <vector>

#include "dicom_adapters/image_wrapper_list.h"
#include "shell/main_dialog.h"

namespace qm::test {

// Puts itself in place of the installed main dialog and gives the place back when destroyed. Calls
// are kept as text lines in their order, and the public fields serve both as the answers a test
// prepares and as the state it checks. Nested instances have to end in reverse order.
class RecordingMainDialog : public IQuillmossKRMDlg {
public:
    RecordingMainDialog() { m_previous = InstallMainDialog(this); }
    ~RecordingMainDialog() override { InstallMainDialog(m_previous); }

    HWND GetMainWindow() const override { return nullptr; }
    BOOL ShowPage(UINT pageId) override
    {
        // The mode is read at the time of the call, so the line shows whether SetViewingMode came
        // before or after it.
        calls.push_back("ShowPage " + std::to_string(pageId) + (viewing ? " viewing" : " capture"));
        // Must be set before currentPage is overwritten, or IsPreviousPage would answer with the
        // new page.
        previousPage = currentPage;
        currentPage = pageId;
        // The page is recorded and made current even when the answer is FALSE.
        return pageId == kPageMain || pageId == kPageWorklist || pageId == kPageViewQuery ||
               pageId == kPageViewImages || pageId == kPageViewImage;
    }
    BOOL IsPreviousPage(UINT pageId) const override { return pageId == previousPage; }
    BOOL IsStartPageCurrent() const override { return currentPage == kPageMain; }
    BOOL HasUnsavedImages() const override { return unsaved; }
    void SetPatientFields(UINT pageId, const char* firstName, const char* lastName, const char* patientId,
                          double birthDate, const char* sex, const char* species, const char* breed) override
    {
        // The birth date is cut to whole days, so 25569.0 is written as "25569".
        calls.push_back("SetPatientFields " + std::to_string(pageId) + " " + firstName + "|" + lastName + "|" +
                        patientId + "|" + std::to_string(static_cast<long>(birthDate)) + "|" + sex + "|" + species +
                        "|" + breed);
    }
    void SetModalityProgressionField(UINT pageId, const char* text) override
    {
        calls.push_back("SetModalityProgressionField " + std::to_string(pageId) + " " + text);
    }
    // Changes the flag without adding a line to calls.
    void SetViewingMode(BOOL value) override { viewing = value; }
    BOOL IsViewingMode() const override { return viewing; }
    void DeleteTemporaryImages() override { calls.push_back("DeleteTemporaryImages"); }
    void TakeImages(CKoDicomImageWrapperList& images) override
    {
        // Logs the number of images handed over, which can be larger than the number added below,
        // since images already held are not added again.
        calls.push_back("TakeImages " + std::to_string(images.GetCount()));
        current.AppendUnique(images);
    }
    // Image UIDs go into lists of their own and leave no line in calls.
    void AddTemporaryRetrievedImage(const char* uid) override { temporary.push_back(uid); }
    void KeepTemporaryRetrievedImage(const char* uid) override { kept.push_back(uid); }
    void Minimize() override { calls.push_back("Minimize"); }

    std::vector<std::string> calls;
    std::vector<std::string> temporary;
    std::vector<std::string> kept;
    CKoDicomImageWrapperList current;
    BOOL unsaved = FALSE;
    BOOL viewing = FALSE;
    UINT currentPage = kPageMain;
    UINT previousPage = kPageMain;

private:
    IQuillmossKRMDlg* m_previous = nullptr;
};

}  // namespace qm::test
