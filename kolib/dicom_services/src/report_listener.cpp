/*
 * Receives storage commitment reports on associations opened by the provider and passes the
 * awaited one to another thread. Screen decides on admission, Converse answers requests until
 * release or breakage, and ReportMailbox sits between that conversation and the waiting job. The
 * job calls Expect before a report can count, polls the wake handle and calls Take. m_lock guards
 * the awaited transaction and the report, and the eventfd is written and drained under the same
 * lock, so that it stays in step with the stored report.
 */
#include "report_listener.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <system_error>

#include "kocore/error.h"
#include "presentation_context.h"
#include "service_exchange.h"

namespace Vu::Dicom::Services {

namespace {

constexpr std::uint32_t kReportStatus = 0x00000900;
constexpr std::uint32_t kReportAffectedSopClass = 0x00000002;
constexpr std::uint32_t kTransactionUid = 0x00081195;
constexpr std::uint16_t kReportEventReportRequest = 0x0100;
constexpr std::uint16_t kProcessingFailure = 0x0110;
constexpr std::uint16_t kNoSuchSopClass = 0x0118;
constexpr std::uint16_t kReportUnrecognizedOperation = 0x0211;

}  // namespace

std::string TransactionOf(const Vu::Dicom::Dataset& message)
{
    std::string text(MessageText(message, kTransactionUid));
    // DICOM pads a UID to even length with a NUL; without stripping, "1.2.3" plus its NUL would
    // not equal the "1.2.3" the job waits for.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

// ---- the mailbox ----

ReportMailbox::ReportMailbox() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

ReportMailbox::~ReportMailbox()
{
    ::close(m_wake);
}

void ReportMailbox::Expect(std::string transaction)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_expected = std::move(transaction);
    m_report = nullptr;
    // Clears the wake of a dropped report. The descriptor is non-blocking, so this read returns at
    // once when there was none instead of hanging with the lock held.
    eventfd_t drained = 0;
    ::eventfd_read(m_wake, &drained);
}

void ReportMailbox::StopExpecting()
{
    // A report already taken stays in the mailbox and can still be fetched with Take.
    std::lock_guard<std::mutex> guard(m_lock);
    m_expected.clear();
}

bool ReportMailbox::Offer(const MessagePtr& report)
{
    const std::string transaction = TransactionOf(*report.Get());
    std::lock_guard<std::mutex> guard(m_lock);
    // The empty check matters: a report without a transaction UID gives an empty text, which would
    // equal an empty m_expected.
    if (m_expected.empty() || transaction != m_expected || m_report.Get())
        return false;
    m_report = report;
    ::eventfd_write(m_wake, 1);
    return true;
}

MessagePtr ReportMailbox::Take()
{
    std::lock_guard<std::mutex> guard(m_lock);
    MessagePtr taken = std::move(m_report);
    m_report = nullptr;
    if (taken.Get()) {
        // A repeat of the same report is refused from here on, until the next Expect.
        m_expected.clear();
        eventfd_t drained = 0;
        ::eventfd_read(m_wake, &drained);
    }
    return taken;
}

// ---- the listener ----

ReportListener::ReportListener(Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider,
                               Ko::Handle<Ko::Dicom::IAssociation> own, ReportMailbox& mailbox, Spawn spawn)
    : ProviderListener(std::move(provider), std::move(own), std::move(spawn)), m_mailbox(mailbox)
{
}

std::uint8_t ReportListener::Screen(Ko::Dicom::IAssociation& incoming)
{
    // The provider calls us by the title we called it with, from its own.
    if (CalledAeTitleOf(&incoming) != CallingAeTitleOf(Own()))
        return RejectCalledNotRecognized;
    if (CallingAeTitleOf(&incoming) != CalledAeTitleOf(Own()))
        return RejectCallingNotRecognized;
    const Ko::Handle<Ko::Dicom::IAssociationData> response = Response(incoming);
    if (!response.Get() ||
        NarrowIncomingContexts(*response.Get(), [](const std::string& abstract) { return abstract == CommitmentClass; }) == 0)
        return RejectNoReason;
    // The provider reports as the push model's provider: that role it may
    // have, the user's role (asking us for commitment) it may not.
    for (UINT i = 0; i < response->GetPresentationContextCount(); ++i) {
        Ko::Dicom::IPresentationContext* face = nullptr;
        if (FAILED(response->GetPresentationContext(i, &face)) || !face)
            continue;
        Ko::Handle<Ko::Dicom::IPresentationContext> held(face);
        // held has its own reference, so the one that came with the pointer is given back.
        face->Release();
        auto* context = static_cast<Vu::Dicom::PresentationContext*>(face);
        // Contexts that were refused or came without role selection keep what they have.
        if (context->result == 0 && context->roleMark && context->scpRole)
            context->SetRoles(0, 1);
    }
    return 0;
}

void ReportListener::Converse(Ko::Dicom::IAssociation& incoming)
{
    for (;;) {
        MessagePtr message;
        const Received received = ReceiveNext(incoming, message);
        if (received == Received::Released)
            return;  // answered; the job waits on regardless
        if (received == Received::Broken) {
            incoming.Abort();
            return;
        }
        const std::uint16_t command = GetCommandField(*message.Get());
        // The top bit marks a response: 0x8100 answers 0x0100.
        if (command & 0x8000)
            continue;  // a response answers nothing we asked
        std::uint16_t status = kReportUnrecognizedOperation;
        if (command == kReportEventReportRequest) {
            // Closing is tested before Offer, so a listener that shuts down leaves the mailbox
            // alone and answers 0x0110. On success the report is in the mailbox before the
            // provider hears 0x0000.
            if (MessageText(*message.Get(), kReportAffectedSopClass) != CommitmentClass)
                status = kNoSuchSopClass;
            else
                status = !Closing() && m_mailbox.Offer(message) ? 0x0000 : kProcessingFailure;
        }
        const HRESULT sent = Vu::Guarded([&] {
            MessagePtr response = BuildResponseFor(*message.Get());
            PutMessageUs(*response.Get(), kReportStatus, status);
            return SendMessage(incoming, *response.Get());
        });
        if (FAILED(sent)) {
            incoming.Abort();
            return;
        }
    }
}

}  // namespace Vu::Dicom::Services
