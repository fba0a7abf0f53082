// libFuzzer target for the preparation of a transfer entry: the input is a
// Part 10 file, prepared for a server definition that uses every rule
// (dental mapping, blocked, mandatory and routing tags, institution, name
// format, empty and custom tag removal) and, with the first byte's low bit,
// the explicit syntax whose re-encoding then runs as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Ko/DicomFile.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/transfer_list.h"

namespace {

const CKoDicomServerEntry& Server()
{
    static const CKoDicomServerEntry server = [] {
        CKoDicomServerEntry s;
        s.m_name = "Fuzz";
        s.m_options = CKoDicomServerEntry::DentalModalitiesAsCr | CKoDicomServerEntry::RemoveCustomTags |
                      CKoDicomServerEntry::RemoveEmptyElements | CKoDicomServerEntry::SplitMultiFrame;
        s.m_tagsToRemove = {0x00100030, 0x00081030, 0x00400275};
        s.m_mandatoryTags = {0x00100010};
        s.AddRoutingRule(0x00080060, "CR;DX;IO;!US");
        s.m_nameFormat = "%L, %F";
        s.m_institutionName = "Fuzz Clinic";
        s.m_institutionAddress = "1 Road";
        s.m_departmentName = "Imaging";
        s.m_overwriteInstitution = 1;
        return s;
    }();
    return server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Ko::Dicom::Dataset dataset(nullptr);
    if (FAILED(Ko_ReadDicomDataset(data + 1, static_cast<UINT>(size - 1), dataset.ReleaseAndGetAddressOf())) ||
        !dataset)
        return 0;
    Server().MatchesRoutingRules(dataset);
    CKoDicomCommunicationTransferList list;
    CKoDicomCommunicationTransferListEntry* entry = list.AddDataset(dataset, FALSE, 1);
    if (!entry)
        return 0;
    const int prepared = entry->PrepareForTransfer(&Server(), nullptr, nullptr, FALSE, (data[0] & 1) != 0);
    if (prepared < 0 || prepared > 1)
        abort();
    std::vector<CString> classes;
    list.CollectSOPClasses(&Server(), classes);
    list.SplitMultiFrame(nullptr);
    return 0;
}
