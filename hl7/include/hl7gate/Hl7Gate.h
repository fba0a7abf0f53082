/* Hl7Gate: HL7 version 2 listener over MLLP, loaded by an outside host.
 *
 * The records are packed (1-byte alignment), little-endian, with 64-bit
 * pointers: the fields stand in the order of the 32-bit layout and every
 * pointer slot is 8 bytes wide.
 *
 *   Hl7GateConfig                      102 bytes (54 with 32-bit pointers)
 *   Hl7GateMessageRecord, other types  478 bytes (242 with 32-bit pointers)
 *   Hl7GateMessageRecord, ADT^A01/A08 1630 bytes (818 with 32-bit pointers)
 *
 * Integer results are Win32 error codes: 0 success, 87 refused argument,
 * otherwise the failing call's Windows Sockets code (10048 address in use,
 * 10093 sockets layer not started, ...).
 *
 * Limits that protect the listener from its peers: a frame may hold at most
 * 16 MiB of message; a connection on which nothing arrives (or nothing can be
 * sent) for 5 minutes is finished like a peer close. The environment variable
 * HL7GATE_IDLE_TIMEOUT_MS, read by Hl7Gate_Start, sets that limit in
 * milliseconds (0 = none).
 */
#ifndef HL7GATE_HL7GATE_H
#define HL7GATE_HL7GATE_H

#include <stddef.h>
#include <stdint.h>

#if defined(HL7GATE_BUILDING)
#define HL7GATE_API __attribute__((visibility("default")))
#else
#define HL7GATE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Hl7GateMessageRecord Hl7GateMessageRecord;

/* connection: opaque, identical for all connection callbacks of one connection. */
typedef void (*Hl7GateConnectionCallback)(void* context, void* connection);
/* Note the order: record first. */
typedef void (*Hl7GateMessageCallback)(Hl7GateMessageRecord* record, void* context);
typedef void (*Hl7GateErrorCallback)(void* context);

/* Opaque listener handle returned by Hl7Gate_Start. */
typedef void* Hl7GateHandle;

#define HL7GATE_RECORD_VERSION 1

/* Element counts of the segment arrays in Hl7GateMessageRecord (name included). */
#define HL7GATE_MSH_ELEMENTS 24
#define HL7GATE_MSA_ELEMENTS 9
#define HL7GATE_PID_ELEMENTS 40
#define HL7GATE_PV1_ELEMENTS 53
#define HL7GATE_PV2_ELEMENTS 51

#pragma pack(push, 1)

struct Hl7GateConfig {
    uint16_t version;                    /* must be 1 */
    const char* applicationName;         /* reply MSH-3 when the received MSH-5 is empty; may be null */
    const char* facilityName;            /* reply MSH-4 when the received MSH-6 is empty; may be null */
    uint16_t ipVersion;                  /* 4 or 6 */
    const char* bindAddress;             /* host name or numeric address; "" = every address */
    uint16_t port;                       /* 1 .. 65535 */
    Hl7GateConnectionCallback onConnect;
    Hl7GateConnectionCallback onMessageReceived;
    Hl7GateConnectionCallback onReplySent;
    Hl7GateConnectionCallback onDisconnect;
    Hl7GateMessageCallback onAdtA01;
    Hl7GateMessageCallback onAdtA08;
    Hl7GateMessageCallback onOtherMessage;
    Hl7GateErrorCallback onAcceptError;
    void* context;                       /* passed back to every callback */
};
typedef struct Hl7GateConfig Hl7GateConfig;

/* Segment arrays: element 0 is the segment name, element i field i; for MSH
 * element i is MSH-(i+2). Absent fields are null. */
struct Hl7GateMessageRecord {
    uint16_t version;                    /* 1 */
    const char* rawMessage;              /* the bytes between the frame markers */
    uint32_t hl7Version;                 /* 210 ... 260, else 0 */
    const char* msh[HL7GATE_MSH_ELEMENTS];
    const char* replyMsh[HL7GATE_MSH_ELEMENTS];
    const char* msa[HL7GATE_MSA_ELEMENTS];
    char* replyText;                     /* host may store a text from Hl7_MakeMessage */
    /* Present only for ADT^A01 and ADT^A08 records. */
    const char* pid[HL7GATE_PID_ELEMENTS];
    const char* pv1[HL7GATE_PV1_ELEMENTS];
    const char* pv2[HL7GATE_PV2_ELEMENTS];
};

#pragma pack(pop)

#define HL7GATE_CONFIG_SIZE 102
#define HL7GATE_MESSAGE_RECORD_SIZE 478
#define HL7GATE_ADT_MESSAGE_RECORD_SIZE 1630

#ifdef __cplusplus
static_assert(sizeof(Hl7GateConfig) == HL7GATE_CONFIG_SIZE, "Hl7GateConfig layout");
static_assert(offsetof(Hl7GateMessageRecord, pid) == HL7GATE_MESSAGE_RECORD_SIZE, "short record layout");
static_assert(sizeof(Hl7GateMessageRecord) == HL7GATE_ADT_MESSAGE_RECORD_SIZE, "ADT record layout");
static_assert(offsetof(Hl7GateConfig, context) == 94, "Hl7GateConfig context offset");
static_assert(offsetof(Hl7GateMessageRecord, replyText) == 470, "replyText offset");
#else
_Static_assert(sizeof(Hl7GateConfig) == HL7GATE_CONFIG_SIZE, "Hl7GateConfig layout");
_Static_assert(offsetof(Hl7GateMessageRecord, pid) == HL7GATE_MESSAGE_RECORD_SIZE, "short record layout");
_Static_assert(sizeof(Hl7GateMessageRecord) == HL7GATE_ADT_MESSAGE_RECORD_SIZE, "ADT record layout");
#endif

HL7GATE_API uint32_t Hl7Gate_NetStartup(void);
HL7GATE_API uint32_t Hl7Gate_NetShutdown(void);
HL7GATE_API uint32_t Hl7Gate_Start(const Hl7GateConfig* config, Hl7GateHandle* handle);
HL7GATE_API uint32_t Hl7Gate_Stop(Hl7GateHandle handle);
HL7GATE_API uint32_t Hl7Gate_GetInfo(Hl7GateHandle handle, Hl7GateConfig* info);

/* Builds a message from the MSH array and `count` further segment arrays
 * (const char** each, as variable arguments). Free with Hl7_FreeMessage. */
HL7GATE_API char* Hl7_MakeMessage(const char** msh, unsigned count, ...);
HL7GATE_API void Hl7_FreeMessage(char* text);

#ifdef __cplusplus
}
#endif

#endif
