// The test directives command (TEST): patient checks from an INI file
// (section "Patient", keys "Check", "Check1" .. "Check249" and the same with
// "CheckWithIDSwap"), each run through the patient matcher, with what was
// found written to "KRMTestResults.TXT" in the temporary folder. Ends with
// the information box "Test Directives Completed".
#pragma once

#include "platform/afx.h"

class CApplicationCommandLine;
class CKRMDatabasePatients;
class COSPLogging;

inline constexpr const char* kTestResultsFileName = "KRMTestResults.TXT";

// TRUE; a missing file is logged ("File does not exist!") and ends the run.
BOOL RunTestDirectives(CApplicationCommandLine& commandLine, const char* directivesFile);
// One check: the value is a patient specification.
void RunPatientCheck(CApplicationCommandLine& commandLine, COSPLogging& log, const char* value, BOOL swapIds,
                     CKRMDatabasePatients& patients);
