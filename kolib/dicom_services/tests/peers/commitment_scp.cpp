// A storage commitment provider for the tests, on DCMTK's network library:
// it accepts the push model on one association, answers each N-ACTION and,
// on the same association, reports the result with an N-EVENT-REPORT, event
// type 1 when every instance is committed, 2 with a Failed SOP Sequence when
// an instance UID holds the failing text. Every message it sees or sends is
// printed as one line, so a test can check the order of the conversation.
//
//   commitment_scp PORT [--no-report] [--action-status HEX] [--fail TEXT]
#include "dcmtk/config/osconfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcsequen.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmnet/assoc.h"
#include "dcmtk/dcmnet/dimse.h"

namespace {

struct Options {
    int port = 0;
    bool report = true;
    unsigned actionStatus = 0;
    std::string failing;
};

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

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
    event.putAndInsertString(DCM_TransactionUID, Text(request, DCM_TransactionUID).c_str());
    bool failed = false;
    for (unsigned long i = 0;; ++i) {
        DcmItem* item = nullptr;
        if (request.findAndGetSequenceItem(DCM_ReferencedSOPSequence, item, static_cast<int>(i)).bad() || !item)
            break;
        const std::string sopClass = Text(*item, DCM_ReferencedSOPClassUID);
        const std::string instance = Text(*item, DCM_ReferencedSOPInstanceUID);
        const bool fails = !options.failing.empty() && instance.find(options.failing) != std::string::npos;
        DcmItem* entry = nullptr;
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

bool Converse(T_ASC_Association* association, const Options& options)
{
    for (;;) {
        T_ASC_PresentationContextID context = 0;
        T_DIMSE_Message message;
        OFCondition got = DIMSE_receiveCommand(association, DIMSE_BLOCKING, 0, &context, &message, nullptr);
        if (got == DUL_PEERREQUESTEDRELEASE) {
            Say("release");
            ASC_acknowledgeRelease(association);
            return true;
        }
        if (got.bad()) {
            Say(std::string("ended ") + got.text());
            return false;
        }
        if (message.CommandField != DIMSE_N_ACTION_RQ) {
            Say("unexpected command " + std::to_string(message.CommandField));
            return false;
        }
        const T_DIMSE_N_ActionRQ& action = message.msg.NActionRQ;
        DcmDataset* information = nullptr;
        if (action.DataSetType != DIMSE_DATASET_NULL &&
            DIMSE_receiveDataSetInMemory(association, DIMSE_BLOCKING, 0, &context, &information, nullptr, nullptr)
                .bad()) {
            Say("no action information");
            return false;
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
        if (DIMSE_sendMessageUsingMemoryData(association, context, &answer, nullptr, nullptr, nullptr, nullptr).bad()) {
            delete information;
            Say("N-ACTION-RSP not sent");
            return false;
        }
        Say("N-ACTION-RSP status " + std::to_string(options.actionStatus));
        if (!options.report || options.actionStatus != 0 || !information) {
            delete information;
            continue;
        }

        DcmDataset event;
        const Uint16 eventType = BuildResult(*information, options, event);
        delete information;
        T_DIMSE_Message report;
        std::memset(&report, 0, sizeof report);
        report.CommandField = DIMSE_N_EVENT_REPORT_RQ;
        T_DIMSE_N_EventReportRQ& request = report.msg.NEventReportRQ;
        request.MessageID = association->nextMsgID++;
        OFStandard::strlcpy(request.AffectedSOPClassUID, UID_StorageCommitmentPushModelSOPClass,
                            sizeof request.AffectedSOPClassUID);
        OFStandard::strlcpy(request.AffectedSOPInstanceUID, UID_StorageCommitmentPushModelSOPInstance,
                            sizeof request.AffectedSOPInstanceUID);
        request.EventTypeID = eventType;
        request.DataSetType = DIMSE_DATASET_PRESENT;
        if (DIMSE_sendMessageUsingMemoryData(association, context, &report, nullptr, &event, nullptr, nullptr).bad()) {
            Say("N-EVENT-REPORT-RQ not sent");
            return false;
        }
        Say("N-EVENT-REPORT-RQ id " + std::to_string(request.MessageID) + " type " + std::to_string(eventType));
        T_DIMSE_Message reply;
        if (DIMSE_receiveCommand(association, DIMSE_BLOCKING, 0, &context, &reply, nullptr).bad() ||
            reply.CommandField != DIMSE_N_EVENT_REPORT_RSP) {
            Say("no N-EVENT-REPORT-RSP");
            return false;
        }
        Say("N-EVENT-REPORT-RSP to " + std::to_string(reply.msg.NEventReportRSP.MessageIDBeingRespondedTo) + " status " +
            std::to_string(reply.msg.NEventReportRSP.DimseStatus));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-report")
            options.report = false;
        else if (a == "--action-status" && i + 1 < argc)
            options.actionStatus = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 16));
        else if (a == "--fail" && i + 1 < argc)
            options.failing = argv[++i];
        else
            options.port = std::atoi(argv[i]);
    }
    if (options.port <= 0) {
        std::fprintf(stderr, "usage: commitment_scp PORT [--no-report] [--action-status HEX] [--fail TEXT]\n");
        return 2;
    }
    T_ASC_Network* network = nullptr;
    if (ASC_initializeNetwork(NET_ACCEPTOR, options.port, 30, &network).bad()) {
        Say("cannot listen");
        return 1;
    }
    Say("listening");
    // A caller that only looks whether the port is open connects and goes:
    // the next connection is the conversation.
    T_ASC_Association* association = nullptr;
    const char* abstracts[] = {UID_StorageCommitmentPushModelSOPClass};
    const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax};
    for (int attempt = 0;; ++attempt) {
        if (ASC_receiveAssociation(network, &association, ASC_DEFAULTMAXPDU).good() &&
            ASC_acceptContextsWithPreferredTransferSyntaxes(association->params, abstracts, 1, syntaxes, 2).good() &&
            ASC_acknowledgeAssociation(association).good())
            break;
        ASC_dropAssociation(association);
        ASC_destroyAssociation(&association);
        if (attempt == 10) {
            Say("no association");
            return 1;
        }
    }
    Say("associated");
    const bool released = Converse(association, options);
    ASC_dropSCPAssociation(association);
    ASC_destroyAssociation(&association);
    ASC_dropNetwork(&network);
    return released ? 0 : 1;
}
