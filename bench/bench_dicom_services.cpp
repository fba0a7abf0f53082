// A C-STORE message encoded and decoded, ours (P-DATA fragments at a
// 16384-byte maximum, then the data parser and the message assembler over
// them) against DCMTK's DcmDataset write and read over memory buffers (the
// dataset coding its upper layer runs under its own fragmenting). Equal work:
// the same elements, explicit VR little endian for the data set, every byte
// decoded back into a dataset. Prints each side's MB/s, the ratio (ours /
// DCMTK time; below 1 means ours is faster) and peak memory.
//   bench_dicom_services [small messages (default 2000)] [large pixel bytes (default 64 MiB)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dctk.h>

#include "bench_peak_memory.h"
#include "dimse_message.h"
#include "kodicom/vr.h"

namespace {

using DatasetPtr = Ko::Handle<Vu::Dicom::Dataset>;
// Used twice in each message: as the class the command names and as the SOP class inside the data
// set. Run also gives it to the presentation context as its abstract syntax, so all three agree.
constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";

// Wall time of one call in seconds. The steady clock does not jump when the system time is
// adjusted, so a long run cannot come out negative or shortened.
double Seconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Text(Vu::Dicom::Dataset& d, std::uint32_t tag, std::uint16_t vr, const std::string& text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(text);
    d.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

// The number goes in through a one-element span, because the value takes numbers as spans and has
// no text form here.
void Us(Vu::Dicom::Dataset& d, std::uint32_t tag, std::uint16_t number)
{
    Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
    element->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
    d.Put(std::move(element));
}

// Builds one dataset that holds both the command elements (group 0000) and the data set elements
// (group 0008 up). encode_message takes this single dataset, whereas DcmtkMessage needs two. The
// elements and values here must stay the same as those there, or the two sides no longer do equal
// work.
DatasetPtr OurMessage(const std::vector<std::uint8_t>& pixels)
{
    DatasetPtr m = Vu::Dicom::Dataset::Create();
    Text(*m.Get(), 0x00000002, ko::dicom::vr::UI, kSecondaryCapture);
    Us(*m.Get(), 0x00000100, 1);
    Us(*m.Get(), 0x00000110, 1);
    Us(*m.Get(), 0x00000700, 0);
    Us(*m.Get(), 0x00000800, 0);
    Text(*m.Get(), 0x00001000, ko::dicom::vr::UI, "1.2.3.4.5.6.7");
    Text(*m.Get(), 0x00080016, ko::dicom::vr::UI, kSecondaryCapture);
    Text(*m.Get(), 0x00080018, ko::dicom::vr::UI, "1.2.3.4.5.6.7");
    Text(*m.Get(), 0x00080060, ko::dicom::vr::CS, "OT");
    Text(*m.Get(), 0x00100010, ko::dicom::vr::PN, "Bench^Mark");
    Text(*m.Get(), 0x00100020, ko::dicom::vr::LO, "ID0001");
    Us(*m.Get(), 0x00280010, 256);
    Us(*m.Get(), 0x00280011, static_cast<std::uint16_t>(pixels.size() / 512));
    Us(*m.Get(), 0x00280100, 16);
    Ko::Handle<Vu::Dicom::Element> pixel = Vu::Dicom::Element::Create(0x7FE00010, ko::dicom::vr::OW);
    pixel->Value().append_fragment(ko::dicom::fragment(pixels));
    m->Put(std::move(pixel));
    return m;
}

// The same message as OurMessage, split in two because DCMTK codes the command and the data set in
// separate calls with different transfer syntaxes.
void DcmtkMessage(DcmDataset& command, DcmDataset& data, const std::vector<std::uint8_t>& pixels)
{
    command.putAndInsertString(DCM_AffectedSOPClassUID, kSecondaryCapture);
    command.putAndInsertUint16(DCM_CommandField, 1);
    command.putAndInsertUint16(DCM_MessageID, 1);
    command.putAndInsertUint16(DCM_Priority, 0);
    command.putAndInsertUint16(DCM_CommandDataSetType, 0);
    command.putAndInsertString(DCM_AffectedSOPInstanceUID, "1.2.3.4.5.6.7");
    data.putAndInsertString(DCM_SOPClassUID, kSecondaryCapture);
    data.putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5.6.7");
    data.putAndInsertString(DCM_Modality, "OT");
    data.putAndInsertString(DCM_PatientName, "Bench^Mark");
    data.putAndInsertString(DCM_PatientID, "ID0001");
    data.putAndInsertUint16(DCM_Rows, 256);
    data.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(pixels.size() / 512));
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    // The count is in 16-bit words, not bytes: 2048 pixel bytes are passed as 1024 words.
    data.putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<const Uint16*>(pixels.data()),
                                 static_cast<unsigned long>(pixels.size() / 2));
}

// Writes the dataset to memory, reads it back from the same buffer into a fresh dataset, and
// returns the encoded byte count. A failed write or read aborts the program, so a broken round
// trip never yields a time.
std::size_t DcmtkRoundTrip(DcmDataset& dataset, E_TransferSyntax syntax)
{
    // The buffer is sized for the whole encoding before writing, because there is one write call
    // and no loop to drain a full stream: a buffer that filled up would end in the abort below.
    const Uint32 length = dataset.calcElementLength(syntax, EET_UndefinedLength);
    std::vector<Uint8> bytes(length + 16);
    DcmOutputBufferStream out(bytes.data(), bytes.size());
    // DCMTK keeps the progress of a write inside the dataset. Run codes the same two datasets many
    // times, so each pass has to reset that state here and close it with transferEnd.
    dataset.transferInit();
    if (dataset.write(out, syntax, EET_UndefinedLength, nullptr).bad())
        std::abort();
    dataset.transferEnd();
    void* written = nullptr;
    offile_off_t count = 0;
    // Only the count is used afterwards; the bytes already lie at the start of the buffer that the
    // stream wrote into.
    out.flushBuffer(written, count);
    DcmInputBufferStream in;
    in.setBuffer(bytes.data(), count);
    // Marks the buffer as the whole input. Without it the reader would take the end of the buffer
    // as a pause and ask for more data instead of finishing the dataset.
    in.setEos();
    DcmDataset back;
    back.transferInit();
    if (back.read(in, syntax).bad())
        std::abort();
    back.transferEnd();
    return static_cast<std::size_t>(count);
}

// Times are in seconds for all messages together. The byte total is counted on our side only and
// serves both rates, so the two MB/s figures differ by time alone.
struct Result {
    double ours;
    double peer;
    std::size_t bytes;
};

// Runs the same number of messages through both libraries. Pixels, association parameters and both
// source messages are built outside the timed bodies, so only encoding and decoding count.
Result Run(int messages, std::size_t pixelBytes)
{
    std::vector<std::uint8_t> pixels(pixelBytes);
    // A repeating byte pattern: index 9 gives 279, which is stored as 23.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31);
    Vu::Dicom::AssociationDataPtr parameters = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(2));
    parameters->maximumLength = 16384;
    auto& context = parameters->ResetContext(1);
    context.abstractSyntax = kSecondaryCapture;
    context.transferSyntaxes.push_back(&ko::dicom::explicit_vr_little_endian());
    DatasetPtr message = OurMessage(pixels);
    Result result{0, 0, 0};
    result.ours = Seconds([&] {
        for (int i = 0; i < messages; ++i) {
            ko::chunk_buffer buffer;
            ko::dicom::encode_message(buffer, *parameters.Get(), *message.Get());
            ko::dicom::message_assembler assembler(*parameters.Get());
            ko::dicom::pdata_parser parser;
            // Parser and assembler are made once per message and live across its chunks, so their
            // state carries over from one chunk to the next. The loop ends as soon as the message
            // is complete.
            for (std::size_t c = 0; c < buffer.content_chunk_count() && !assembler.complete(); ++c) {
                const auto& chunk = buffer.chunks()[c];
                ko::dicom::assemble(parser, assembler, chunk.data, chunk.data + chunk.size);
            }
            // Running out of chunks before the message is whole is a failure, not a fast result.
            if (!assembler.complete())
                std::abort();
            result.bytes += buffer.content_length();
        }
    });
    DcmDataset command;
    DcmDataset data;
    DcmtkMessage(command, data, pixels);
    result.peer = Seconds([&] {
        for (int i = 0; i < messages; ++i) {
            // DICOM always codes the command set in implicit VR little endian, whatever syntax was
            // negotiated for the data set, hence the two syntaxes.
            DcmtkRoundTrip(command, EXS_LittleEndianImplicit);
            DcmtkRoundTrip(data, EXS_LittleEndianExplicit);
        }
    });
    return result;
}

// Megabytes are 1,000,000 bytes. With 100 MB, 0.5 s for ours and 1 s for DCMTK, it prints 200.0,
// 100.0 and ratio 0.50.
void Print(const char* name, const Result& r)
{
    const double mb = static_cast<double>(r.bytes) / 1e6;
    std::printf("%-28s ours %8.1f MB/s  DCMTK %8.1f MB/s  ratio %.2f\n", name, mb / r.ours, mb / r.peer, r.ours / r.peer);
}

}  // namespace

int main(int argc, char** argv)
{
    const int small = argc > 1 ? std::atoi(argv[1]) : 2000;
    // Given in bytes, not MiB; the default is 67,108,864.
    const std::size_t large = argc > 2 ? static_cast<std::size_t>(std::atoll(argv[2])) : std::size_t{64} << 20;
    Print("small C-STORE (2 KiB pixels)", Run(small, 2048));
    // One message is enough here, since its size gives the clock plenty to measure.
    Print("large C-STORE", Run(1, large));
    PrintPeakMemory();
    return 0;
}
