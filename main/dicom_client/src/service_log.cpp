/*
 * Shows the life of a DICOM service as rows in a property grid: connection, negotiation, messages,
 * per-object results and final outcome. Start builds the first rows, subscribes event sinks and
 * subclasses the grid window, so events arrive as EventMessage in LogGridProcedure, which passes
 * them to Route. Route queues an event or unpacks it into one of the On... handlers, which look up
 * the Entry of the association concerned and add or update rows beneath it. The service kind
 * chosen in Start steers the handlers: kind 0 collects results in top-level groups with running
 * counters, while kinds 1 to 4 write under the association's own row. Row handle 0 means "no row"
 * and the grid helpers ignore it, so a failed insert silences whatever would have gone below it.
 */
#include "dicom_client/service_log.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include "Ko/DicomCommitmentPrint.h"
#include "Ko/DicomDictionary.h"
#include "Ko/Path.h"
#include "Ko/Sync.h"
#include "dicom_adapters/dimse_status_text.h"
#include "platform/ui/window_long.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"

namespace Ko::Dicom::Dialogs {

namespace {

// Row types handed to the grid in PGITEM.type. Only kGroupRow is tested in this code: Add
// collapses rows of that type and no others.
constexpr uint32_t kGroupRow = 16;
constexpr uint32_t kTextRow = 12;
constexpr uint32_t kByteRow = 3;

// QueryInterface wrapped in an owning handle. A null object or an unsupported interface both give
// an empty handle, so callers test the result with !! and need no separate null check on the
// source.
template <class T>
Handle<T> Query(IUnknown* object)
{
    Handle<T> out;
    if (object)
        object->QueryInterface(T::IID, reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
    return out;
}

// The object's identity, for comparing keys.
IUnknown* Identity(IUnknown* object)
{
    if (!object)
        return nullptr;
    IUnknown* identity = nullptr;
    // COM guarantees that asking one object for IUnknown gives the same pointer whichever
    // interface the question is asked through, which makes the result usable as a key. If the
    // query fails, the pointer passed in stands for itself.
    if (FAILED(object->QueryInterface(IUnknown::IID, reinterpret_cast<void**>(&identity))) || !identity)
        return object;
    // The reference is dropped at once, so the returned pointer is borrowed. It is good for
    // comparison while the caller keeps the object alive, and must not be released or stored as an
    // owner.
    identity->Release();
    return identity;
}

// Turns a string received through an out parameter into a std::string. Callers start from a null
// pointer and mostly ignore the getter's result, so text can be null here.
std::string Take(KoString* text)
{
    String held = String::Attach(text);
    return held.ToStdString();
}

// The format attribute lets the compiler check the arguments against the format string, so pass
// std::string values through c_str().
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf terminates the buffer and cuts the text at 511 characters, so long names are
    // shortened rather than overrunning it.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// Joins an error's message with that of its detail as "message: detail". It follows one level of
// detail only, and a null error gives an empty string.
std::string ErrorText(IError* error)
{
    if (!error)
        return {};
    KoString* message = nullptr;
    error->GetMessage(&message);
    std::string text = Take(message);
    Handle<IError> detail;
    if (SUCCEEDED(error->GetDetail(detail.ReleaseAndGetAddressOf())) && !!detail) {
        KoString* inner = nullptr;
        detail->GetMessage(&inner);
        text += ": " + Take(inner);
    }
    return text;
}

// Falls back to the UID itself when the dictionary has no entry or an empty name. AddInstanceRow
// depends on this: it recognises an unknown class by the name being equal to the UID.
std::string UidName(const std::string& uid)
{
    String text(uid);
    UidInfo info{};
    if (SUCCEEDED(Ko_LookupDicomUid(text.Get(), &info)) && info.name && *info.name)
        return info.name;
    return uid;
}

std::string TagName(uint32_t tag)
{
    TagInfo info{};
    if (SUCCEEDED(Ko_LookupDicomTag(tag, nullptr, &info)) && info.name && *info.name)
        return info.name;
    // Unknown tags are written in the usual group and element form: 0x00091001 gives 0009 from the
    // upper 16 bits and 1001 from the lower, so "(0009,1001)".
    return Format("(%04X,%04X)", tag >> 16, tag & 0xFFFF);
}

// Reads the first value of an element. A missing element and one with no values both return false
// and leave out untouched, which lets callers chain several tags or keep a default. True does not
// promise that the text is non-empty.
bool FindString(IDataset* dataset, uint32_t tag, std::string& out)
{
    Handle<IElement> element;
    if (!dataset || FAILED(dataset->Find(tag, element.ReleaseAndGetAddressOf())) || !element ||
        element->GetCount() == 0)
        return false;
    KoString* text = nullptr;
    if (FAILED(element->GetString(0, &text)))
        return false;
    out = Take(text);
    return true;
}

// For callers that need not tell an absent element from an empty one: both give an empty string.
std::string StringOf(IDataset* dataset, uint32_t tag)
{
    std::string text;
    FindString(dataset, tag, text);
    return text;
}

// Reads the first value as a number, with 0xFFFF standing for a null dataset, a missing or empty
// element, or a failed conversion. Code that tests bits of the result must rule out 0xFFFF first,
// because it has all of the low 16 bits set.
uint32_t NumberOf(IDataset* dataset, uint32_t tag)
{
    Handle<IElement> element;
    int64_t value = 0;
    if (!dataset || FAILED(dataset->Find(tag, element.ReleaseAndGetAddressOf())) || !element ||
        element->GetCount() == 0 || FAILED(element->GetInt64(0, &value)))
        return 0xFFFF;
    return static_cast<uint32_t>(value);
}

// The command field (0000,0100) and status (0000,0900) of a DIMSE message. A plain dataset has
// neither and yields 0xFFFF for both, which RetrieveRows uses to tell an instance from a response.
uint32_t CommandOf(IDataset* message) { return NumberOf(message, 0x00000100); }
uint32_t StatusOf(IDataset* message) { return NumberOf(message, 0x00000900); }

// Tries the dataset's own SOP Class UID first, then the affected and requested SOP class of the
// command set, so the same call works for stored objects and for DIMSE messages.
std::string SopClassOf(IDataset* dataset)
{
    std::string uid;
    if (FindString(dataset, 0x00080016, uid) || FindString(dataset, 0x00000002, uid) ||
        FindString(dataset, 0x00000003, uid))
        return uid;
    return {};
}

// Same order as SopClassOf: the instance UID of the dataset, then the affected and the requested
// instance UID of a command.
std::string SopInstanceOf(IDataset* dataset)
{
    std::string uid;
    if (FindString(dataset, 0x00080018, uid) || FindString(dataset, 0x00001000, uid) ||
        FindString(dataset, 0x00001001, uid))
        return uid;
    return {};
}

// Maps each subclassed grid to the log that receives its events and to the window procedure that
// was there before. The window procedure has no object of its own, so this shared map is how it
// finds both. There is no lock around it.
std::map<HWND, std::pair<ServiceLog*, LONG_PTR>>& Subclassed()
{
    static std::map<HWND, std::pair<ServiceLog*, LONG_PTR>> logs;
    return logs;
}

LRESULT LogGridProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& logs = Subclassed();
    const auto found = logs.find(window);
    if (found == logs.end())
        return 0;
    // Copied out before anything else happens, because the WM_NCDESTROY branch erases the map
    // entry and found is invalid after that, while the call at the end still needs the old
    // procedure.
    const LONG_PTR previous = found->second.second;
    // The sinks' message carries the event code in wParam and an object pointer in lParam. It is
    // consumed here and not passed on to the grid.
    if (message == EventMessage) {
        found->second.first->Route(static_cast<UINT>(wParam), reinterpret_cast<IUnknown*>(lParam));
        return 0;
    }
    // The last message a window normally receives. Removing the entry stops a later window with a
    // reused handle from being taken for this one, and leaves the destructor nothing to restore.
    if (message == WM_NCDESTROY)
        logs.erase(found);
    return CallWindowProc(reinterpret_cast<WNDPROC>(previous), window, message, wParam, lParam);
}

}  // namespace

// Gives plain bytes below 1024 and otherwise two decimals in the largest unit that fits, with
// factors of 1024. For example 1536 becomes "1.50 KB" and 1048576 becomes "1.00 MB".
std::string FormatByteCount(uint64_t count)
{
    if (count < 1024)
        return Format("%u bytes", static_cast<unsigned>(count));
    const char* unit = "KB";
    uint64_t divisor = 1024;
    if (count >= 1073741824ULL) {
        unit = "GB";
        divisor = 1073741824ULL;
    } else if (count >= 1048576ULL) {
        unit = "MB";
        divisor = 1048576ULL;
    }
    // Whole units and remainder are divided separately: for 1536 this is 1 + 512/1024 = 1.5.
    // Rounding happens only when printing, so 1048575 is still in the KB range and reads "1024.00
    // KB".
    const float value = static_cast<float>(static_cast<double>(count / divisor) +
                                           static_cast<double>(count % divisor) / static_cast<double>(divisor));
    return Format("%.2f %s", static_cast<double>(value), unit);
}

std::string DimseCommandName(uint32_t command)
{
    static const std::map<uint32_t, const char*> names = {
        {0x0001, "C-STORE"}, {0x0010, "C-GET"},    {0x0020, "C-FIND"},   {0x0021, "C-MOVE"},
        {0x0030, "C-ECHO"},  {0x0100, "N-EVENT"},  {0x0110, "N-GET"},    {0x0120, "N-SET"},
        {0x0130, "N-ACTION"}, {0x0140, "N-CREATE"}, {0x0150, "N-DELETE"},
    };
    // Cancel must be caught before the table lookup, since 0x0FFF has no entry there and would be
    // printed as a bare number.
    if (command == 0x0FFF)
        return "C-CANCEL Request";
    // Bit 0x8000 marks a response, so it is masked off for the lookup and tested again for the
    // suffix: 0x8001 finds 0x0001 and gives "C-STORE Response".
    const auto found = names.find(command & 0x7FFF);
    // The second test rejects values with bits above the 16-bit command field. 0x10001 would
    // otherwise match C-STORE after masking; it is printed as "10001" instead.
    if (found == names.end() || (command & ~0x8FFFu))
        return Format("%04X", command);
    return std::string(found->second) + ((command & 0x8000) ? " Response" : " Request");
}

ServiceLog::ServiceLog(HWND grid) : m_grid(grid) {}

ServiceLog::~ServiceLog()
{
    // Events still queued own a reference each that no handler will take over any more, so it is
    // given back here.
    for (auto& [code, object] : m_queue)
        if (object)
            object->Release();
    auto& logs = Subclassed();
    const auto found = logs.find(m_grid);
    // The window is restored only if this log is still the one registered. Start on a newer log
    // for the same grid takes over the entry, and that log must keep receiving events.
    if (found != logs.end() && found->second.first == this) {
        if (IsWindow(m_grid))
            SetWindowLongPtr(m_grid, GWLP_WNDPROC, found->second.second);
        logs.erase(found);
    }
}

// Prepares the grid and begins listening. A kind of -1 asks for detection from the service's
// interfaces, and any other value outside 1 to 4 becomes 0. A null service sets the error, returns
// false and leaves the grid alone. Higher detail levels add more rows and dataset dumps.
bool ServiceLog::Start(Services::IService* service, int kind, int detailLevel)
{
    m_service = Handle<Services::IService>(service);
    if (!service) {
        Ko_SetError(E_POINTER, nullptr);
        return false;
    }
    if (kind == -1) {
        // The first interface found wins, so a service that implements several is logged as verify
        // (1) before store (2), query (3) and retrieve (4). With none of them the kind stays 0.
        kind = 0;
        if (!!Query<Services::IVerify>(service))
            kind = 1;
        else if (!!Query<Services::IStore>(service))
            kind = 2;
        else if (!!Query<Services::IQuery>(service))
            kind = 3;
        else if (!!Query<Services::IRetrieve>(service))
            kind = 4;
    }
    m_kind = (kind >= 1 && kind <= 4) ? kind : 0;
    m_detail = detailLevel;
    Handle<IAssociation> association = Query<IAssociation>(service);
    m_association = Handle<IUnknown>(association.Get());
    if (m_kind >= 2 && m_kind <= 4) {
        m_reader = Query<Services::IDataReader>(service);
        m_writer = Query<Services::IDataWriter>(service);
    }
    SendMessage(m_grid, PGM_CLEAR, 0, 2);
    String empty("");
    PGCOLUMN column{};
    column.version = 1;
    column.mask = PGCOLF_TEXT;
    column.text = empty.Get();
    SendMessage(m_grid, PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    // From here only the width of the two columns is set: names take the width of their content
    // and values fill the rest.
    column.mask = PGCOLF_AUTOSIZE;
    column.width = PGCW_CONTENT;
    SendMessage(m_grid, PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    column.width = PGCW_FILL;
    SendMessage(m_grid, PGM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&column));

    // This entry has no key yet, because the association is not connected. FindEntry cannot match
    // it until OnConnected gives it one.
    Entry first;
    first.ordinal = 1;
    first.association = Add(0, true, kGroupRow, "Connecting...", false);
    if (Handle<Net::IEndpoint> endpoint = Query<Net::IEndpoint>(association.Get()); !!endpoint) {
        KoString* text = nullptr;
        endpoint->ToString(0x1, &text);
        SetValue(first.association, Take(text), true);
    }
    m_entries.push_back(first);

    m_associationSink = CreateAssociationEventsSink(m_grid, EventMessage);
    m_serviceSink = CreateServiceEventsSink(m_grid, EventMessage);
    // Sources that are null or offer no IEventSource are skipped silently, so optional readers and
    // writers need no test at the call.
    const auto advise = [](IUnknown* source, IUnknown* sink) {
        if (Handle<IEventSource> events = Query<IEventSource>(source); !!events && sink)
            events->Advise(sink);
    };
    // The association sink listens on both the service and its association, and the service sink
    // also on the reader and writer, as each of these objects may raise events of its own.
    advise(service, m_associationSink.Get());
    if (!!association)
        advise(association.Get(), m_associationSink.Get());
    advise(service, m_serviceSink.Get());
    if (m_kind >= 2 && m_kind <= 4) {
        advise(m_reader.Get(), m_serviceSink.Get());
        advise(m_writer.Get(), m_serviceSink.Get());
    }
    m_readCount = m_writtenCount = m_storedCount = m_matchCount = m_retrievedCount = 0;
    auto& logs = Subclassed();
    // A grid that is already subclassed only changes owner. Reading its procedure again would
    // store LogGridProcedure as its own predecessor, and CallWindowProc would then call it without
    // end.
    if (logs.find(m_grid) == logs.end()) {
        const LONG_PTR previous = GetWindowLongPtr(m_grid, GWLP_WNDPROC);
        logs[m_grid] = {this, previous};
        SetWindowLongPtr(m_grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LogGridProcedure));
    } else {
        logs[m_grid].first = this;
    }
    return true;
}

// Entry point for each event. The message carries a reference on object, so every path has to
// account for it: the queue keeps it, the unpack functions receive it, and a code outside both
// ranges releases it here.
void ServiceLog::Route(UINT code, IUnknown* object)
{
    if (m_queueing) {
        m_queue.emplace_back(code, object);
        return;
    }
    if (code <= EventAssociationError)
        UnpackAssociationEvent(code, object, *this);
    else if (code >= EventRead && code <= EventComplete)
        UnpackServiceEvent(code, object, *this);
    else if (object)
        object->Release();
}

void ServiceLog::FlushQueuedEvents()
{
    std::vector<std::pair<UINT, IUnknown*>> taken;
    // The batch is swapped out first so that the vector being walked cannot change if Route is
    // entered again during the replay.
    taken.swap(m_queue);
    const bool queueing = m_queueing;
    // Queueing must be off during the replay, or Route would put each event straight back into the
    // queue. The earlier setting is restored at the end.
    m_queueing = false;
    // A batch scrolls the grid once, after its last row.
    m_flushing = true;
    m_scrollPending = false;
    for (auto& [code, object] : taken)
        Route(code, object);
    // Cleared before scrolling, because ScrollToEnd would otherwise only note the request again.
    m_flushing = false;
    if (m_scrollPending)
        ScrollToEnd();
    m_queueing = queueing;
}

// Grid operations.

ServiceLog::Row ServiceLog::Add(Row parent, bool top, uint32_t type, const std::string& name, bool collapse)
{
    // A missing parent yields no row instead of a top-level one, so that children of a failed
    // insert do not appear at the root. Pass top to insert at the root on purpose.
    if (!top && !parent)
        return 0;
    // The item holds only a pointer to the text. The local String has to live until SendMessage
    // returns.
    String text(name);
    PGITEM item{};
    item.version = 1;
    item.mask = PGIF_TYPE | PGIF_TEXT;
    item.type = type;
    item.text = text.Get();
    const Row row = SendMessage(m_grid, PGM_INSERTROW, static_cast<WPARAM>(top ? 0 : parent),
                                reinterpret_cast<LPARAM>(&item));
    // Collapsing is a second message after the insert and applies to group rows only; for other
    // types the flag has no effect.
    if (row && type == kGroupRow && collapse)
        Collapse(row);
    return row;
}

void ServiceLog::Rename(Row row, const std::string& name)
{
    if (!row)
        return;
    String text(name);
    PGITEM item{};
    item.version = 1;
    item.mask = PGIF_TEXT;
    item.text = text.Get();
    SendMessage(m_grid, PGM_SETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ServiceLog::Collapse(Row row)
{
    if (!row)
        return;
    PGITEM item{};
    item.version = 1;
    item.mask = PGIF_STATE;
    // State 0 under a mask of PGIS_EXPANDED clears that single flag and leaves the row's other
    // state bits out of the request.
    item.state = 0;
    item.stateMask = PGIS_EXPANDED;
    SendMessage(m_grid, PGM_SETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Writes the value column of a row. The flag selects PGCF_UNCONVERTED in place of PGCF_VALUE as
// the cell mask; callers set it when they write to group rows.
void ServiceLog::SetValue(Row row, const std::string& value, bool replaceType)
{
    if (!row)
        return;
    String text(value);
    PGCELL cell{};
    cell.version = 1;
    cell.mask = replaceType ? PGCF_UNCONVERTED : PGCF_VALUE;
    cell.column = 1;
    Ko_InitVariantFromString(&cell.value, text.Get());
    SendMessage(m_grid, PGM_SETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    // SendMessage is synchronous, so the grid has handled the cell by the time the variant is
    // destroyed.
    Ko_DestroyVariant(&cell.value);
}

// Stores data in the row as a bare number. When it is a pointer, the caller must keep the object
// alive as long as the row can be used, as AddObjectRow does through m_keptPaths.
void ServiceLog::MakeLink(Row row, LPARAM data)
{
    if (!row)
        return;
    PGITEM item{};
    item.version = 1;
    item.mask = PGIF_STYLE | PGIF_DATA;
    item.style = PGRS_LINK;
    item.data = data;
    SendMessage(m_grid, PGM_SETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int ServiceLog::ChildCount(Row row)
{
    return row ? static_cast<int>(SendMessage(m_grid, PGM_GETCHILDCOUNT, static_cast<WPARAM>(row), 0)) : 0;
}

void ServiceLog::SetColumnSizing(int column, int code)
{
    SendMessage(m_grid, PGM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), code);
}

// During a flush this only records that a scroll is wanted, and FlushQueuedEvents does it once at
// the end.
void ServiceLog::ScrollToEnd()
{
    if (m_flushing) {
        m_scrollPending = true;
        return;
    }
    SendMessage(m_grid, WM_VSCROLL, SB_BOTTOM, 0);
}

// Creates a top-level group on first use and stores its handle in the member passed by reference.
// The name counts only for that first call; later calls return the existing row unchanged.
ServiceLog::Row ServiceLog::TopGroup(Row& row, const std::string& name)
{
    if (!row)
        row = Add(0, true, kGroupRow, name, true);
    return row;
}

// Entries.

ServiceLog::Entry* ServiceLog::FindEntry(IUnknown* association)
{
    // Both sides are reduced to their COM identity, since events may deliver the same object
    // through different interface pointers. The result points into m_entries, so do not hold it
    // across code that adds entries.
    IUnknown* key = Identity(association);
    if (!key)
        return nullptr;
    for (Entry& entry : m_entries)
        if (Identity(entry.key.Get()) == key)
            return &entry;
    return nullptr;
}

// Services are logged under their association, so the service is asked for that interface first.
// One without it gives null, which the callers handle.
ServiceLog::Entry* ServiceLog::EntryOfService(IUnknown* service)
{
    Handle<IAssociation> association = Query<IAssociation>(service);
    return FindEntry(association.Get());
}

// Association events.

void ServiceLog::OnAccepting(Net::ISocket* socket)
{
    // At this point only the listening socket is known, so it serves as the key until OnConnected
    // finds the entry through GetListener. The accepted flag reverses the roles later: this side
    // then receives the request and sends the answer.
    Entry entry;
    entry.ordinal = static_cast<int>(m_entries.size()) + 1;
    entry.key = Handle<IUnknown>(socket);
    entry.accepted = true;
    entry.association = Add(0, true, kGroupRow, "Accepting...", false);
    m_entries.push_back(entry);
}

void ServiceLog::OnConnected(IAssociation* association)
{
    Entry* entry = nullptr;
    // Three ways to find the entry, in order: the single unkeyed one made by Start, the one
    // waiting under the listener's key, or a new one for an association not announced before.
    if (m_entries.size() == 1 && !m_entries[0].key)
        entry = &m_entries[0];
    if (!entry) {
        Handle<Net::ISocketInfo> info = Query<Net::ISocketInfo>(association);
        Handle<Net::ISocket> listener;
        if (!!info && SUCCEEDED(info->GetListener(listener.ReleaseAndGetAddressOf())) && !!listener)
            entry = FindEntry(listener.Get());
    }
    if (!entry) {
        Entry made;
        made.ordinal = static_cast<int>(m_entries.size()) + 1;
        m_entries.push_back(made);
        // The pointer is taken after push_back so that it refers to the stored entry and not to
        // the local copy.
        entry = &m_entries.back();
    }
    // Replaces a listener key, if there was one, so that all later events of this association find
    // the entry directly.
    entry->key = Handle<IUnknown>(association);
    if (entry->association)
        Rename(entry->association, "Connected");
    else
        entry->association = Add(0, true, kGroupRow, "Connected", false);
    entry->sentRow = AddUnder(entry->association, kTextRow, "Bytes Sent", false);
    SetValue(entry->sentRow, "0", false);
    entry->receivedRow = AddUnder(entry->association, kTextRow, "Bytes Received", false);
    SetValue(entry->receivedRow, "0", false);
    if (entry->accepted) {
        entry->negotiation = AddUnder(entry->association, kGroupRow, "Receiving Association Request...", true);
        // Until something else takes its place, OnError writes its text into this row, so a
        // failure during negotiation shows up where the negotiation is listed.
        entry->error = entry->negotiation;
    }
    SetColumnSizing(1, PGCW_FILL);
}

void ServiceLog::OnBytesSent(IAssociation* association, const void*, UINT size)
{
    if (Entry* entry = FindEntry(association)) {
        // Each event reports one chunk, and the row shows the running total, so the entry keeps
        // the sum. The buffer itself is not looked at.
        entry->sent += size;
        SetValue(entry->sentRow, FormatByteCount(entry->sent), false);
    }
}

void ServiceLog::OnBytesReceived(IAssociation* association, const void*, UINT size)
{
    if (Entry* entry = FindEntry(association)) {
        entry->received += size;
        SetValue(entry->receivedRow, FormatByteCount(entry->received), false);
    }
}

void ServiceLog::OnClosed(IAssociation* association)
{
    if (Entry* entry = FindEntry(association))
        AddUnder(entry->association, kTextRow, "Closed", false);
}

void ServiceLog::OnAssociateSent(IAssociation* association, IAssociationData* data)
{
    Entry* entry = FindEntry(association);
    if (!entry)
        return;
    // The side that opened the connection sends the request, so the negotiation group is created
    // here. The accepting side already has it from OnConnected and is now sending its answer.
    if (!entry->accepted) {
        entry->negotiation = AddUnder(entry->association, kGroupRow, "Association", true);
        SetValue(entry->negotiation, "Requesting...", true);
        entry->error = entry->negotiation;
        const Row request = AddUnder(entry->negotiation, kGroupRow, "Request", true);
        DumpAssociationData(request, data);
    } else {
        // PDU type 2 is the A-ASSOCIATE-AC. Any other type, or no data at all, is shown as a
        // rejection.
        Rename(entry->negotiation, data && data->GetPduType() == 2 ? "Accepted" : "Rejected");
        Collapse(entry->negotiation);
        DumpAssociationData(entry->negotiation, data);
    }
    SetColumnSizing(0, PGCW_CONTENT);
}

void ServiceLog::OnAssociateReceived(IAssociation* association, IAssociationData* data)
{
    Entry* entry = FindEntry(association);
    if (!entry)
        return;
    // Mirror image of OnAssociateSent: the accepting side receives the request, the requesting
    // side the answer.
    if (entry->accepted) {
        DumpAssociationData(AddUnder(entry->negotiation, kGroupRow, "Request", true), data);
    } else {
        SetValue(entry->negotiation, data && data->GetPduType() == 2 ? "Accepted" : "Rejected", true);
        DumpAssociationData(AddUnder(entry->negotiation, kGroupRow, "Response", true), data);
    }
}

void ServiceLog::OnMessageSent(IAssociation* association, IDataset* message, BYTE)
{
    Entry* entry = FindEntry(association);
    if (!entry)
        return;
    const uint32_t command = CommandOf(message);
    // C-GET, C-FIND and C-MOVE requests are kept so that the final rows can show what was asked
    // when a query or retrieve fails or matches nothing.
    if (command == 0x0010 || command == 0x0020 || command == 0x0021)
        entry->request = Handle<IDataset>(message);
    if (m_kind == 0) {
        // QueryRows takes the name of its top-level group from this level, so it has to be stored
        // before the first result arrives.
        if (command == 0x0020)
            m_queryLevel = StringOf(message, 0x00080052);
    } else if (m_kind == 1) {
        const Row sent = AddUnder(entry->association, kGroupRow, "Sent", true);
        SetValue(sent, DimseCommandName(command), true);
        DumpDataset(sent, message);
        ScrollToEnd();
    } else if (m_kind == 3 || m_kind == 4) {
        // A C-STORE response goes out for objects received during a retrieve. Logging it like a
        // request would also reset progress and split one retrieve over several groups.
        if (command != 0x8001) {
            const Row sending = AddUnder(entry->association, kGroupRow, "Sending", true);
            SetValue(sending, DimseCommandName(command), true);
            if (m_detail > 0)
                DumpDataset(sending, message);
            // The next result then opens a new group below this request instead of adding to the
            // previous one.
            entry->progress = 0;
            ScrollToEnd();
        }
    }
}

void ServiceLog::OnMessageReceived(IAssociation* association, IDataset* message, BYTE)
{
    Entry* entry = FindEntry(association);
    // Only the verify kind lists received messages here; for the other kinds the service events
    // produce the result rows.
    if (!entry || m_kind != 1)
        return;
    const Row received = AddUnder(entry->association, kGroupRow, "Received", true);
    SetValue(received, DimseCommandName(CommandOf(message)), true);
    if (m_detail > 0)
        DumpDataset(received, message);
    ScrollToEnd();
}

void ServiceLog::OnReleaseSent(IAssociation* association)
{
    Entry* entry = FindEntry(association);
    if (!entry)
        return;
    if (entry->accepted)
        AddUnder(entry->association, kTextRow, "Released", false);
    else
        entry->error = AddUnder(entry->association, kTextRow, "Releasing...", false);
}

void ServiceLog::OnReleaseReceived(IAssociation* association)
{
    Entry* entry = FindEntry(association);
    if (!entry)
        return;
    if (entry->accepted) {
        AddUnder(entry->association, kTextRow, "Releasing...", false);
    } else {
        Rename(entry->error, "Released");
        // With the association released there is no open step left to blame, so a later error gets
        // a "Failed" row of its own.
        entry->error = 0;
    }
}

void ServiceLog::OnAborted(IAssociation* association, BYTE, BYTE)
{
    if (Entry* entry = FindEntry(association))
        AddUnder(entry->association, kTextRow, "Aborted", false);
}

void ServiceLog::OnError(IAssociation* association, IError* error)
{
    Entry* entry = FindEntry(association);
    if (!entry)
        return;
    // Errors go to the step in progress, such as the negotiation or the release. Without one, a
    // new row is added below the association.
    Row row = entry->error ? entry->error : AddUnder(entry->association, kTextRow, "Failed", false);
    SetValue(row, ErrorText(error), true);
}

// Association data and datasets.

void ServiceLog::DumpAssociationData(Row parent, IAssociationData* data)
{
    if (!parent || !data)
        return;
    // Adds one row for a string property. The getter is passed as a member pointer so that the
    // five properties share the handling of the returned string.
    const auto text = [&](const char* name, HRESULT (IAssociationData::*get)(KoString**)) {
        KoString* value = nullptr;
        (data->*get)(&value);
        SetValue(AddUnder(parent, kTextRow, name, false), Take(value), false);
    };
    const BYTE type = data->GetPduType();
    // Types 1 and 2 are the association request and its acceptance. Only the request lists the AE
    // titles and application context; anything else is read as a rejection with result, source and
    // reason.
    if (type == 1 || type == 2) {
        if (type == 1) {
            text("Called AE", &IAssociationData::GetCalledAeTitle);
            text("Calling AE", &IAssociationData::GetCallingAeTitle);
            text("App Context", &IAssociationData::GetApplicationContextName);
        }
        text("Impl UID", &IAssociationData::GetImplementationClassUid);
        text("Impl Version", &IAssociationData::GetImplementationVersionName);
        DumpPresentationContexts(AddUnder(parent, kGroupRow, "Presentation", false), data);
        return;
    }
    BYTE result = 0, source = 0, reason = 0;
    data->GetRejection(&result, &source, &reason);
    SetValue(AddUnder(parent, kTextRow, "Result", false), std::to_string(result), false);
    SetValue(AddUnder(parent, kByteRow, "Source", false), std::to_string(source), false);
    SetValue(AddUnder(parent, kByteRow, "Reason", false), std::to_string(reason), false);
}

void ServiceLog::DumpPresentationContexts(Row parent, IAssociationData* data)
{
    if (!parent)
        return;
    const UINT count = data->GetPresentationContextCount();
    for (UINT i = 0; i < count; ++i) {
        Handle<IPresentationContext> context;
        // A context that cannot be read is left out and the rest are still listed.
        if (FAILED(data->GetPresentationContext(i, context.ReleaseAndGetAddressOf())) || !context)
            continue;
        KoString* abstract = nullptr;
        context->GetAbstractSyntax(&abstract);
        const std::string name = Format("%d: %s", context->GetId(), UidName(Take(abstract)).c_str());
        const auto syntax = [&](UINT index) {
            KoString* uid = nullptr;
            context->GetTransferSyntax(index, &uid);
            return UidName(Take(uid));
        };
        // Item type 0x20 is a proposed context, which may offer several transfer syntaxes and so
        // becomes a group. Otherwise it is an answer, with one result and at most one chosen
        // syntax, and fits on a single row.
        if (context->GetItemType() == 0x20) {
            const Row row = AddUnder(parent, kGroupRow, name, true);
            const UINT syntaxes = context->GetTransferSyntaxCount();
            if (syntaxes) {
                const Row list = AddUnder(row, kGroupRow, Format("Transfer Syntax (%u)", syntaxes), false);
                for (UINT s = 0; s < syntaxes; ++s)
                    AddUnder(list, kTextRow, syntax(s), false);
            }
        } else {
            const Row row = AddUnder(parent, kTextRow, name, false);
            const BYTE result = context->GetResult();
            // Zero means accepted and shows the chosen syntax, or nothing if none is given. A
            // result of 3, for instance, reads "Rejected: 3".
            SetValue(row, result ? Format("Rejected: %d", result) : (context->GetTransferSyntaxCount() ? syntax(0) : ""),
                     false);
        }
    }
}

// Lists each non-empty element as a row named after its tag, with several values joined by commas:
// 512 and 256 read "512,256". Sequences become groups and recurse, so the depth of the rows
// follows the nesting of the dataset.
void ServiceLog::DumpDataset(Row parent, IDataset* dataset)
{
    if (!parent || !dataset)
        return;
    const UINT count = dataset->GetCount();
    for (UINT i = 0; i < count; ++i) {
        Handle<IElement> element;
        if (FAILED(dataset->GetAt(i, element.ReleaseAndGetAddressOf())) || !element || element->GetCount() == 0)
            continue;
        const UINT values = element->GetCount();
        const std::string name = TagName(element->GetTag());
        std::string text;
        // Value getters are not checked. Each variable starts at null or zero, so a value that
        // cannot be read still takes its place in the list.
        switch (element->GetValueKind()) {
        case ValueKind::Text:
            for (UINT v = 0; v < values; ++v) {
                KoString* value = nullptr;
                element->GetString(v, &value);
                text += (v ? "," : "") + Take(value);
            }
            break;
        case ValueKind::Signed:
            for (UINT v = 0; v < values; ++v) {
                int64_t value = 0;
                element->GetInt64(v, &value);
                text += (v ? "," : "") + std::to_string(value);
            }
            break;
        case ValueKind::Unsigned:
            for (UINT v = 0; v < values; ++v) {
                uint64_t value = 0;
                element->GetUInt64(v, &value);
                text += (v ? "," : "") + std::to_string(value);
            }
            break;
        case ValueKind::Float:
            for (UINT v = 0; v < values; ++v) {
                double value = 0;
                element->GetDouble(v, &value);
                text += (v ? "," : "") + Format("%f", value);
            }
            break;
        case ValueKind::Sequence: {
            const Row sequence = AddUnder(parent, kGroupRow, name, true);
            for (UINT v = 0; v < values; ++v) {
                Handle<IDataset> item;
                element->GetItem(v, item.ReleaseAndGetAddressOf());
                // Items are numbered from 1. One that cannot be fetched keeps its row but has
                // nothing below it, since the recursive call returns on a null dataset.
                const Row itemRow = AddUnder(sequence, kGroupRow, Format("Item %u", v + 1), false);
                DumpDataset(itemRow, item.Get());
            }
            // Goes on with the next element of the outer loop. A sequence has its own rows already
            // and must not reach the SetValue after the switch.
            continue;
        }
        default:
            continue;
        }
        SetValue(AddUnder(parent, kTextRow, name, false), text, false);
    }
}

// Names the source of a result as well as it can: a linked file path, else the SOP Instance UID of
// a dataset without one, else "Unknown source" if fallback is set. Without fallback it returns 0,
// and the caller's SetValue then does nothing.
ServiceLog::Row ServiceLog::AddObjectRow(Row parent, IUnknown* object, bool fallback)
{
    Handle<IDataset> dataset = Query<IDataset>(object);
    Handle<IPath> path;
    if (!!dataset)
        dataset->GetPath(path.ReleaseAndGetAddressOf());
    else
        path = Query<IPath>(object);
    if (!!path) {
        KoString* text = nullptr;
        path->ToString(&text);
        const Row row = AddUnder(parent, kTextRow, Take(text), false);
        MakeLink(row, reinterpret_cast<LPARAM>(path.Get()));
        // The link stores a raw pointer, so this list has to hold a reference to the path for as
        // long as the row may be followed.
        m_keptPaths.emplace_back(path.Get());
        return row;
    }
    if (!!dataset)
        return AddUnder(parent, kTextRow, SopInstanceOf(dataset.Get()), false);
    return fallback ? AddUnder(parent, kTextRow, "Unknown source", false) : 0;
}

// Service events.

void ServiceLog::OnRead(Services::IDataReader*, IDataset* dataset)
{
    if (m_kind != 0)
        return;
    TopGroup(m_reading, "Reading...");
    // The counter moves at every detail level, while the row per object appears only from level 1.
    ++m_readCount;
    if (m_detail >= 1)
        SetValue(AddObjectRow(m_reading, dataset, false), "Ok", false);
    SetValue(m_reading, std::to_string(m_readCount), true);
}

void ServiceLog::OnWritten(Services::IDataWriter*, IDataset* dataset)
{
    if (m_kind != 0)
        return;
    TopGroup(m_writing, "Writing...");
    ++m_writtenCount;
    if (m_detail >= 1)
        SetValue(AddObjectRow(m_writing, dataset, false), "Ok", false);
    SetValue(m_writing, std::to_string(m_writtenCount), true);
}

void ServiceLog::OnReadError(Services::IDataReader* reader, IUnknown* source, IError* error)
{
    if (m_kind == 2) {
        // For a store service, an object that cannot be read never gets a response. Its failure is
        // therefore listed among the store results, but only if the event comes from the service's
        // own reader.
        if (Identity(reader) == Identity(m_reader.Get()))
            AddStoreResultRow(EntryOfService(m_service.Get()), source, error);
    } else if (m_kind == 0 || m_kind == 1) {
        TopGroup(m_reading, "Reading...");
        SetValue(AddObjectRow(m_reading, source, true), "Failed - " + ErrorText(error), false);
        SetValue(m_reading, std::to_string(ChildCount(m_reading)), true);
    }
}

void ServiceLog::OnWriteError(Services::IDataWriter*, IDataset* dataset, IError* error)
{
    if (m_kind != 0)
        return;
    TopGroup(m_writing, "Writing...");
    ++m_writtenCount;
    // Failures get a row at every detail level, unlike the successes in OnWritten, and they count
    // toward the same total.
    SetValue(AddUnder(m_writing, kTextRow, SopInstanceOf(dataset), false), "Failed - " + ErrorText(error), false);
    SetValue(m_writing, std::to_string(m_writtenCount), true);
}

void ServiceLog::OnStored(Services::IStore* store, IDataset* dataset, IDataset* response)
{
    // Kinds 2 and 4 list the object under their association, with the outcome taken from the
    // response. Kind 0 has one "Storing..." group for the whole log.
    if (m_kind == 2 || m_kind == 4) {
        AddStoreResultRow(EntryOfService(store), dataset, response);
    } else if (m_kind == 0) {
        TopGroup(m_storing, "Storing...");
        ++m_storedCount;
        SetValue(AddUnder(m_storing, kTextRow, SopInstanceOf(dataset), false), "Ok", false);
        SetValue(m_storing, std::to_string(m_storedCount), true);
    }
}

void ServiceLog::OnStoreError(Services::IStore* store, IDataset* dataset, IError* error)
{
    if (m_kind == 2) {
        AddStoreResultRow(EntryOfService(store), dataset, error);
    } else if (m_kind == 0) {
        TopGroup(m_storing, "Storing...");
        ++m_storedCount;
        SetValue(AddUnder(m_storing, kTextRow, SopInstanceOf(dataset), false), "Failed - " + ErrorText(error),
                 false);
        SetValue(m_storing, std::to_string(m_storedCount), true);
    }
}

// Adds one line per object for stores. The result may be a response dataset or an IError, and its
// interfaces decide which; anything else, null included, reads "Unknown error".
void ServiceLog::AddStoreResultRow(Entry* entry, IUnknown* source, IUnknown* result)
{
    if (!entry)
        return;
    if (!entry->progress)
        entry->progress = AddUnder(entry->association, kGroupRow, "Storing...", true);
    const Row row = AddObjectRow(entry->progress, source, true);
    std::string value;
    if (Handle<IDataset> response = Query<IDataset>(result); !!response) {
        // A response without a status yields 0xFFFF and so is not taken for a success.
        const uint32_t status = StatusOf(response.Get());
        if (status == 0) {
            value = "Ok";
        } else {
            std::string comment;
            // The peer's own error comment (0000,0902) is preferred, and the general text for the
            // status code is used only if that element is absent.
            if (!FindString(response.Get(), 0x00000902, comment))
                comment = DimseStatusText(status).ToStdString();
            value = "Failed - " + comment;
        }
    } else if (Handle<IError> error = Query<IError>(result); !!error) {
        value = "Failed - " + ErrorText(error.Get());
    } else {
        value = "Failed - Unknown error";
    }
    SetValue(row, value, false);
    // The group shows the number of its children, so each object counts once, whether it succeeded
    // or failed.
    SetValue(entry->progress, std::to_string(ChildCount(entry->progress)), true);
    ScrollToEnd();
}

void ServiceLog::OnMatch(Services::IQuery* query, IDataset* response) { QueryRows(query, response, nullptr); }

void ServiceLog::OnQueryError(Services::IQuery* query, IDataset* response, IError* error)
{
    QueryRows(query, response, error);
}

// Handles matches and the end of a query alike. The two pending codes each bring one match, and
// any other status closes the query. A null response has status 0xFFFF and therefore counts as the
// end.
void ServiceLog::QueryRows(IUnknown* query, IDataset* response, IError* error)
{
    const uint32_t status = StatusOf(response);
    const bool pending = status == 0xFF00 || status == 0xFF01;
    Entry* entry = EntryOfService(query);
    if (m_kind == 3) {
        if (!entry)
            return;
        if (!entry->progress)
            entry->progress = AddUnder(entry->association, kGroupRow, "Receiving...", true);
        if (pending) {
            Row made = 0;
            AddQueryResultRow(entry->progress, response, &made);
            if (m_detail > 0)
                DumpDataset(made, response);
            SetValue(entry->progress, std::to_string(ChildCount(entry->progress)), true);
        } else {
            QueryFinalRow(entry, response, status, error, entry->progress);
            // The group is complete, so another query on the same association starts its own.
            entry->progress = 0;
        }
        ScrollToEnd();
    } else if (m_kind == 0) {
        if (!m_finding) {
            const char* what = m_queryLevel == "PATIENT" ? "Patients"
                               : m_queryLevel == "STUDY" ? "Sudies"
                               : m_queryLevel == "SERIES" ? "Series"
                               : m_queryLevel == "IMAGE" ? "Images"
                                                         : "";
            m_finding = Add(0, true, kGroupRow, Format("Finding %s...", what), true);
        }
        if (pending) {
            ++m_matchCount;
            // In kind 0 the detail level adds up: 0 shows only the count, 1 a row per match, 2
            // also the contents of each match.
            if (m_detail > 0) {
                Row made = 0;
                AddQueryResultRow(m_finding, response, &made);
                if (m_detail > 1)
                    DumpDataset(made, response);
            }
            SetValue(m_finding, std::to_string(m_matchCount), true);
        } else {
            QueryFinalRow(entry, response, status, error, m_finding);
        }
    }
}

void ServiceLog::AddQueryResultRow(Row parent, IDataset* response, Row* made)
{
    std::string name = "Patient";
    uint32_t tag = 0x00100010;
    // Tested from the most specific level upward, because a response for an image can also carry
    // the series and study UIDs. The value shown is the instance UID for images, the modality for
    // series, the study ID for studies and the patient's name otherwise.
    if (response && response->Contains(0x00080018)) {
        name = "Image";
        tag = 0x00080018;
    } else if (response && response->Contains(0x0020000E)) {
        name = "Series";
        tag = 0x00080060;
    } else if (response && response->Contains(0x0020000D)) {
        name = "Study";
        tag = 0x00200010;
    }
    *made = AddUnder(parent, kGroupRow, name, true);
    SetValue(*made, StringOf(response, tag), true);
}

namespace {

std::string FinalText(IDataset* response, uint32_t status, IError* error)
{
    std::string text;
    // The sources are tried in order: the peer's comment, the text for the status code, then the
    // local error. Each is used only if those before it gave nothing, and the result is never
    // empty.
    if (response && status != 0xFFFF)
        FindString(response, 0x00000902, text);
    if (text.empty())
        text = DimseStatusText(status).ToStdString();
    if (text.empty() && error)
        text = ErrorText(error);
    if (text.empty())
        text = "Unknown error";
    return text;
}

}  // namespace

// Closes a query. Kind 0 adds an "Error" or "Warning" row with the original request below the
// shared group; the other kinds write the outcome on the query's own group. The entry may be null,
// in which case the request is left out.
void ServiceLog::QueryFinalRow(Entry* entry, IDataset* response, uint32_t status, IError* error, Row row)
{
    if (status != 0) {
        // Changes only the local parameter, so the text and the request below go to the new row
        // while the shared group keeps its count.
        if (m_kind == 0)
            row = AddUnder(row, kGroupRow, "Error", true);
        SetValue(row, "Error: " + FinalText(response, status, error), true);
        if (m_kind == 0) {
            Collapse(row);
            if (entry && !!entry->request)
                DumpDataset(row, entry->request.Get());
        }
    } else if (m_kind == 0) {
        if (m_matchCount == 0) {
            const Row warning = AddUnder(row, kGroupRow, "Warning", true);
            SetValue(warning, "Query returned 0 items", true);
            if (entry && !!entry->request)
                DumpDataset(warning, entry->request.Get());
        }
    } else {
        const int children = ChildCount(row);
        // The children are the matches listed so far: three give "Done: Matched 3 items", none
        // gives "Warning: Matched 0 items".
        SetValue(row, Format("%s: Matched %d items", children ? "Done" : "Warning", children), true);
    }
}

void ServiceLog::OnRetrieved(Services::IRetrieve* retrieve, IDataset* dataset)
{
    RetrieveRows(retrieve, dataset, nullptr);
}

void ServiceLog::OnRetrieveError(Services::IRetrieve* retrieve, IDataset* message, IError* error)
{
    RetrieveRows(retrieve, message, error);
}

ServiceLog::Row ServiceLog::AddInstanceRow(Row parent, IDataset* dataset)
{
    const std::string uid = SopClassOf(dataset);
    const std::string name = UidName(uid);
    // UidName returns the UID itself when it knows no name. Such an instance gets a neutral label,
    // and its instance UID becomes the value.
    const Row row = AddUnder(parent, kGroupRow, name.empty() || name == uid ? "Generic Instance" : name, true);
    SetValue(row, SopInstanceOf(dataset), true);
    return row;
}

void ServiceLog::RetrieveRows(IUnknown* retrieve, IDataset* dataset, IError* error)
{
    const uint32_t command = CommandOf(dataset);
    // A plain instance has no command field and reads as 0xFFFF, which has the response bit set,
    // so it is excluded first. 0x8010, a C-GET response, ends the retrieve, while 0x0001 or 0xFFFF
    // is shown as an instance.
    const bool response = command != 0xFFFF && (command & 0x8000) != 0;
    Entry* entry = EntryOfService(retrieve);
    if (m_kind == 4) {
        if (!entry)
            return;
        // The group may already exist from AddStoreResultRow, which shares progress. OnMessageSent
        // clears it when the next request goes out.
        if (!entry->progress)
            entry->progress = AddUnder(entry->association, kGroupRow, "Retrieving...", true);
        if (!response) {
            const Row row = AddInstanceRow(entry->progress, dataset);
            if (m_detail > 0)
                DumpDataset(row, dataset);
            SetValue(entry->progress, std::to_string(ChildCount(entry->progress)), true);
        } else {
            RetrieveFinalRow(entry, dataset, StatusOf(dataset), error, entry->progress);
        }
    } else if (m_kind == 0) {
        TopGroup(m_retrieving, "Retrieving...");
        if (!response) {
            ++m_retrievedCount;
            if (m_detail > 0) {
                const Row row = AddInstanceRow(m_retrieving, dataset);
                if (m_detail > 1)
                    DumpDataset(row, dataset);
            }
            SetValue(m_retrieving, std::to_string(m_retrievedCount), true);
        } else {
            RetrieveFinalRow(entry, dataset, StatusOf(dataset), error, m_retrieving);
        }
    }
}

// Closes a retrieve in the same pattern as QueryFinalRow, but tells warnings from errors. On a
// nonzero status, kinds other than 0 show the response below the group, while kind 0 shows the
// request that led to it.
void ServiceLog::RetrieveFinalRow(Entry* entry, IDataset* response, uint32_t status, IError* error, Row row)
{
    if (status == 0) {
        if (m_kind != 0) {
            const int children = ChildCount(row);
            SetValue(row, Format("%s: Matched %d items", children ? "Done" : "Warning", children), true);
        } else if (m_retrievedCount == 0) {
            const Row warning = AddUnder(row, kGroupRow, "Warning", true);
            SetValue(warning, "Matched 0 items", true);
            if (entry && !!entry->request)
                DumpDataset(warning, entry->request.Get());
        }
        return;
    }
    // The mask ignores bit 0x4000. 0xB000 and 0xFE00 both leave 0xB000 and are warnings, while
    // 0xA702 leaves 0xA000 and is an error.
    const bool warning =
        status == 0xFF00 || status == 0xFF01 || status == 0x0001 || (status & 0xB000) == 0xB000;
    const char* word = warning ? "Warning" : "Error";
    if (m_kind == 0)
        row = AddUnder(row, kGroupRow, word, true);
    SetValue(row, std::string(word) + ": " + FinalText(response, status, error), true);
    if (m_kind != 0) {
        DumpDataset(row, response);
    } else {
        Collapse(row);
        if (entry && !!entry->request)
            DumpDataset(row, entry->request.Get());
    }
}

void ServiceLog::OnComplete(Services::IService* service, IError* error)
{
    // A missing service is reported like a failed one. States other than not started, failed and
    // completed add no row.
    const LONG state = service ? service->GetState() : JobFailed;
    Row row = 0;
    if (state == JobNotStarted || state == JobFailed) {
        row = Add(0, true, kTextRow, "Failed", false);
    } else if (state == JobCompleted) {
        row = Add(0, true, kTextRow, "Done", false);
        SetValue(row, "Success", false);
    }
    // Written last, so the error text replaces "Success" if a completed service still reports an
    // error.
    if (row && error)
        SetValue(row, ErrorText(error), false);
    ScrollToEnd();
}

}  // namespace Ko::Dicom::Dialogs
