// Every core export called with one required pointer missing: the call must
// return its documented code, record that code as the thread's error, leave
// the caller's out slot alone and never let an exception cross the boundary.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"
#include "testsupport/isolated_folders.h"

namespace null_arguments_test {

using namespace ko_null_arguments;

// Objects the calls need for their other arguments, so that exactly one
// pointer per call is missing.
struct Peers {
    Ko::IPath* path = nullptr;
    IStream* stream = nullptr;
    Ko::Json::IValue* json = nullptr;
    Ko::System::IRegistryKey* key = nullptr;
    Ko::Dicom::IDataset* dataset = nullptr;
    Ko::DateTime now{};
    Ko::DateTimeInfo info{};
    KoString* text = nullptr;
};

const char Bytes[] = "QUJD";

using NullCase = NullCaseOf<Peers>;

const NullCase RequiredPointerCases[] = {
    {"Ko_Initialize out", [](const Peers&, void**) -> LONG { return Ko_Initialize(0, nullptr); }, E_INVALIDARG},
    {"Ko_AddWeakRef target",
     [](const Peers&, void** out) -> LONG { return Ko_AddWeakRef(nullptr, As<Ko::IWeakReference>(out)); },
     E_INVALIDARG},
    {"Ko_AddWeakRef out", [](const Peers& p, void**) -> LONG { return Ko_AddWeakRef(p.stream, nullptr); },
     E_INVALIDARG},
    {"Ko_GetError out", [](const Peers&, void**) -> LONG { return Ko_GetError(nullptr); }, E_INVALIDARG},

    {"Ko_AllocBuffer out", [](const Peers&, void**) -> LONG { return Ko_AllocBuffer(nullptr, 16, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateBufferView out",
     [](const Peers&, void**) -> LONG {
         static char memory[4];
         return Ko_CreateBufferView(memory, sizeof memory, nullptr);
     },
     E_INVALIDARG},
    {"Ko_CreateSharedBuffer path",
     [](const Peers&, void** out) -> LONG { return Ko_CreateSharedBuffer(nullptr, 16, As<Ko::IBuffer>(out)); },
     E_INVALIDARG},
    {"Ko_CreateSharedBuffer out",
     [](const Peers& p, void**) -> LONG { return Ko_CreateSharedBuffer(p.path, 16, nullptr); }, E_INVALIDARG},
    {"Ko_OpenSharedBuffer path",
     [](const Peers&, void** out) -> LONG { return Ko_OpenSharedBuffer(nullptr, As<Ko::IBuffer>(out)); },
     E_INVALIDARG},
    {"Ko_OpenSharedBuffer out", [](const Peers& p, void**) -> LONG { return Ko_OpenSharedBuffer(p.path, nullptr); },
     E_INVALIDARG},

    {"Ko_GetCurrentDateTime out", [](const Peers&, void**) -> LONG { return Ko_GetCurrentDateTime(1, nullptr); },
     E_INVALIDARG},
    {"Ko_MakeDateTime info",
     [](const Peers&, void**) -> LONG {
         Ko::DateTime value{};
         return Ko_MakeDateTime(nullptr, &value);
     },
     E_INVALIDARG},
    {"Ko_MakeDateTime out", [](const Peers& p, void**) -> LONG { return Ko_MakeDateTime(&p.info, nullptr); },
     E_INVALIDARG},
    {"Ko_GetDateTimeInfo out", [](const Peers& p, void**) -> LONG { return Ko_GetDateTimeInfo(p.now, nullptr); },
     E_INVALIDARG},
    {"Ko_ParseDateTime out",
     [](const Peers& p, void**) -> LONG { return Ko_ParseDateTime(p.text, Ko::DateTimeFormatIso8601, nullptr); },
     E_INVALIDARG},
    {"Ko_FormatDateTime out",
     [](const Peers& p, void**) -> LONG { return Ko_FormatDateTime(p.now, Ko::DateTimeFormatIso8601, nullptr); },
     E_INVALIDARG},
    {"Ko_FormatCustomDateTime out",
     [](const Peers& p, void**) -> LONG { return Ko_FormatCustomDateTime(p.now, nullptr, nullptr); }, E_INVALIDARG},

    {"Ko_CreateStreamFromFile path",
     [](const Peers&, void** out) -> LONG {
         return Ko_CreateStreamFromFile(nullptr, 0x80000000u, As<IStream>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateStreamFromFile out",
     [](const Peers& p, void**) -> LONG { return Ko_CreateStreamFromFile(p.path, 0x80000000u, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateStreamFromMemory bytes",
     [](const Peers&, void** out) -> LONG { return Ko_CreateStreamFromMemory(nullptr, 4, As<IStream>(out)); },
     E_INVALIDARG},
    {"Ko_CreateStreamFromMemory out",
     [](const Peers&, void**) -> LONG { return Ko_CreateStreamFromMemory(Bytes, 4, nullptr); }, E_INVALIDARG},
    {"Ko_ReadStream stream",
     [](const Peers&, void** out) -> LONG { return Ko_ReadStream(nullptr, As<Ko::IBuffer>(out)); }, E_INVALIDARG},
    {"Ko_ReadStream out", [](const Peers& p, void**) -> LONG { return Ko_ReadStream(p.stream, nullptr); },
     E_INVALIDARG},
    {"Ko_ReadFile path", [](const Peers&, void** out) -> LONG { return Ko_ReadFile(nullptr, As<Ko::IBuffer>(out)); },
     E_INVALIDARG},
    {"Ko_ReadFile out", [](const Peers& p, void**) -> LONG { return Ko_ReadFile(p.path, nullptr); }, E_INVALIDARG},
    {"Ko_WriteStream stream", [](const Peers&, void**) -> LONG { return Ko_WriteStream(nullptr, Bytes, 4); },
     E_INVALIDARG},
    {"Ko_WriteStream bytes", [](const Peers& p, void**) -> LONG { return Ko_WriteStream(p.stream, nullptr, 4); },
     E_INVALIDARG},
    {"Ko_WriteFile path", [](const Peers&, void**) -> LONG { return Ko_WriteFile(nullptr, Bytes, 4); },
     E_INVALIDARG},
    {"Ko_WriteFile bytes", [](const Peers& p, void**) -> LONG { return Ko_WriteFile(p.path, nullptr, 4); },
     E_INVALIDARG},
    {"Ko_OpenFile path", [](const Peers&, void** out) -> LONG { return Ko_OpenFile(nullptr, 0, As<Ko::IFile>(out)); },
     E_INVALIDARG},
    {"Ko_OpenFile out", [](const Peers& p, void**) -> LONG { return Ko_OpenFile(p.path, 0, nullptr); },
     E_INVALIDARG},

    {"Ko_Base64Encode bytes",
     [](const Peers&, void** out) -> LONG { return Ko_Base64Encode(nullptr, 4, As<KoString>(out)); },
     E_INVALIDARG},
    {"Ko_Base64Encode out", [](const Peers&, void**) -> LONG { return Ko_Base64Encode(Bytes, 4, nullptr); },
     E_INVALIDARG},
    {"Ko_Base64Decode text",
     [](const Peers&, void** out) -> LONG { return Ko_Base64Decode(nullptr, 4, As<Ko::IBuffer>(out)); },
     E_INVALIDARG},
    {"Ko_Base64Decode out", [](const Peers&, void**) -> LONG { return Ko_Base64Decode(Bytes, 4, nullptr); },
     E_INVALIDARG},
    {"Ko_UrlEncode text", [](const Peers&, void** out) -> LONG { return Ko_UrlEncode(nullptr, 4, As<KoString>(out)); },
     E_INVALIDARG},
    {"Ko_UrlEncode out", [](const Peers&, void**) -> LONG { return Ko_UrlEncode(Bytes, 4, nullptr); },
     E_INVALIDARG},
    {"Ko_UrlDecode text", [](const Peers&, void** out) -> LONG { return Ko_UrlDecode(nullptr, 4, As<KoString>(out)); },
     E_INVALIDARG},
    {"Ko_UrlDecode out", [](const Peers&, void**) -> LONG { return Ko_UrlDecode(Bytes, 4, nullptr); },
     E_INVALIDARG},

    {"Ko_CreatePropertySet out", [](const Peers&, void**) -> LONG { return Ko_CreatePropertySet(nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_CreatePropertyStoreFromJson out",
     [](const Peers& p, void**) -> LONG { return Ko_CreatePropertyStoreFromJson(p.json, nullptr); }, E_INVALIDARG},
    {"Ko_CreatePropertyStoreFromFile path",
     [](const Peers&, void** out) -> LONG {
         return Ko_CreatePropertyStoreFromFile(nullptr, As<Ko::IPropertyStore>(out));
     },
     E_INVALIDARG},
    {"Ko_CreatePropertyStoreFromFile out",
     [](const Peers& p, void**) -> LONG { return Ko_CreatePropertyStoreFromFile(p.path, nullptr); }, E_INVALIDARG},
    {"Ko_CreatePropertyStoreFromRegKey key",
     [](const Peers&, void** out) -> LONG {
         return Ko_CreatePropertyStoreFromRegKey(nullptr, As<Ko::IPropertyStore>(out));
     },
     E_INVALIDARG},
    {"Ko_CreatePropertyStoreFromRegKey out",
     [](const Peers& p, void**) -> LONG { return Ko_CreatePropertyStoreFromRegKey(p.key, nullptr); }, E_INVALIDARG},

    {"Ko_CreateJsonValue out", [](const Peers&, void**) -> LONG { return Ko_CreateJsonValue(5, nullptr); },
     E_INVALIDARG},
    {"Ko_ReadJsonValue out", [](const Peers& p, void**) -> LONG { return Ko_ReadJsonValue(p.text, nullptr); },
     E_INVALIDARG},
    {"Ko_WriteJsonValue value",
     [](const Peers&, void** out) -> LONG { return Ko_WriteJsonValue(nullptr, FALSE, As<Ko::IBuffer>(out)); },
     E_INVALIDARG},
    {"Ko_WriteJsonValue out", [](const Peers& p, void**) -> LONG { return Ko_WriteJsonValue(p.json, TRUE, nullptr); },
     E_INVALIDARG},

    {"Ko_CreateMutex out", [](const Peers&, void**) -> LONG { return Ko_CreateMutex(nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateSharedMutex out", [](const Peers&, void**) -> LONG { return Ko_CreateSharedMutex(nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateSemaphore out", [](const Peers&, void**) -> LONG { return Ko_CreateSemaphore(nullptr, 2, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateSemaphore maximum 0",
     [](const Peers&, void** out) -> LONG { return Ko_CreateSemaphore(nullptr, 0, As<Ko::IMutex>(out)); },
     E_INVALIDARG},
    {"Ko_CreateSignal out", [](const Peers&, void**) -> LONG { return Ko_CreateSignal(nullptr, FALSE, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateCancellationToken out", [](const Peers&, void**) -> LONG { return Ko_CreateCancellationToken(nullptr); },
     E_INVALIDARG},
    {"Ko_QueueWork callback", [](const Peers&, void**) -> LONG { return Ko_QueueWork(nullptr, 0, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateConcurrentQueue out", [](const Peers&, void**) -> LONG { return Ko_CreateConcurrentQueue(0, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateTimer out", [](const Peers&, void**) -> LONG { return Ko_CreateTimer(nullptr, nullptr); },
     E_INVALIDARG},

    {"Ko_GetModuleFromHandle out",
     [](const Peers&, void**) -> LONG { return Ko_GetModuleFromHandle(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_LoadModule path",
     [](const Peers&, void** out) -> LONG { return Ko_LoadModule(nullptr, As<Ko::System::IModule>(out)); },
     E_INVALIDARG},
    {"Ko_LoadModule out", [](const Peers& p, void**) -> LONG { return Ko_LoadModule(p.path, nullptr); },
     E_INVALIDARG},
    {"Ko_LoadModuleData path",
     [](const Peers&, void** out) -> LONG { return Ko_LoadModuleData(nullptr, As<Ko::System::IModule>(out)); },
     E_INVALIDARG},
    {"Ko_LoadModuleData out", [](const Peers& p, void**) -> LONG { return Ko_LoadModuleData(p.path, nullptr); },
     E_INVALIDARG},
    // Mode 3 only opens, so even a missing check could not create a key.
    {"Ko_CreateRegistryKey out",
     [](const Peers& p, void**) -> LONG {
         return Ko_CreateRegistryKey(HKEY_CURRENT_USER, p.text, KEY_READ, 3, nullptr);
     },
     E_INVALIDARG},

    {"Ko_MakeUniqueId out", [](const Peers&, void**) -> LONG { return Ko_MakeUniqueId(nullptr); }, E_INVALIDARG},
    {"Ko_CreateDicomUid out", [](const Peers&, void**) -> LONG { return Ko_CreateDicomUid(nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_LookupDicomTag out",
     [](const Peers&, void**) -> LONG { return Ko_LookupDicomTag(0x00100010, nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_EnumDicomTag out", [](const Peers&, void**) -> LONG { return Ko_EnumDicomTag(0, nullptr); }, E_INVALIDARG},
    {"Ko_EnumDicomTagEx out", [](const Peers&, void**) -> LONG { return Ko_EnumDicomTagEx(nullptr, nullptr); },
     E_INVALIDARG},
    {"Ko_LookupDicomUid uid",
     [](const Peers&, void**) -> LONG {
         Ko::Dicom::UidInfo info{};
         return Ko_LookupDicomUid(nullptr, &info);
     },
     E_INVALIDARG},
    {"Ko_LookupDicomUid out", [](const Peers& p, void**) -> LONG { return Ko_LookupDicomUid(p.text, nullptr); },
     E_INVALIDARG},
    {"Ko_EnumDicomUid out", [](const Peers&, void**) -> LONG { return Ko_EnumDicomUid(0, nullptr); }, E_INVALIDARG},
    {"Ko_EnumDicomUidEx out",
     [](const Peers&, void**) -> LONG { return Ko_EnumDicomUidEx(nullptr, 0, 0, nullptr); }, E_INVALIDARG},
    {"Ko_LookupDicomTx uid",
     [](const Peers&, void**) -> LONG {
         Ko::Dicom::TxInfo info{};
         return Ko_LookupDicomTx(nullptr, &info);
     },
     E_INVALIDARG},
    {"Ko_LookupDicomTx out", [](const Peers& p, void**) -> LONG { return Ko_LookupDicomTx(p.text, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateDicomDataset out", [](const Peers&, void**) -> LONG { return Ko_CreateDicomDataset(nullptr); },
     E_INVALIDARG},
    {"Ko_ReadDicomDataset bytes",
     [](const Peers&, void** out) -> LONG { return Ko_ReadDicomDataset(nullptr, 4, As<Ko::Dicom::IDataset>(out)); },
     E_INVALIDARG},
    {"Ko_ReadDicomDataset length 0",
     [](const Peers&, void** out) -> LONG { return Ko_ReadDicomDataset(Bytes, 0, As<Ko::Dicom::IDataset>(out)); },
     E_INVALIDARG},
    {"Ko_ReadDicomDataset out", [](const Peers&, void**) -> LONG { return Ko_ReadDicomDataset(Bytes, 4, nullptr); },
     E_INVALIDARG},
    {"Ko_ReadDicomFile path",
     [](const Peers&, void** out) -> LONG { return Ko_ReadDicomFile(nullptr, As<Ko::Dicom::IDataset>(out)); },
     E_INVALIDARG},
    {"Ko_ReadDicomFile out", [](const Peers& p, void**) -> LONG { return Ko_ReadDicomFile(p.path, nullptr); },
     E_INVALIDARG},
    {"Ko_WriteDicomDataset dataset",
     [](const Peers&, void** out) -> LONG { return Ko_WriteDicomDataset(nullptr, As<Ko::IBuffer>(out)); },
     E_INVALIDARG},
    {"Ko_WriteDicomDataset out",
     [](const Peers& p, void**) -> LONG { return Ko_WriteDicomDataset(p.dataset, nullptr); }, E_INVALIDARG},
    {"Ko_WriteDicomFile dataset", [](const Peers& p, void**) -> LONG { return Ko_WriteDicomFile(nullptr, p.path); },
     E_INVALIDARG},
    {"Ko_WriteDicomFile path", [](const Peers& p, void**) -> LONG { return Ko_WriteDicomFile(p.dataset, nullptr); },
     E_INVALIDARG},
    {"Ko_GetFactory out", [](const Peers&, void**) -> LONG { return Ko_GetFactory(nullptr); }, E_INVALIDARG},
    {"Ko_EnumExtensions out", [](const Peers&, void**) -> LONG { return Ko_EnumExtensions(0, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateObject class",
     [](const Peers&, void** out) -> LONG { return Ko_CreateObject(nullptr, As<IUnknown>(out)); }, E_INVALIDARG},
    {"Ko_CreateObject out", [](const Peers& p, void**) -> LONG { return Ko_CreateObject(p.text, nullptr); },
     E_INVALIDARG},
};

// The string, variant and path exports give the same code for a missing
// required pointer.
const Ko::Variant SourceVariant;

const NullCase ValueExportCases[] = {
    {"Ko_AllocString out", [](const Peers&, void**) -> LONG { return Ko_AllocString(4, nullptr); }, E_INVALIDARG},
    {"Ko_CreateString out", [](const Peers&, void**) -> LONG { return Ko_CreateString("ab", 2, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateStringReference header",
     [](const Peers&, void** out) -> LONG {
         return Ko_CreateStringReference("ab", 2, nullptr, As<KoString>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateStringReference out",
     [](const Peers&, void**) -> LONG {
         KoString header{};
         return Ko_CreateStringReference("ab", 2, &header, nullptr);
     },
     E_INVALIDARG},
    {"Ko_CreateStringW out", [](const Peers&, void**) -> LONG { return Ko_CreateStringW(u"ab", 2, nullptr); },
     E_INVALIDARG},
    {"Ko_DuplicateString out", [](const Peers& p, void**) -> LONG { return Ko_DuplicateString(p.text, nullptr); },
     E_INVALIDARG},
    {"Ko_ConcatenateString out",
     [](const Peers& p, void**) -> LONG { return Ko_ConcatenateString(p.text, p.text, nullptr); }, E_INVALIDARG},

    {"Ko_InitVariant variant", [](const Peers&, void**) -> LONG { return Ko_InitVariant(nullptr, 6); },
     E_INVALIDARG},
    {"Ko_InitVariantFromBool variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromBool(nullptr, TRUE); }, E_INVALIDARG},
    {"Ko_InitVariantFromInt8 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromInt8(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromUInt8 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromUInt8(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromInt16 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromInt16(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromUInt16 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromUInt16(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromInt32 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromInt32(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromUInt32 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromUInt32(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromInt64 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromInt64(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromUInt64 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromUInt64(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromFloat32 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromFloat32(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromFloat64 variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromFloat64(nullptr, 1); }, E_INVALIDARG},
    {"Ko_InitVariantFromDateTime variant",
     [](const Peers& p, void**) -> LONG { return Ko_InitVariantFromDateTime(nullptr, p.now); }, E_INVALIDARG},
    {"Ko_InitVariantFromHWND variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromHWND(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_InitVariantFromString variant",
     [](const Peers& p, void**) -> LONG { return Ko_InitVariantFromString(nullptr, p.text); }, E_INVALIDARG},
    {"Ko_InitVariantFromPath variant",
     [](const Peers& p, void**) -> LONG { return Ko_InitVariantFromPath(nullptr, p.path); }, E_INVALIDARG},
    {"Ko_InitVariantFromBlob variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromBlob(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_InitVariantFromProps variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromProps(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_InitVariantFromUnknown variant",
     [](const Peers& p, void**) -> LONG { return Ko_InitVariantFromUnknown(nullptr, p.stream); }, E_INVALIDARG},
    {"Ko_InitVariantFromVector variant",
     [](const Peers&, void**) -> LONG { return Ko_InitVariantFromVector(nullptr, &SourceVariant, 1); },
     E_INVALIDARG},
    {"Ko_SwapVariant first",
     [](const Peers&, void**) -> LONG {
         Ko::Variant second;
         return Ko_SwapVariant(nullptr, &second);
     },
     E_INVALIDARG},
    {"Ko_SwapVariant second",
     [](const Peers&, void**) -> LONG {
         Ko::Variant first;
         return Ko_SwapVariant(&first, nullptr);
     },
     E_INVALIDARG},
    {"Ko_CopyVariant destination",
     [](const Peers&, void**) -> LONG { return Ko_CopyVariant(nullptr, &SourceVariant); }, E_INVALIDARG},
    {"Ko_CopyVariant source",
     [](const Peers&, void**) -> LONG {
         Ko::Variant destination;
         return Ko_CopyVariant(&destination, nullptr);
     },
     E_INVALIDARG},
    {"Ko_CloneVariant destination",
     [](const Peers&, void**) -> LONG { return Ko_CloneVariant(nullptr, &SourceVariant); }, E_INVALIDARG},
    {"Ko_CloneVariant source",
     [](const Peers&, void**) -> LONG {
         Ko::Variant destination;
         return Ko_CloneVariant(&destination, nullptr);
     },
     E_INVALIDARG},
    {"Ko_ConvertVariant destination",
     [](const Peers&, void**) -> LONG { return Ko_ConvertVariant(nullptr, &SourceVariant, 12); }, E_INVALIDARG},
    {"Ko_ConvertVariant source",
     [](const Peers&, void**) -> LONG {
         Ko::Variant destination;
         return Ko_ConvertVariant(&destination, nullptr, 12);
     },
     E_INVALIDARG},
    {"Ko_ClearVariant variant", [](const Peers&, void**) -> LONG { return Ko_ClearVariant(nullptr); }, E_INVALIDARG},
    {"Ko_DestroyVariant variant", [](const Peers&, void**) -> LONG { return Ko_DestroyVariant(nullptr); },
     E_INVALIDARG},
    {"Ko_CreateVariant out", [](const Peers&, void**) -> LONG { return Ko_CreateVariant(6, nullptr); },
     E_INVALIDARG},

    {"Ko_CreatePath text",
     [](const Peers&, void** out) -> LONG { return Ko_CreatePath(nullptr, As<Ko::IPath>(out)); }, E_INVALIDARG},
    {"Ko_CreatePath out", [](const Peers&, void**) -> LONG { return Ko_CreatePath("/tmp", nullptr); }, E_INVALIDARG},
    {"Ko_CreatePathW text",
     [](const Peers&, void** out) -> LONG { return Ko_CreatePathW(nullptr, As<Ko::IPath>(out)); }, E_INVALIDARG},
    {"Ko_CreatePathW out", [](const Peers&, void**) -> LONG { return Ko_CreatePathW(u"/tmp", nullptr); },
     E_INVALIDARG},
    {"Ko_GetKnownPath out", [](const Peers&, void**) -> LONG { return Ko_GetKnownPath(0, nullptr); }, E_INVALIDARG},
};

// Null where the interface allows it: the call succeeds or does nothing and
// leaves the thread's error record as it was.
struct AllowedNullCase {
    const char* name;
    LONG (*call)(void** out);
    LONG expected;
    bool fillsOut;
    // What the record holds afterwards: the code a recording call records,
    // else what was there before.
    HRESULT recorded = RecordBefore;
};

const AllowedNullCase AllowedNullCases[] = {
    {"Ko_AddRef null", [](void**) -> LONG { return Ko_AddRef(nullptr); }, 0, false},
    {"Ko_Release null", [](void**) -> LONG { return Ko_Release(nullptr); }, 0, false},
    {"Ko_FreeObject null", [](void**) -> LONG { return Ko_FreeObject(nullptr); }, 0, false},
    {"Ko_AllocBuffer no name",
     [](void** out) -> LONG { return Ko_AllocBuffer(nullptr, 16, As<Ko::IBuffer>(out)); }, S_OK, true},
    {"Ko_CreateBufferView no address",
     [](void** out) -> LONG { return Ko_CreateBufferView(nullptr, 0, As<Ko::IBuffer>(out)); }, S_OK, true},
    {"Ko_CreatePropertySet no name",
     [](void** out) -> LONG { return Ko_CreatePropertySet(nullptr, As<Ko::IPropertySet>(out)); }, S_OK, true},
    {"Ko_CreatePropertyStoreFromJson no value",
     [](void** out) -> LONG { return Ko_CreatePropertyStoreFromJson(nullptr, As<Ko::IPropertyStore>(out)); }, S_OK,
     true},
    // No text is empty text: no value, nothing recorded.
    {"Ko_ReadJsonValue no text",
     [](void** out) -> LONG { return Ko_ReadJsonValue(nullptr, As<Ko::Json::IValue>(out)); }, S_OK, false},
    {"Ko_CreateMutex no name", [](void** out) -> LONG { return Ko_CreateMutex(nullptr, As<Ko::IMutex>(out)); },
     S_OK, true},
    {"Ko_CreateSignal no name",
     [](void** out) -> LONG { return Ko_CreateSignal(nullptr, TRUE, As<Ko::ISignal>(out)); }, S_OK, true},
    // No keyword: the tag is looked up.
    {"Ko_LookupDicomTag no keyword",
     [](void**) -> LONG {
         Ko::Dicom::TagInfo info{};
         return Ko_LookupDicomTag(0x00100010, nullptr, &info);
     },
     S_OK, false},
    {"Ko_EnumDicomTagEx no filter",
     [](void** out) -> LONG { return Ko_EnumDicomTagEx(nullptr, As<Ko::Dicom::IEnumTag>(out)); }, S_OK, true},
    {"Ko_EnumDicomUidEx no filter",
     [](void** out) -> LONG { return Ko_EnumDicomUidEx(nullptr, 0, 0, As<Ko::Dicom::IEnumUid>(out)); }, S_OK, true},
    {"Ko_CreateTimer no sink", [](void** out) -> LONG { return Ko_CreateTimer(nullptr, As<Ko::ITimer>(out)); },
     S_OK, true},
    // The recording exports without the optional snapshot and detail.
    {"Ko_SetError no out", [](void**) -> LONG { return Ko_SetError(E_UNEXPECTED, nullptr); }, E_UNEXPECTED, false,
     E_UNEXPECTED},
    {"Ko_SetErrorEx no detail, no out",
     [](void**) -> LONG { return Ko_SetErrorEx(0x77, Ko::ErrorCategoryDicom, nullptr, nullptr); }, E_FAIL, false,
     0x77},
    {"Ko_DuplicateString no string",
     [](void** out) -> LONG { return Ko_DuplicateString(nullptr, As<KoString>(out)); }, S_OK, false},
    {"Ko_FreeString no string", [](void**) -> LONG { return Ko_FreeString(nullptr); }, S_OK, false},
    {"Ko_CompareVariant no variants", [](void**) -> LONG { return Ko_CompareVariant(nullptr, nullptr); }, 0, false},
};


class NullArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ko_null_arguments_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // A real file, so that a missing check further on would act on it
        // and not on anything of the user's.
        const std::string file = m_folder + "/peer.bin";
        ASSERT_EQ(Ko_CreatePath(file.c_str(), &m_peers.path), S_OK);
        ASSERT_EQ(Ko_WriteFile(m_peers.path, Bytes, 4), 4);
        ASSERT_EQ(Ko_CreateStreamFromMemory(Bytes, 4, &m_peers.stream), S_OK);
        ASSERT_EQ(Ko_GetCurrentDateTime(1, &m_peers.now), S_OK);
        ASSERT_EQ(Ko_GetDateTimeInfo(m_peers.now, &m_peers.info), S_OK);
        const std::string key = "Software\\Quillmoss\\NullArguments";
        ASSERT_EQ(Ko_CreateString(key.data(), static_cast<UINT>(key.size()), &m_peers.text), S_OK);
        ASSERT_EQ(Ko_CreateJsonValue(Ko::Json::ValueTypeObject, &m_peers.json), S_OK);
        ASSERT_EQ(Ko_CreateDicomDataset(&m_peers.dataset), S_OK);
        // The registry of this test's own data root.
        for (const char* name : {"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            setenv(name, m_folder.c_str(), 1);
        ASSERT_EQ(Ko_CreateRegistryKey(HKEY_CURRENT_USER, m_peers.text, KEY_ALL_ACCESS, 0, &m_peers.key), S_OK);
    }

    void TearDown() override
    {
        Ko_FreeString(m_peers.text);
        if (m_peers.json)
            m_peers.json->Release();
        if (m_peers.dataset)
            m_peers.dataset->Release();
        if (m_peers.key)
            m_peers.key->Release();
        if (m_peers.stream)
            m_peers.stream->Release();
        if (m_peers.path)
            m_peers.path->Release();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    qm::test::SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    Peers m_peers;
    std::string m_folder;
};

// The argument check comes before any work: a call that names no class must
// not build the process-wide aggregate (and so load the extensions).
TEST_F(NullArguments, CreateObjectWithoutClassLoadsNoExtensions)
{
    Ko::System::IModule* module = nullptr;
    if (Ko_EnumExtensions(0, &module) != E_NOINTERFACE) {
        if (module)
            module->Release();
        GTEST_SKIP() << "extensions were loaded earlier in this process";
    }
    IUnknown* object = nullptr;
    EXPECT_EQ(Ko_CreateObject(nullptr, &object), E_INVALIDARG);
    EXPECT_EQ(object, nullptr);
    module = nullptr;
    EXPECT_EQ(Ko_EnumExtensions(0, &module), E_NOINTERFACE);
    if (module)
        module->Release();
    EXPECT_EQ(Ko_EnumObjects(0, nullptr, nullptr), S_FALSE);
}

TEST_F(NullArguments, EveryRequiredPointerOfTheValueExportsIsCheckedAndRecorded)
{
    for (const NullCase& c : ValueExportCases)
        ExpectCheckedAndRecorded(m_peers, c);
}

TEST_F(NullArguments, EveryRequiredPointerIsCheckedAndRecorded)
{
    for (const NullCase& c : RequiredPointerCases)
        ExpectCheckedAndRecorded(m_peers, c);
}

TEST_F(NullArguments, OptionalPointersAreAccepted)
{
    for (const AllowedNullCase& c : AllowedNullCases) {
        SCOPED_TRACE(c.name);
        Ko_SetError(RecordBefore, nullptr);
        void* slot = nullptr;
        LONG result = -1;
        try {
            result = c.call(&slot);
        } catch (...) {
            ADD_FAILURE() << "an exception escaped the export";
            continue;
        }
        EXPECT_EQ(result, c.expected);
        if (c.fillsOut) {
            ASSERT_NE(slot, nullptr);
            static_cast<IUnknown*>(slot)->Release();
        } else {
            EXPECT_EQ(RecordedCode(), c.recorded) << "a harmless null changed the record";
        }
    }
}

}  // namespace null_arguments_test
