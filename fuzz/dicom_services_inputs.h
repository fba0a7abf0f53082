// What the upper-layer fuzz targets do with one input, shared with the test
// that replays their corpora under the ordinary compiler. The first byte
// picks the size of the pieces the rest arrives in (1 to 256 bytes), so that
// every field is also seen split across receives. Every outcome but a
// parsed PDU or a clear DICOM error (or the abort a peer may send) is a
// fault: the caller aborts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "a_abort.h"
#include "association_data.h"
#include "kocore/dicom_error_category.h"
#include "pdu.h"

namespace dicom_fuzz {

inline std::size_t Piece(const std::uint8_t*& data, std::size_t& size)
{
    const std::size_t piece = std::size_t{data[0]} + 1;
    ++data;
    --size;
    return piece;
}

template <class Body>
inline void Expecting(Body&& body)
{
    try {
        body();
    } catch (const std::system_error& e) {
        if (&e.code().category() != &ko::dicom::dicom_category())
            std::abort();
    } catch (const ko::dicom::a_abort&) {
    }
}

// The association parser over every PDU of the input; what it fills is
// written out again.
inline void FeedAssociate(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    const std::size_t piece = Piece(data, size);
    Expecting([&] {
        Vu::Dicom::AssociationDataPtr parameters = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(1));
        ko::dicom::associate_parser parser;
        for (std::size_t at = 0; at < size;) {
            const std::size_t end = std::min(size, at + piece);
            const std::size_t used = parser.parse(data + at, data + end, *parameters.Get());
            if (used > end - at)
                std::abort();
            at += used;
            if (const std::uint8_t type = parser.take_completed()) {
                ko::chunk_buffer out;
                if (type == 3) {
                    ko::dicom::encode_associate_reject(out, *parameters.Get());
                } else {
                    ko::dicom::encode_associate(out, *parameters.Get());
                }
            } else if (used == 0 && at < size) {
                std::abort();  // stuck without completing
            }
        }
    });
}

inline void FeedRelease(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    const std::size_t piece = Piece(data, size);
    Expecting([&] {
        ko::dicom::release_parser parser;
        for (std::size_t at = 0; at < size && !parser.result();) {
            const std::size_t used = parser.parse(data + at, data + std::min(size, at + piece));
            if (used == 0 && !parser.result())
                std::abort();
            at += used;
        }
    });
}

}  // namespace dicom_fuzz

#include <stdexcept>
#include <string_view>

#include "dimse_message.h"

namespace dicom_fuzz {

// Established-association traffic through the data parser into the message
// assembler and the streaming reader, over contexts accepted with each kind
// of syntax (IDs 1 to 7: implicit, explicit, big endian, deflated; 9 rejected).
inline void FeedData(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    const std::size_t piece = Piece(data, size);
    Vu::Dicom::AssociationDataPtr parameters = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(2));
    const char* syntaxes[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2",
                              "1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2"};
    for (std::uint8_t i = 0; i < 5; ++i) {
        auto& context = parameters->ResetContext(static_cast<std::uint8_t>(2 * i + 1));
        context.abstractSyntax = "1.2.840.10008.1.1";
        context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(syntaxes[i]));
        context.result = i == 4 ? 3 : 0;
    }
    try {
        Expecting([&] {
            ko::dicom::pdata_parser parser;
            std::size_t at = 0;
            while (at < size) {
                ko::dicom::message_assembler assembler(*parameters.Get());
                parser.reset();
                while (at < size && !assembler.complete() && !parser.release_requested()) {
                    const std::size_t used =
                        ko::dicom::assemble(parser, assembler, data + at, data + std::min(size, at + piece));
                    if (used == 0)
                        std::abort();  // stuck without an event
                    at += used;
                }
                if (!assembler.complete() && !parser.release_requested())
                    break;
            }
        });
    } catch (const std::runtime_error& e) {
        // The reader's refusal of bytes that are no dataset, nesting included.
        if (std::string_view(e.what()) != "Invalid DICOM file.")
            std::abort();
    } catch (const std::out_of_range&) {
        // "Insufficient size" of a value that runs out.
    } catch (const ko::dicom::bad_value_access&) {
    }
}

}  // namespace dicom_fuzz
