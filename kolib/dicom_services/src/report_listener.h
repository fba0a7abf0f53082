// Where a storage commitment job hears the reports that its provider sends
// on an association of its own: the listener admits only that provider (our
// called AE title calling our own) and only the push model, with or without
// role selection, and hands the N-EVENT-REPORT of the transaction the job
// waits for to the job's mailbox. Reports of other transactions, other
// classes and other commands are answered with a failure and not taken.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "provider_listener.h"
#include "service_messages.h"

namespace Vu::Dicom::Services {

inline constexpr const char* CommitmentClass = "1.2.840.10008.1.20.1";

// The one report a job waits for, handed over from a listener's
// conversation to the run thread.
class ReportMailbox {
public:
    ReportMailbox();  // throws system_error when no wake handle can be made
    ~ReportMailbox();
    ReportMailbox(const ReportMailbox&) = delete;
    ReportMailbox& operator=(const ReportMailbox&) = delete;

    // From now on the report of this transaction is taken; an earlier one
    // that nobody took is dropped.
    void Expect(std::string transaction);
    // Nothing is taken any more.
    void StopExpecting();
    // Takes the report when it carries the awaited transaction and none
    // came before it; false otherwise.
    bool Offer(const MessagePtr& report);
    // The report taken, if any; the job stops expecting once it has it.
    MessagePtr Take();
    // A descriptor that polls readable while a taken report waits.
    int WakeHandle() const noexcept { return m_wake; }

private:
    std::mutex m_lock;
    std::string m_expected;
    MessagePtr m_report;
    int m_wake = -1;
};

class ReportListener final : public ProviderListener {
public:
    ReportListener(Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider,
                   Ko::Handle<Ko::Dicom::IAssociation> own, ReportMailbox& mailbox, Spawn spawn);

protected:
    std::uint8_t Screen(Ko::Dicom::IAssociation& incoming) override;
    void Converse(Ko::Dicom::IAssociation& incoming) override;

private:
    ReportMailbox& m_mailbox;
};

// The transaction's text of a report or a request, without padding.
std::string TransactionOf(const Vu::Dicom::Dataset& message);

}  // namespace Vu::Dicom::Services
