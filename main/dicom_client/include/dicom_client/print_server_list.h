// The program's printer definitions in one ordered, owning list, kept in
// "DICOMPrintServersV16.DAT" beside the server definitions, shared by the
// workstations of a database folder (the file and its saving:
// definition_list_file.h).
#pragma once

#include "dicom_client/definition_list_file.h"
#include "dicom_client/print_server_entry.h"
#include "platform/afx.h"

class DicomPrintServerList : public CDefinitionListFile<CKoDicomPrintServerEntry> {
public:

    // Appends a copy unless an equal printer is already listed (then the
    // list and its file stay as they are).
    BOOL AddIfNew(const CKoDicomPrintServerEntry& definition, BOOL save);
    // Overwrites the first printer of exactly that name, or appends a copy.
    BOOL AddOrReplace(const CKoDicomPrintServerEntry& definition, BOOL save);
    // Destroys every printer; path and recorded time stay.
    void Clear();

    // Records the path even when the file is missing, so that the first
    // save creates it there; FALSE when the file cannot be opened or read.
    BOOL Load(const char* path) override;

protected:
    unsigned int WrittenMagic() const override;
    unsigned int WrittenVersion() const override;
    BOOL AcceptsPreamble(unsigned int magic, unsigned int version) const override;
};

// The program's one list of printer definitions.
DicomPrintServerList& theDicomPrintServers();
