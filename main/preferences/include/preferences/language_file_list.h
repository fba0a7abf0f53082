// The language files installed in the program's Bin folder ("*.Phrases",
// the translator's text files) and the names they give themselves: the
// first word of the first line, as the language page lists them.
#pragma once

#include "platform/afx.h"

// The first whitespace-delimited word of the file, at most 2047 characters;
// empty when the path is null or the file cannot be opened.
CString ReadLanguageName(const char* path);

class CLanguageFileList {
public:
    // Every "*.Phrases" file of the Bin folder (not its subfolders), full
    // paths in the order the file system gives them.
    void Refresh();
    INT_PTR GetCount() const { return m_paths.GetSize(); }
    // The path of the index, empty past the end.
    CString GetPath(INT_PTR index) const;
    // The language name of the index's file, empty past the end.
    CString GetLanguageName(INT_PTR index) const;

private:
    CStringArray m_paths;
};
