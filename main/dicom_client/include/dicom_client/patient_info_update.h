// CTHREAD_UpdatePatientInfo: carries a correction of a patient's demographics
// into every stored image of that patient. It walks the whole image
// database on its own thread; each image whose patient identity equals the
// request's old identity (letter case aside, the birth date exactly) and
// whose data differ from the new values gets the new patient attributes in
// its file and its database entry. It reports "Patient Info Update - %lu of
// %lu files" every 1000 images and stops between images when asked.
//
// The image file is replaced safely: the new dataset is written to a file of
// a unique name in the image's own folder, flushed to disk and renamed over
// the image, and the database entry is updated only after the rename; a
// failed entry update is reported by a warning box posted to the
// user-interface thread (never shown from the worker).
#pragma once

#include <functional>
#include <memory>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "utility/worker_threads.h"

class CKRMDatabase;

struct tagPatientInfoUpdate {
    CString oldPatientId;
    CString oldOtherPatientIds;
    CString oldPatientName;
    CString oldSex;
    DATE oldBirthDate = 0;
    CString oldSpecies;
    CString oldBreed;
    CString newPatientId;
    CString newOtherPatientIds;  // values separated by ";"
    CString newPatientName;
    CString newSex;
    DATE newBirthDate = 0;
    CString newSpecies;  // empty: species and breed stay as they are
    CString newBreed;
};

class CTHREAD_UpdatePatientInfo : public COTHREADPThreadedFunction {
public:
    static constexpr size_t kStatusSize = 1024;

    explicit CTHREAD_UpdatePatientInfo(CKRMDatabase& database);
    ~CTHREAD_UpdatePatientInfo() override;

    // The worker owns the request from a successful start on (argument 1);
    // the status buffer (argument 7, kStatusSize characters) may be null.
    // Returns 1 when the walk completed, 0 without a request, when the walk
    // cannot begin or when stopped.
    int32_t Run(HANDLE stopEvent, uintptr_t request, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                uintptr_t statusBuffer) override;

    // Starts the walk with the request; FALSE (the request released) while
    // a walk runs or when no thread can be made.
    BOOL StartPatientInfoUpdate(std::unique_ptr<tagPatientInfoUpdate> request, char* statusBuffer = nullptr);

    // How a warning reaches the operator: by default posted to the
    // user-interface thread, which shows the box.
    using WarningPoster = std::function<void(const CString& text, const CString& caption)>;
    void SetWarningPoster(WarningPoster poster) { m_warn = std::move(poster); }

protected:
    // Seams of the walk, on the worker thread.
    virtual void ReportStatus(char* statusBuffer, const char* text);
    virtual BOOL UpdateEntry(const Ko::Dicom::Dataset& dataset);

private:
    BOOL UpdateImage(const tagPatientInfoUpdate& request, const CString& path);

    CKRMDatabase& m_database;
    WarningPoster m_warn;
};

// Shows the box on the user-interface thread, from any thread.
void PostWarningToUserInterface(const CString& text, const CString& caption);
