// Files that capture plug-ins embed in an image's private element
// (C000,0008), as a sequence or as the same items in raw UN bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

constexpr size_t kEmbeddedFileHeaderSize = 352;

struct tagDICOMEmbeddedFileEntry {
    BYTE header[kEmbeddedFileHeaderSize];  // begins with the file name
    std::unique_ptr<BYTE[]> data;
    uint32_t size = 0;

    // The name at the start of the header, read within the header.
    CString GetName() const;
};

class CKoDicomEmbeddedFiles {
public:
    explicit CKoDicomEmbeddedFiles(const Ko::Dicom::Dataset& dataset) : m_dataset(dataset) {}

    // Parses once; later calls use the list already read.
    const std::vector<tagDICOMEmbeddedFileEntry>& GetEntries();
    // Reads the raw UN form of the block (for a caller holding the bytes).
    static void ParseRawBlock(const BYTE* bytes, size_t length, std::vector<tagDICOMEmbeddedFileEntry>& entries);

private:
    void Parse();

    Ko::Dicom::Dataset m_dataset;
    std::vector<tagDICOMEmbeddedFileEntry> m_entries;
    bool m_parsed = false;
};

BOOL DatasetHasEmbeddedFiles(const Ko::Dicom::Dataset& dataset);
BOOL DatasetHasEmbeddedFile(const Ko::Dicom::Dataset& dataset, const char* fileName);
BOOL ListEmbeddedFileNames(const Ko::Dicom::Dataset& dataset, CStringArray& names);
