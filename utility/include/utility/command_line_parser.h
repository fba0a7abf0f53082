// COSPCommandLineParser: turns a command line (the program's or a batch
// line's) into arguments and sorts them into registered options with their
// values, plain parameters and unknown switches.
//
// The user fills m_switchChars, m_optionNames and m_noValueFlags before Parse.
#pragma once

#include <utility>
#include <vector>

#include "platform/afx.h"

class COSPCommandLineParser {
public:
    COSPCommandLineParser() = default;
    virtual ~COSPCommandLineParser() = default;
    COSPCommandLineParser(const COSPCommandLineParser&) = delete;
    COSPCommandLineParser& operator=(const COSPCommandLineParser&) = delete;

    // Splits the command line into arguments and classifies them, starting at
    // argument 1 when skipFirst (the program's name). FALSE (with the
    // translated "Out of memory" in OSPLastError) when the arguments cannot
    // be held.
    BOOL Parse(const char* commandLine, BOOL skipFirst);
    // The same over arguments already split (a process's argv), so that an
    // argument holding quotes or blanks stays one argument.
    BOOL ParseArguments(const std::vector<CString>& arguments, BOOL skipFirst);

    // Recognised entry index: its name (empty for a plain parameter) and value.
    BOOL GetOption(int index, CString& name, CString& value) const;
    int GetOptionCount() const { return static_cast<int>(m_names.GetSize()); }
    // A recognised entry has exactly that name (case counts).
    BOOL HasOption(const char* name) const;
    // The switch characters contain the text's first character.
    BOOL IsSwitch(const char* text) const;
    // The first registered option whose whole name begins text (case counts).
    BOOL FindOption(const char* text, int& index) const;

    int GetArgumentCount() const { return m_argumentCount; }
    // Null when index is out of range.
    const char* GetArgument(int index) const;

    // The next token from position on, or FALSE when none is left. An empty
    // token (two double quotes) also counts as none.
    static BOOL NextToken(const char* commandLine, int& position, CString& token);

    std::vector<CString> m_arguments;
    int m_argumentCount = 0;
    CStringArray m_names;
    CStringArray m_values;
    CStringArray m_unknownNames;
    CStringArray m_unknownValues;
    // Every entry, recognised or not, in command-line order: (name, value),
    // an empty name for a plain parameter.
    std::vector<std::pair<CString, CString>> m_ordered;
    CString m_switchChars;
    CStringArray m_optionNames;
    CDWordArray m_noValueFlags;

private:
    BOOL TakesNoValue(int option) const;
    void Classify(BOOL skipFirst);
};
