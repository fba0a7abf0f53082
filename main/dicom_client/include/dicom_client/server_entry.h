// One DICOM peer as the operator configured it: address, AE titles,
// encryption, transfer switches and the three rule lists applied to every
// dataset sent to it. The record owns its strings and lists; the list that
// holds it (server_list.h) owns the record. The printer definition derives
// from it.
#pragma once

#include <cstdint>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class COSPBufferedFile;
class COSPMemoryFile;

// A routing rule: a tag and a value pattern. Stored byte for byte in the
// definitions file, hence the fixed layout.
struct _KoDICOMTagValuePair {
    uint32_t tag;
    char value[128];  // NUL-terminated
};
static_assert(sizeof(_KoDICOMTagValuePair) == 132, "the routing rule is a 132-byte file record");

class CKoDicomServerEntry {
public:
    enum ServerType : uint32_t { DataStorage = 1, DataRetrieval = 2, Worklist = 4, Printer = 8 };
    enum Option : uint64_t {
        AutoStorageCommitment = 0x1,
        DentalModalitiesAsCr = 0x2,
        RemoveCustomTags = 0x4,
        SplitMultiFrame = 0x8,
        GenericMoveAddresses = 0x20,
        GenericMoveAeTitles = 0x40,
        RemoveEmptyElements = 0x80,
        MoveOnly = 0x100,
    };
    enum Encryption : uint32_t { NoEncryption = 0, GeneralSsl = 1, Tls = 2 };

    static constexpr uint32_t kListMagic = 0x87654321;
    static constexpr uint32_t kFirstListMagic = 0x12345678;
    static constexpr uint32_t kCurrentVersion = 16;

    CKoDicomServerEntry();
    CKoDicomServerEntry(const CKoDicomServerEntry& other);
    CKoDicomServerEntry& operator=(const CKoDicomServerEntry& other);
    virtual ~CKoDicomServerEntry();

    virtual void Reset();
    // One entry of a list with that header; every reader resets first, so a
    // failed read leaves defaults plus what was read before the failure.
    virtual BOOL Read(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion);
    virtual BOOL ReadCurrent(COSPBufferedFile& file);
    // The current entry record. Lists are saved whole through memory so
    // that a file is replaced, never rewritten in place.
    virtual BOOL Write(COSPMemoryFile& file) const;
    virtual BOOL ReadFirstFormat(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion);
    virtual BOOL ReadSecondFormat(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion);
    virtual BOOL ReadEntryRecord(COSPBufferedFile& file);

    BOOL IsStorageServer() const { return (m_serverType & DataStorage) != 0; }
    BOOL IsRetrievalServer() const { return (m_serverType & DataRetrieval) != 0; }
    BOOL IsWorklistServer() const { return (m_serverType & Worklist) != 0; }
    BOOL HasOption(uint64_t option) const { return (m_options & option) != 0; }

    // Every field of this record, the temporary flag included.
    void CopyFrom(const CKoDicomServerEntry& other);
    // Routing rules compare as a set of pairs; the tag lists in order; the
    // temporary flag is not compared.
    BOOL Equals(const CKoDicomServerEntry& other) const;
    BOOL Differs(const CKoDicomServerEntry& other) const { return !Equals(other); }
    BOOL HasTagValuePair(const _KoDICOMTagValuePair& pair) const;
    // Appends a rule; the value is cut to 127 bytes.
    void AddRoutingRule(uint32_t tag, const char* value);

    void ApplyNameFormat(const Ko::Dicom::Dataset& dataset) const;
    void ApplyInstitution(const Ko::Dicom::Dataset& dataset) const;
    CString MapSopClassForTransfer(const char* sopClassUid) const;
    void RemoveBlockedTags(const Ko::Dicom::Dataset& dataset) const;
    // FALSE with "Missing tag ..." in the last error at the first absent tag.
    BOOL CheckMandatoryTags(const Ko::Dicom::Dataset& dataset, uint32_t* missingTag = nullptr) const;
    void AddMissingMandatoryTags(const Ko::Dicom::Dataset& dataset) const;
    BOOL MatchesRoutingRules(const Ko::Dicom::Dataset& dataset) const;

    BOOL m_temporary = FALSE;
    uint32_t m_serverType = DataStorage | DataRetrieval;
    uint64_t m_options = 0;
    uint64_t m_reservedOptions = 0;
    BOOL m_enabled = FALSE;
    BOOL m_forwardingTarget = FALSE;
    CString m_name;
    CString m_serverAeTitle;
    CString m_host;
    uint32_t m_port = 0;
    CString m_clientAeTitle;
    uint32_t m_clientPort = 0;
    uint32_t m_encryption = NoEncryption;
    CString m_certificateFile;
    std::vector<uint32_t> m_tagsToRemove;
    std::vector<uint32_t> m_mandatoryTags;
    std::vector<_KoDICOMTagValuePair> m_routingRules;
    CString m_nameFormat;
    uint32_t m_maximumPduLength = 0;
    CString m_institutionName;
    CString m_institutionAddress;
    CString m_departmentName;
    uint32_t m_overwriteInstitution = 0;
};

// The routing pattern language: ";"-separated parts, each a case-blind
// wildcard or, after "!", an exclusion; an empty pattern matches only an
// empty text.
BOOL MatchValuePattern(const char* pattern, const char* text);
