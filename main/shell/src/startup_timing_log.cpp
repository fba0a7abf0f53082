/*
 * Measures the time between startup steps and writes it to a log that is opened only when the
 * marker file is in the program folder. Open starts the clock, a labelled Step logs the time since
 * the previous one and restarts it, and Close or the destructor ends the log.
 */
#include "shell/startup_timing_log.h"

#include "utility/paths_status.h"
#include "utility/logging.h"

namespace qm::shell {

CStartupTimingLog::CStartupTimingLog(COSPStopwatch::TickSource source) : m_stopwatch(source) {}

CStartupTimingLog::~CStartupTimingLog() { Close(); }

void CStartupTimingLog::Open(const char* programFolder, const char* configurationName)
{
    CString marker;
    marker.Format("%s/%s", programFolder, kDiagnosticMarkerFileName);
    if (OSPFileExists(marker)) {
        CString name;
        name.Format("%s_Diagnostic.LOG", configurationName);
        m_log = std::make_unique<COSPLogging>();
        // Every start writes its timings, command-line starts that hand
        // their commands over included: earlier runs are kept.
        m_log->OpenFile(programFolder, name, TRUE);
        m_log->SetFlushEachLine(TRUE);
        if (!m_log->IsOpen())
            m_log.reset();
    }
    m_stopwatch.Restart();
}

BOOL CStartupTimingLog::IsOpen() const { return m_log != nullptr; }

void CStartupTimingLog::Step(const char* label)
{
    // A step without a label leaves the stopwatch alone, so its time counts towards the next
    // labelled one.
    if (!label || !*label)
        return;
    m_stopwatch.Update();
    const int elapsed = m_stopwatch.GetElapsed();
    m_stopwatch.Restart();
    // A negative reading is logged as 0; cast to unsigned, -1 would print as a huge number.
    if (m_log)
        m_log->Log("%s: %lu ms", label, static_cast<unsigned long>(elapsed < 0 ? 0 : elapsed));
}

void CStartupTimingLog::Write(const char* text)
{
    if (m_log)
        m_log->LogText(text);
}

void CStartupTimingLog::Close()
{
    if (m_log) {
        m_log->Close();
        m_log.reset();
    }
}

}  // namespace qm::shell
