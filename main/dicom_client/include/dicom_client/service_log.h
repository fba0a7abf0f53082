// The live log of one service job: a two-column tree (name, value) in the
// library's property grid showing every association of the job (connection,
// negotiation with its presentation contexts, messages, byte counts, release
// or abort) and the service's progress and end. It registers event sinks
// with the service, its association, reader and writer; the events arrive
// as event messages on the grid window, which the log subclasses, and are
// handled on the grid's thread as they come or, while queueing, at the next
// flush.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Ko/ClientString.h"
#include "Ko/PropertyGrid.h"
#include "dicom_client/event_marshalling.h"

namespace Ko::Dicom::Dialogs {

// Text of a byte total: "%u bytes" below 1 KB, then "%.2f KB", "MB", "GB".
std::string FormatByteCount(uint64_t count);
// The DIMSE command's name ("C-ECHO Request", ...) or its "%04X" form.
std::string DimseCommandName(uint32_t commandField);

class ServiceLog : public AssociationEventsHandler, public ServiceEventsHandler {
public:
    explicit ServiceLog(HWND grid);
    ~ServiceLog() override;
    ServiceLog(const ServiceLog&) = delete;
    ServiceLog& operator=(const ServiceLog&) = delete;

    // Kind -1 finds the kind from the service; false for an empty service.
    bool Start(Services::IService* service, int kind, int detailLevel);
    int Kind() const { return m_kind; }
    HWND Grid() const { return m_grid; }
    void SetQueueing(bool on) { m_queueing = on; }
    // Handles every event queued so far; events arriving meanwhile wait.
    void FlushQueuedEvents();
    // The grid's event message (code, argument object): queued or handled.
    void Route(UINT code, IUnknown* object);

    void OnAccepting(Net::ISocket* socket) override;
    void OnConnected(IAssociation* association) override;
    void OnBytesSent(IAssociation* association, const void* data, UINT size) override;
    void OnBytesReceived(IAssociation* association, const void* data, UINT size) override;
    void OnClosed(IAssociation* association) override;
    void OnAssociateSent(IAssociation* association, IAssociationData* data) override;
    void OnAssociateReceived(IAssociation* association, IAssociationData* data) override;
    void OnMessageSent(IAssociation* association, IDataset* message, BYTE contextId) override;
    void OnMessageReceived(IAssociation* association, IDataset* message, BYTE contextId) override;
    void OnReleaseSent(IAssociation* association) override;
    void OnReleaseReceived(IAssociation* association) override;
    void OnAborted(IAssociation* association, BYTE source, BYTE reason) override;
    void OnError(IAssociation* association, IError* error) override;

    void OnRead(Services::IDataReader* reader, IDataset* dataset) override;
    void OnRetrieveError(Services::IRetrieve* retrieve, IDataset* message, IError* error) override;
    void OnQueryError(Services::IQuery* query, IDataset* response, IError* error) override;
    void OnStoreError(Services::IStore* store, IDataset* dataset, IError* error) override;
    void OnWriteError(Services::IDataWriter* writer, IDataset* dataset, IError* error) override;
    void OnReadError(Services::IDataReader* reader, IUnknown* source, IError* error) override;
    void OnWritten(Services::IDataWriter* writer, IDataset* dataset) override;
    void OnStored(Services::IStore* store, IDataset* dataset, IDataset* response) override;
    void OnMatch(Services::IQuery* query, IDataset* response) override;
    void OnRetrieved(Services::IRetrieve* retrieve, IDataset* datasetOrMessage) override;
    void OnComplete(Services::IService* service, IError* error) override;

private:
    using Row = PropertyGridRow;  // 0: no row
    struct Entry {
        int ordinal = 0;
        Handle<IUnknown> key;
        bool accepted = false;
        uint64_t received = 0;
        uint64_t sent = 0;
        Row association = 0;
        Row error = 0;
        Row receivedRow = 0;
        Row sentRow = 0;
        Row negotiation = 0;
        Row progress = 0;
        Handle<IDataset> request;
    };

    Row Add(Row parent, bool top, uint32_t type, const std::string& name, bool collapse);
    Row AddUnder(Row parent, uint32_t type, const std::string& name, bool collapse)
    {
        return parent ? Add(parent, false, type, name, collapse) : 0;
    }
    void Rename(Row row, const std::string& name);
    void Collapse(Row row);
    void SetValue(Row row, const std::string& value, bool replaceType);
    void MakeLink(Row row, LPARAM data);
    int ChildCount(Row row);
    void SetColumnSizing(int column, int code);
    void ScrollToEnd();

    Entry* FindEntry(IUnknown* association);
    Entry* EntryOfService(IUnknown* service);
    void DumpAssociationData(Row parent, IAssociationData* data);
    void DumpPresentationContexts(Row parent, IAssociationData* data);
    void DumpDataset(Row parent, IDataset* dataset);
    Row AddObjectRow(Row parent, IUnknown* object, bool fallback);
    void AddStoreResultRow(Entry* entry, IUnknown* source, IUnknown* result);
    void QueryRows(IUnknown* query, IDataset* response, IError* error);
    void QueryFinalRow(Entry* entry, IDataset* response, uint32_t status, IError* error, Row row);
    void AddQueryResultRow(Row parent, IDataset* response, Row* made);
    void RetrieveRows(IUnknown* retrieve, IDataset* dataset, IError* error);
    void RetrieveFinalRow(Entry* entry, IDataset* response, uint32_t status, IError* error, Row row);
    Row AddInstanceRow(Row parent, IDataset* dataset);
    Row TopGroup(Row& row, const std::string& name);

    HWND m_grid;
    LONG_PTR m_gridProcedure = 0;
    Handle<Services::IService> m_service;
    int m_kind = 0;
    int m_detail = 0;
    Handle<IUnknown> m_association;
    Handle<Services::IDataReader> m_reader;
    Handle<Services::IDataWriter> m_writer;
    Handle<IAssociationEvents> m_associationSink;
    Handle<IUnknown> m_serviceSink;
    bool m_queueing = false;
    bool m_flushing = false;
    bool m_scrollPending = false;
    std::vector<std::pair<UINT, IUnknown*>> m_queue;
    std::vector<Handle<IUnknown>> m_keptPaths;
    std::vector<Entry> m_entries;
    Row m_reading = 0, m_writing = 0, m_storing = 0, m_finding = 0, m_retrieving = 0;
    uint32_t m_readCount = 0, m_writtenCount = 0, m_storedCount = 0, m_matchCount = 0, m_retrievedCount = 0;
    std::string m_queryLevel;
};

}  // namespace Ko::Dicom::Dialogs
