// COSPShellExecute: opens documents, URLs and programs with the "open" verb
// and turns a failure into a translated message in OSPLastError.
#pragma once

#include <string>
#include <vector>

#include "platform/afx.h"

class COSPShellExecute {
public:
    COSPShellExecute() = default;

    // TRUE when the shell result is above 32; the parameters are split like
    // a command line. The result is kept and the error text set from it.
    BOOL Open(const char* path, const char* parameters, const char* folder, int showCommand);
    // Like Open, then waits up to milliseconds (INFINITE: no limit) for the
    // started process; TRUE once started, whether or not it ended in time.
    BOOL OpenAndWait(const char* path, const char* parameters, const char* folder, int showCommand,
                     DWORD milliseconds);
    // The same with the arguments handed over one by one, as they stand: a
    // quotation mark or blank inside one never splits it.
    BOOL OpenAndWait(const char* path, const std::vector<std::string>& arguments, const char* folder,
                     int showCommand, DWORD milliseconds);
    // Sets OSPLastError from the stored result (unchanged for a success or a
    // result without a text); the path fills a "%s".
    void SetErrorText(const char* path);

    INT_PTR GetResult() const { return m_result; }
    void SetResult(INT_PTR result) { m_result = result; }

private:
    INT_PTR m_result = 0;
};
