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
