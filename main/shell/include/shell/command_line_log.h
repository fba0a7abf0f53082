// The command line's own log, "<configuration name>_CommandLine.LOG" in the
// Logs folder: what a command did to its caller's values that the caller
// cannot see in the answer (a value cut to the field that holds it), so
// that nothing is changed without a word. Opened on the first note and
// kept open, appended to, for the rest of the run; user-interface thread.
#pragma once

void LogCommandLineNote(const char* text);
