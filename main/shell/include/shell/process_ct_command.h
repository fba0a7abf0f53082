// PROCESSCT: a CT image (or the first DICOM file of a folder) handed to the
// capture extension that understands its embedded files, written back when
// the extension changed it and, when asked, stored like a newly acquired
// image. The outcome goes to an optional status file of four lines
// ("SUCCESS" or "ERROR", the message, two empty lines); every failure is
// also shown in a "Process CT" warning.
//
// Value: "file or folder;write back;status file;extension file name;add to
// database". Write back is on unless the field begins with "N"; adding is off
// unless it begins with "Y". Without an extension named (or configured for CT
// volumes) the embedded files' names are tried as extension identifiers.
#pragma once

#include "platform/afx.h"

// Always TRUE: a failure is reported, it never stops later commands.
BOOL RunProcessCT(const char* value);
