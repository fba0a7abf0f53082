/*
 * Writes command line notes to a log named after the configuration, opened on first use and kept
 * open between calls; null text becomes empty.
 */
#include "shell/command_line_log.h"

#include "configuration/program_configuration.h"
#include "utility/logging.h"

void LogCommandLineNote(const char* text)
{
    static COSPLogging log;
    if (!log.IsOpen()) {
        CString name;
        name.Format("%s_CommandLine.LOG", theConfiguration.GetConfigurationName().GetString());
        log.OpenFile(theConfiguration.GetLogsFolder(), name, TRUE);
        log.SetFlushEachLine(TRUE);
    }
    log.LogText(text ? text : "");
}
