// Compression kinds of stored pixel data and their transfer syntaxes, and the
// change of a dataset's encoding. Kinds are the numbers the configuration
// and the image operations store; UIDs compare without regard to case.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

enum CompressionKind : int32_t {
    CompressionNone = 0,
    CompressionRle = 1,
    CompressionLosslessJpeg = 2,
    CompressionLossyJpeg = 3,
    CompressionLsLosslessJpeg = 4,
    CompressionLsLossyJpeg = 5,
    CompressionLosslessJ2k = 6,
    CompressionLossyJ2k = 7,
};

constexpr const char* kExplicitVrLittleEndianUid = "1.2.840.10008.1.2.1";

// Any other UID is kind 0.
CompressionKind GetTransferSyntaxCompressionKind(const char* uid);
// Any other kind gives explicit VR little endian.
const char* GetCompressionKindTransferSyntax(int32_t kind);
// The UID when new pixel data can be written under it, else explicit VR
// little endian (JPEG-LS included: it is reached by re-encoding only).
const char* GetEncodableTransferSyntax(const char* uid);
CompressionKind GetDatasetCompressionKind(const Ko::Dicom::Dataset& dataset);
BOOL DatasetHasTransferSyntax(const Ko::Dicom::Dataset& dataset, const char* uid);
BOOL DatasetHasCompressionKind(const Ko::Dicom::Dataset& dataset, int32_t kind);

// Re-encodes the pixel data (a dataset without pixel data only gets the new
// (0002,0010)). True without work when the UID is the present one; false
// with OSPLastError naming both syntaxes when the library refuses.
BOOL ChangeImageEncoding(const Ko::Dicom::Dataset& dataset, const char* uid);
BOOL ChangeImageEncodingToExplicit(const Ko::Dicom::Dataset& dataset);
BOOL ChangeImageCompression(const Ko::Dicom::Dataset& dataset, int32_t kind);
