// A storage commitment provider for the tests, on DCMTK's network library:
// it accepts the push model on one association, answers each N-ACTION and
// reports the result with an N-EVENT-REPORT, event type 1 when every
// instance is committed, 2 with a Failed SOP Sequence when an instance UID
// holds the failing text. It reports on the same association, or with
// --report-to on a new one it opens to 127.0.0.1:PORT (calling from the AE
// title it was called by unless --report-calling names another, with the
// push model's role selection when --roles is given, with another
// transaction when --report-transaction names one); with --release-first it
// asks to release the first association before it reports and then takes
// the next one. Every message it sees or sends is printed as one line, so a
// test can check the order of the conversation. With --store DIR it also
// accepts the storage classes, writes each instance that arrives as
// DIR/<SOP Instance UID>.dcm and serves one association after another until
// it is killed, so one server definition both stores and commits.
//
//   commitment_scp PORT [--no-report] [--action-status HEX] [--fail TEXT] [--store DIR]
//                  [--report-to PORT [--report-calling AE] [--report-transaction UID]
//                   [--roles] [--release-first]]
#include "dcmtk/config/osconfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcsequen.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmnet/assoc.h"
#include "dcmtk/dcmnet/dimse.h"

namespace {

// main fills this once from the command line, and every other function gets it by const reference.
// With the defaults, an N-ACTION is answered with status 0 and the report goes out on the
// association it came in on.
struct Options {
    int port = 0;
    bool report = true;
    // Read as hexadecimal but printed in decimal: --action-status 0110 becomes 272, and the log
    // line reads "N-ACTION-RSP status 272". A nonzero value also suppresses the report.
    unsigned actionStatus = 0;
    // Matched as a substring anywhere in the instance UID. Empty means that no instance fails.
    std::string failing;
    // Zero keeps the report on the requestor's own association. A nonzero port also makes main
    // open the network for requesting as well as accepting.
    int reportPort = 0;
    std::string reportCalling;
    std::string reportTransaction;
    bool roles = false;
    bool releaseFirst = false;
    // A nonempty folder switches three places together: NextAssociation accepts the storage
    // classes, Converse handles C-STORE, and main keeps taking associations.
    std::string storeFolder;
};

// How a conversation on an association ended.
enum class Ended { Released, ReleasedFirst, Failed };

// The flush after each line matters because stdout is usually block buffered when it goes to a
// pipe. Without it a test waiting for a line would not see it until the buffer filled or the
// process ended.
void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The result of the lookup is not passed on: a missing element gives an empty string, so callers
// need no separate check.
std::string Text(DcmItem& item, const DcmTagKey& tag)
{
    OFString value;
    item.findAndGetOFString(tag, value);
    return value.c_str();
}

// The event information: the request's transaction, its instances split into
// committed and failed ones.
Uint16 BuildResult(DcmDataset& request, const Options& options, DcmDataset& event)
{
    // The string behind c_str() is a temporary that lives until the end of this full expression.
    // That is long enough, since the dataset makes its own copy of the value.
    event.putAndInsertString(DCM_TransactionUID, options.reportTransaction.empty()
                                                     ? Text(request, DCM_TransactionUID).c_str()
                                                     : options.reportTransaction.c_str());
    // Becomes true with the first failing instance and decides the event type. Of three instances
    // where the second matches the failing text, two go to the referenced sequence, one goes to
    // the failed sequence, and 2 is returned.
    bool failed = false;
    // The sequence is walked without asking for its length: items 0, 1, 2 and so on are fetched
    // until a lookup fails. A request without the sequence stops at once, which leaves an event
    // with just the transaction and type 1.
    for (unsigned long i = 0;; ++i) {
        DcmItem* item = nullptr;
        if (request.findAndGetSequenceItem(DCM_ReferencedSOPSequence, item, static_cast<int>(i)).bad() || !item)
            break;
        const std::string sopClass = Text(*item, DCM_ReferencedSOPClassUID);
        const std::string instance = Text(*item, DCM_ReferencedSOPInstanceUID);
        // The test for an empty text is needed because find("") succeeds at position 0 and would
        // mark every instance as failed.
        const bool fails = !options.failing.empty() && instance.find(options.failing) != std::string::npos;
        DcmItem* entry = nullptr;
        // Item number -2 tells DCMTK to append a new item, creating the sequence on first use.
        // Each instance so gets its own entry, and the failed sequence is absent when nothing
        // failed.
        event.findOrCreateSequenceItem(fails ? DCM_FailedSOPSequence : DCM_ReferencedSOPSequence, entry, -2);
        if (!entry)
            continue;
        entry->putAndInsertString(DCM_ReferencedSOPClassUID, sopClass.c_str());
        entry->putAndInsertString(DCM_ReferencedSOPInstanceUID, instance.c_str());
        if (fails) {
            entry->putAndInsertUint16(DCM_FailureReason, 0x0110);
            failed = true;
        }
    }
    return failed ? 2 : 1;
}

// The report and its answer on an association; `prefix` names which one.
bool SendReport(T_ASC_Association* association, T_ASC_PresentationContextID context, Uint16 eventType,
                DcmDataset& event, const std::string& prefix)
{
    T_DIMSE_Message report;
    // Clearing the whole structure keeps members that are not set below from carrying leftover
    // stack contents into the command.
    std::memset(&report, 0, sizeof report);
    report.CommandField = DIMSE_N_EVENT_REPORT_RQ;
    T_DIMSE_N_EventReportRQ& request = report.msg.NEventReportRQ;
    // The ID comes from the association's own counter, so several reports on one association carry
    // different IDs. It is printed below, which lets a test match it with the ID in the response.
    request.MessageID = association->nextMsgID++;
    OFStandard::strlcpy(request.AffectedSOPClassUID, UID_StorageCommitmentPushModelSOPClass,
                        sizeof request.AffectedSOPClassUID);
    OFStandard::strlcpy(request.AffectedSOPInstanceUID, UID_StorageCommitmentPushModelSOPInstance,
                        sizeof request.AffectedSOPInstanceUID);
    request.EventTypeID = eventType;
    // Announces that a data set follows the command. It has to agree with the event passed to the
    // send call below.
    request.DataSetType = DIMSE_DATASET_PRESENT;
    if (DIMSE_sendMessageUsingMemoryData(association, context, &report, nullptr, &event, nullptr, nullptr).bad()) {
        Say(prefix + "N-EVENT-REPORT-RQ not sent");
        return false;
    }
    Say(prefix + "N-EVENT-REPORT-RQ id " + std::to_string(request.MessageID) + " type " + std::to_string(eventType));
    T_DIMSE_Message reply;
    T_ASC_PresentationContextID replied = 0;
    // Blocking mode waits without a time limit. Any command other than the response ends the
    // report as failed, so a requestor on the same association must answer the report before it
    // sends its next request.
    if (DIMSE_receiveCommand(association, DIMSE_BLOCKING, 0, &replied, &reply, nullptr).bad() ||
        reply.CommandField != DIMSE_N_EVENT_REPORT_RSP) {
        Say(prefix + "no N-EVENT-REPORT-RSP");
        return false;
    }
    Say(prefix + "N-EVENT-REPORT-RSP to " + std::to_string(reply.msg.NEventReportRSP.MessageIDBeingRespondedTo) +
        " status " + std::to_string(reply.msg.NEventReportRSP.DimseStatus));
    // A nonzero status in the response still counts as a finished report. The printed line is
    // where a test sees that status.
    return true;
}

// Opens an association back to the job's listener and reports there.
void ReportOnNewAssociation(T_ASC_Network* network, T_ASC_Association* first, const Options& options,
                            Uint16 eventType, DcmDataset& event)
{
    DIC_AE ourTitle;
    DIC_AE theirTitle;
    // The titles change sides: the one that called us becomes the title we call, and the one we
    // were called by becomes our default calling title. This reads the first association's
    // parameters, so that association may already be released but must not yet be destroyed.
    ASC_getAPTitles(first->params, theirTitle, sizeof theirTitle, ourTitle, sizeof ourTitle, nullptr, 0);
    const std::string calling = options.reportCalling.empty() ? std::string(ourTitle) : options.reportCalling;
    T_ASC_Parameters* params = nullptr;
    ASC_createAssociationParameters(&params, ASC_DEFAULTMAXPDU);
    ASC_setAPTitles(params, calling.c_str(), theirTitle, nullptr);
    const std::string address = "127.0.0.1:" + std::to_string(options.reportPort);
    ASC_setPresentationAddresses(params, "localhost", address.c_str());
    const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax};
    // By default the side that requests an association is the service user. Here the provider
    // requests it, so --roles proposes the SCP role for this context. Without the option no role
    // is negotiated, which lets a test try both ways.
    ASC_addPresentationContext(params, 1, UID_StorageCommitmentPushModelSOPClass, syntaxes, 2,
                               options.roles ? ASC_SC_ROLE_SCP : ASC_SC_ROLE_DEFAULT);
    T_ASC_Association* association = nullptr;
    const OFCondition requested = ASC_requestAssociation(network, params, &association);
    if (requested.bad()) {
        T_ASC_RejectParameters rejection;
        // The reject parameters are read from params, so this has to happen before the cleanup
        // below. Just the low byte of the reason is printed: 0x0107 would show as 7.
        if (requested == DUL_ASSOCIATIONREJECTED && ASC_getRejectParameters(params, &rejection).good())
            Say("report association rejected reason " + std::to_string(rejection.reason & 0xFF));
        else
            Say(std::string("report association failed ") + requested.text());
        // Once an association object exists it owns the parameters, and destroying it frees both.
        // The parameters are freed directly when no association was created; doing both would free
        // them twice.
        if (association)
            ASC_destroyAssociation(&association);
        else
            ASC_destroyAssociationParameters(&params);
        return;
    }
    // Gives 0 when the peer accepted the association but not the commitment class.
    const T_ASC_PresentationContextID context =
        ASC_findAcceptedPresentationContextID(association, UID_StorageCommitmentPushModelSOPClass);
    T_ASC_PresentationContext accepted;
    // Stays "default" when there is no accepted context. The line with the role is printed before
    // that case is handled, so a test can tell an accepted association without a usable context
    // from a rejected one.
    std::string role = "default";
    if (context != 0 && ASC_findAcceptedPresentationContext(association->params, context, &accepted).good())
        role = accepted.acceptedRole == ASC_SC_ROLE_SCP ? "scp" : accepted.acceptedRole == ASC_SC_ROLE_SCU ? "scu" : "default";
    Say("report association accepted role " + role);
    // Without a context, or after a failed report, the association is aborted rather than
    // released. The caller gets no result, so the printed lines are the sole trace of how the
    // report went.
    if (context == 0 || !SendReport(association, context, eventType, event, "report ")) {
        ASC_abortAssociation(association);
        ASC_destroyAssociation(&association);
        return;
    }
    const OFCondition released = ASC_releaseAssociation(association);
    Say(std::string("report released ") + (released.good() ? "ok" : released.text()));
    ASC_destroyAssociation(&association);
}

// Receives one C-STORE's data set, writes it into the store folder in the
// transfer syntax it came in, and answers success (0x0110 when it cannot be
// written).
bool StoreInstance(T_ASC_Association* association, T_ASC_PresentationContextID context, const T_DIMSE_C_StoreRQ& request,
                   const Options& options)
{
    DcmDataset* dataset = nullptr;
    // DCMTK allocates the data set, and it belongs to this function afterwards. The context ID is
    // passed by address and comes back as the one the data arrived on, which the syntax lookup and
    // the answer below then use.
    if (DIMSE_receiveDataSetInMemory(association, DIMSE_BLOCKING, 0, &context, &dataset, nullptr, nullptr).bad() ||
        !dataset) {
        Say("no store data set");
        return false;
    }
    T_ASC_PresentationContext accepted;
    // Used when the accepted context cannot be looked up.
    E_TransferSyntax syntax = EXS_LittleEndianExplicit;
    if (ASC_findAcceptedPresentationContext(association->params, context, &accepted).good())
        syntax = DcmXfer(accepted.acceptedTransferSyntax).getXfer();
    const std::string path = options.storeFolder + "/" + request.AffectedSOPInstanceUID + ".dcm";
    // This constructor copies the data set, so the original is still ours and is deleted right
    // after.
    DcmFileFormat file(dataset);
    delete dataset;
    const bool written = file.saveFile(path.c_str(), syntax).good();
    Say(std::string("C-STORE-RQ ") + request.AffectedSOPInstanceUID + (written ? " stored" : " not written"));
    T_DIMSE_Message answer;
    std::memset(&answer, 0, sizeof answer);
    answer.CommandField = DIMSE_C_STORE_RSP;
    T_DIMSE_C_StoreRSP& response = answer.msg.CStoreRSP;
    response.MessageIDBeingRespondedTo = request.MessageID;
    OFStandard::strlcpy(response.AffectedSOPClassUID, request.AffectedSOPClassUID, sizeof response.AffectedSOPClassUID);
    OFStandard::strlcpy(response.AffectedSOPInstanceUID, request.AffectedSOPInstanceUID,
                        sizeof response.AffectedSOPInstanceUID);
    // A failed write is reported to the sender in the status and does not end the conversation.
    // The function returns false just when the data set cannot be received or the answer cannot be
    // sent.
    response.DimseStatus = written ? STATUS_Success : 0x0110;
    response.DataSetType = DIMSE_DATASET_NULL;
    // The flags mark the optional UID fields as present. Without them the UIDs copied above would
    // be left out of the encoded response.
    response.opts = O_STORE_AFFECTEDSOPCLASSUID | O_STORE_AFFECTEDSOPINSTANCEUID;
    return DIMSE_sendMessageUsingMemoryData(association, context, &answer, nullptr, nullptr, nullptr, nullptr).good();
}

// Handles one command at a time until the requestor releases, something fails, or this side
// releases first. Freeing the association is left to main on each of these ways out, so no return
// here may destroy it.
Ended Converse(T_ASC_Network* network, T_ASC_Association* association, const Options& options)
{
    for (;;) {
        T_ASC_PresentationContextID context = 0;
        T_DIMSE_Message message;
        OFCondition got = DIMSE_receiveCommand(association, DIMSE_BLOCKING, 0, &context, &message, nullptr);
        // The release request arrives as a condition that also counts as bad, so it must be tested
        // before the general error check or a normal end would be reported as a failure.
        if (got == DUL_PEERREQUESTEDRELEASE) {
            Say("release");
            ASC_acknowledgeRelease(association);
            return Ended::Released;
        }
        if (got.bad()) {
            Say(std::string("ended ") + got.text());
            return Ended::Failed;
        }
        // Without a store folder a C-STORE falls through to the next check and ends the
        // conversation, printed as "unexpected command 1".
        if (message.CommandField == DIMSE_C_STORE_RQ && !options.storeFolder.empty()) {
            if (!StoreInstance(association, context, message.msg.CStoreRQ, options))
                return Ended::Failed;
            continue;
        }
        if (message.CommandField != DIMSE_N_ACTION_RQ) {
            Say("unexpected command " + std::to_string(message.CommandField));
            return Ended::Failed;
        }
        // This refers into message, which therefore stays untouched until the end of the round.
        // The response is built in a variable of its own.
        const T_DIMSE_N_ActionRQ& action = message.msg.NActionRQ;
        DcmDataset* information = nullptr;
        // A request may announce that it has no data set. Then information stays null, the
        // transaction is printed as empty, and no report follows the answer.
        if (action.DataSetType != DIMSE_DATASET_NULL &&
            DIMSE_receiveDataSetInMemory(association, DIMSE_BLOCKING, 0, &context, &information, nullptr, nullptr)
                .bad()) {
            Say("no action information");
            return Ended::Failed;
        }
        Say("N-ACTION-RQ id " + std::to_string(action.MessageID) + " class " + action.RequestedSOPClassUID +
            " instance " + action.RequestedSOPInstanceUID + " type " + std::to_string(action.ActionTypeID) +
            " transaction " + (information ? Text(*information, DCM_TransactionUID) : std::string()));

        T_DIMSE_Message answer;
        std::memset(&answer, 0, sizeof answer);
        answer.CommandField = DIMSE_N_ACTION_RSP;
        T_DIMSE_N_ActionRSP& response = answer.msg.NActionRSP;
        response.MessageIDBeingRespondedTo = action.MessageID;
        OFStandard::strlcpy(response.AffectedSOPClassUID, action.RequestedSOPClassUID, sizeof response.AffectedSOPClassUID);
        OFStandard::strlcpy(response.AffectedSOPInstanceUID, action.RequestedSOPInstanceUID,
                            sizeof response.AffectedSOPInstanceUID);
        response.DimseStatus = static_cast<DIC_US>(options.actionStatus);
        response.ActionTypeID = action.ActionTypeID;
        response.DataSetType = DIMSE_DATASET_NULL;
        response.opts = O_NACTION_AFFECTEDSOPCLASSUID | O_NACTION_AFFECTEDSOPINSTANCEUID | O_NACTION_ACTIONTYPEID;
        // The response goes out before the report is built or sent, so the requestor sees its
        // N-ACTION answered before the event arrives.
        if (DIMSE_sendMessageUsingMemoryData(association, context, &answer, nullptr, nullptr, nullptr, nullptr).bad()) {
            delete information;
            Say("N-ACTION-RSP not sent");
            return Ended::Failed;
        }
        Say("N-ACTION-RSP status " + std::to_string(options.actionStatus));
        // The loop goes on instead of returning, because the requestor may still send further
        // actions or its release on this association.
        if (!options.report || options.actionStatus != 0 || !information) {
            delete information;
            continue;
        }

        DcmDataset event;
        // The event holds its own copies of the UIDs, which is why the request's data set can be
        // deleted before the report is sent.
        const Uint16 eventType = BuildResult(*information, options, event);
        delete information;
        if (options.reportPort == 0) {
            if (!SendReport(association, context, eventType, event, ""))
                return Ended::Failed;
            continue;
        }
        if (options.releaseFirst) {
            // The association is released here but destroyed in main, after the report has taken
            // the titles from it. The report is tried even when the release fails, but then the
            // conversation counts as failed.
            const OFCondition released = ASC_releaseAssociation(association);
            Say(std::string("released first ") + (released.good() ? "ok" : released.text()));
            ReportOnNewAssociation(network, association, options, eventType, event);
            return released.good() ? Ended::ReleasedFirst : Ended::Failed;
        }
        // Whatever became of the report, the loop returns to the first association, which is still
        // open, and waits for its next command or release.
        ReportOnNewAssociation(network, association, options, eventType, event);
    }
}

}  // namespace

// The next association for the conversation; null after ten that failed.
T_ASC_Association* NextAssociation(T_ASC_Network* network, const Options& options)
{
    // A caller that only looks whether the port is open connects and goes:
    // the next connection is the conversation.
    std::vector<const char*> abstracts{UID_StorageCommitmentPushModelSOPClass};
    if (!options.storeFolder.empty())
        abstracts.insert(abstracts.end(), dcmAllStorageSOPClassUIDs, dcmAllStorageSOPClassUIDs + numberOfDcmAllStorageSOPClassUIDs);
    // The order is the preference: explicit little endian is chosen when a context offers both.
    // Stored instances therefore arrive in one of these two uncompressed syntaxes.
    const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax};
    for (int attempt = 0; attempt <= 10; ++attempt) {
        T_ASC_Association* association = nullptr;
        // The order matters: the request is received, the contexts are settled in its parameters,
        // and the acknowledgement sends what was settled. A failure in one step skips the rest.
        // The loop makes eleven tries, 0 to 10.
        if (ASC_receiveAssociation(network, &association, ASC_DEFAULTMAXPDU).good() &&
            ASC_acceptContextsWithPreferredTransferSyntaxes(association->params, abstracts.data(),
                                                            static_cast<int>(abstracts.size()), syntaxes, 2)
                .good() &&
            ASC_acknowledgeAssociation(association).good())
            return association;
        // Clears away the failed attempt before the next round starts with a fresh pointer.
        ASC_dropAssociation(association);
        ASC_destroyAssociation(&association);
    }
    return nullptr;
}

// Exits with 0 after a conversation the requestor released, 1 when listening, waiting or the
// conversation failed, and 2 when there is no usable port.
int main(int argc, char** argv)
{
    Options options;
    // Options and port may come in any order. Whatever matches no option is read as the port,
    // including an option whose value is missing: a trailing "--fail" gives atoi 0, which leads to
    // the usage text even when a port came before it.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-report")
            options.report = false;
        else if (a == "--action-status" && i + 1 < argc)
            options.actionStatus = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 16));
        else if (a == "--fail" && i + 1 < argc)
            options.failing = argv[++i];
        else if (a == "--report-to" && i + 1 < argc)
            options.reportPort = std::atoi(argv[++i]);
        else if (a == "--report-calling" && i + 1 < argc)
            options.reportCalling = argv[++i];
        else if (a == "--report-transaction" && i + 1 < argc)
            options.reportTransaction = argv[++i];
        else if (a == "--roles")
            options.roles = true;
        else if (a == "--release-first")
            options.releaseFirst = true;
        else if (a == "--store" && i + 1 < argc)
            options.storeFolder = argv[++i];
        else
            options.port = std::atoi(argv[i]);
    }
    if (options.port <= 0) {
        std::fprintf(stderr, "usage: commitment_scp PORT [--no-report] [--action-status HEX] [--fail TEXT] "
                             "[--report-to PORT [--report-calling AE] [--report-transaction UID] [--roles] "
                             "[--release-first]]\n");
        return 2;
    }
    T_ASC_Network* network = nullptr;
    // Requesting must be allowed as well when reports go to another port, since
    // ReportOnNewAssociation opens its association on this same network object.
    if (ASC_initializeNetwork(options.reportPort ? NET_ACCEPTORREQUESTOR : NET_ACCEPTOR, options.port, 30, &network)
            .bad()) {
        Say("cannot listen");
        return 1;
    }
    Say("listening");
    // Doubles as the "take another association" state, so starting with it enters the loop.
    Ended ended = Ended::ReleasedFirst;
    while (ended == Ended::ReleasedFirst) {
        T_ASC_Association* association = NextAssociation(network, options);
        if (!association) {
            Say("no association");
            return 1;
        }
        Say("associated");
        ended = Converse(network, association, options);
        // After this side's own release the association is already finished and just needs
        // freeing. The other endings still have a connection to close first.
        if (ended != Ended::ReleasedFirst)
            ASC_dropSCPAssociation(association);
        ASC_destroyAssociation(&association);
        // A store folder serves every association that comes.
        if (!options.storeFolder.empty())
            ended = Ended::ReleasedFirst;
    }
    ASC_dropNetwork(&network);
    // Reached without a store folder, since with one the loop above sets its own condition again
    // after each round. Here ended is either Released or Failed.
    return ended == Ended::Released ? 0 : 1;
}
