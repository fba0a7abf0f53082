// A program's last words. Once installed, a fatal signal (an abort, a bad
// memory access, a bus, floating-point or illegal-instruction fault) makes
// the program write "<program>: fatal signal <n> (<description>)" and the
// failing thread's stack (module and offset per frame) to standard error,
// and an exception that nobody caught first writes
// "<program>: uncaught exception: <what>"; then the program dies of the
// signal as it would have without the report. A crash seen only now and then
// (under load, in a program test) leaves its cause in the program's output.
#pragma once

namespace qm::platform {

// Installs the report for the whole process; the name is copied.
void InstallFatalSignalReport(const char* programName);

}  // namespace qm::platform
