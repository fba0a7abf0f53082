// The start-up's timing record: every labelled step writes its label and
// the milliseconds since the previous label into the diagnostic log, which
// is opened only when the marker file "OrvaneDiagnostic.TXT" lies in the
// program folder; the log is "<program folder>/<configuration name>_Diagnostic.LOG",
// and each start appends its run to what earlier starts wrote.
// Without the marker the stopwatch still runs (one timer read a step) and
// nothing is written.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "utility/stopwatch.h"

class COSPLogging;

namespace qm::shell {

inline constexpr const char* kDiagnosticMarkerFileName = "OrvaneDiagnostic.TXT";

class CStartupTimingLog {
public:
    explicit CStartupTimingLog(COSPStopwatch::TickSource source = OSPGetTickMilliseconds);
    ~CStartupTimingLog();
    CStartupTimingLog(const CStartupTimingLog&) = delete;
    CStartupTimingLog& operator=(const CStartupTimingLog&) = delete;

    // Opens the log when the marker exists in the folder; restarts the stopwatch.
    void Open(const char* programFolder, const char* configurationName);
    BOOL IsOpen() const;
    // Writes "<label>: <n> ms" and restarts the stopwatch; an empty label
    // leaves the time to the next step.
    void Step(const char* label);
    void Write(const char* text);
    void Close();

private:
    COSPStopwatch m_stopwatch;
    std::unique_ptr<COSPLogging> m_log;
};

}  // namespace qm::shell
