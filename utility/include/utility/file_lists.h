// COSPFileListTracker: a list of file paths to delete later (the image import
// keeps its temporary deciphered files in one). Paths compare without regard
// to case.
#pragma once

#include "platform/afx.h"

class COSPFileListTracker {
public:
    COSPFileListTracker() = default;
    virtual ~COSPFileListTracker() = default;

    virtual void RemoveAll();
    // Index of the path, -1 when absent.
    virtual int Find(const char* path);
    // Appends the path unless it is already listed.
    virtual void Add(const char* path);
    // The index the path had, -1 when it was not listed.
    virtual int Remove(const char* path);
    // Drops every path that no longer exists.
    virtual void RemoveMissing();
    // Deletes every listed file from disk; the list stays.
    virtual void DeleteAll();

    const CStringArray& GetPaths() const { return m_paths; }

protected:
    CStringArray m_paths;
};
