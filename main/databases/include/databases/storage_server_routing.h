// How the transfer queues learn which storage servers take an image. The
// server definitions come from the configuration's IDicomServerList; the
// routing rules and the forwarding question belong to the communication
// layer above, which installs its routing at start-up. Until then nothing
// forwards and no server accepts an image (and, the installed server list
// being empty too, a named server is not a valid one).
#pragma once

#include "Ko/DicomDataset.h"
#include "configuration/dicom_server_list.h"
#include "platform/afx.h"

class IStorageServerRouting {
public:
    virtual ~IStorageServerRouting() = default;

    // TRUE when the server has no image routing rules, or when every rule
    // (a tag and a wildcard pattern) matches the dataset's value of the tag.
    virtual BOOL AcceptsImage(const CDicomServerDefinition& server, const Ko::Dicom::Dataset& dataset) const = 0;
    // TRUE when at least one definition is a storage server marked as a
    // forwarding target.
    virtual BOOL HasForwardingStorageServer() const = 0;
};

// The installed routing, or the one under which nothing forwards.
IStorageServerRouting& GetStorageServerRouting();
// Null puts the default back. The routing must outlive its installation.
void InstallStorageServerRouting(IStorageServerRouting* routing);
