// Catalogue entries, records and index keys as bytes.
#include <cstring>

#include "jet_state.h"

namespace qm::platform::jet {
namespace {

void put32(std::string& out, uint32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

void put_text(std::string& out, const std::string& text)
{
    put32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

struct Reader {
    const char* p;
    const char* end;
    bool ok = true;
    uint32_t u32()
    {
        if (end - p < 4) {
            ok = false;
            return 0;
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    std::string text()
    {
        const uint32_t n = u32();
        if (!ok || static_cast<size_t>(end - p) < n) {
            ok = false;
            return {};
        }
        std::string s(p, n);
        p += n;
        return s;
    }
};

void put_big_endian(std::string& key, uint64_t v, size_t bytes)
{
    for (size_t i = bytes; i-- > 0;)
        key.push_back(static_cast<char>((v >> (i * 8)) & 0xFF));
}

}  // namespace

const ColumnMeta* TableMeta::column(JET_COLUMNID id) const noexcept
{
    for (const ColumnMeta& c : columns)
        if (c.id == id)
            return &c;
    return nullptr;
}

const ColumnMeta* TableMeta::column(const std::string& wanted) const noexcept
{
    for (const ColumnMeta& c : columns)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

const IndexMeta* TableMeta::index(const std::string& wanted) const noexcept
{
    for (const IndexMeta& i : indexes)
        if (i.name == wanted)
            return &i;
    return nullptr;
}

std::string TableMeta::serialize() const
{
    std::string out;
    put_text(out, name);
    put32(out, nextColumnId);
    put32(out, static_cast<uint32_t>(columns.size()));
    for (const ColumnMeta& c : columns) {
        put32(out, c.id);
        put32(out, c.coltyp);
        put32(out, c.cbMax);
        put32(out, c.grbit);
        put32(out, c.cp);
        put_text(out, c.name);
    }
    put32(out, static_cast<uint32_t>(indexes.size()));
    for (const IndexMeta& i : indexes) {
        put_text(out, i.name);
        put32(out, i.grbit);
        put32(out, static_cast<uint32_t>(i.segments.size()));
        for (const IndexSegment& s : i.segments) {
            put32(out, s.column);
            put32(out, s.descending ? 1 : 0);
        }
    }
    return out;
}

bool TableMeta::parse(const void* bytes, size_t size, TableMeta& out)
{
    Reader r{static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size};
    out = TableMeta{};
    out.name = r.text();
    out.nextColumnId = r.u32();
    const uint32_t columns = r.u32();
    for (uint32_t i = 0; r.ok && i < columns; ++i) {
        ColumnMeta c;
        c.id = r.u32();
        c.coltyp = r.u32();
        c.cbMax = r.u32();
        c.grbit = r.u32();
        c.cp = static_cast<uint16_t>(r.u32());
        c.name = r.text();
        out.columns.push_back(std::move(c));
    }
    const uint32_t indexes = r.u32();
    for (uint32_t i = 0; r.ok && i < indexes; ++i) {
        IndexMeta index;
        index.name = r.text();
        index.grbit = r.u32();
        const uint32_t segments = r.u32();
        for (uint32_t s = 0; r.ok && s < segments; ++s) {
            IndexSegment segment;
            segment.column = r.u32();
            segment.descending = r.u32() != 0;
            index.segments.push_back(segment);
        }
        out.indexes.push_back(std::move(index));
    }
    return r.ok;
}

std::string records_name(const std::string& table)
{
    return "records:" + table;
}

std::string index_name(const std::string& table, const std::string& index)
{
    return "index:" + table + ":" + index;
}

std::string catalogue_key(const std::string& table)
{
    return "table:" + table;
}

uint32_t fixed_size(JET_COLTYP coltyp) noexcept
{
    switch (coltyp) {
    case JET_coltypBit:
    case JET_coltypUnsignedByte: return 1;
    case JET_coltypShort:
    case JET_coltypUnsignedShort: return 2;
    case JET_coltypLong:
    case JET_coltypUnsignedLong:
    case JET_coltypIEEESingle: return 4;
    case JET_coltypCurrency:
    case JET_coltypIEEEDouble:
    case JET_coltypDateTime:
    case JET_coltypLongLong: return 8;
    case JET_coltypGUID: return 16;
    default: return 0;
    }
}

void append_key_segment(std::string& key, JET_COLTYP coltyp, const void* data, size_t size, bool isNull,
                        bool descending)
{
    const size_t start = key.size();
    if (isNull || size == 0) {
        key.push_back('\0');
    } else {
        key.push_back('\x7F');
        const auto* bytes = static_cast<const unsigned char*>(data);
        uint64_t v = 0;
        const size_t width = fixed_size(coltyp);
        if (width && width <= 8)
            std::memcpy(&v, bytes, std::min<size_t>(width, size));
        switch (coltyp) {
        case JET_coltypBit: key.push_back(bytes[0] ? 1 : 0); break;
        case JET_coltypUnsignedByte:
        case JET_coltypUnsignedShort:
        case JET_coltypUnsignedLong: put_big_endian(key, v, width); break;
        case JET_coltypShort:
        case JET_coltypLong:
        case JET_coltypCurrency:
        case JET_coltypLongLong: put_big_endian(key, v ^ (uint64_t{1} << (width * 8 - 1)), width); break;
        case JET_coltypIEEESingle:
        case JET_coltypIEEEDouble:
        case JET_coltypDateTime: {
            const uint64_t sign = uint64_t{1} << (width * 8 - 1);
            const uint64_t mask = width == 8 ? ~uint64_t{0} : (uint64_t{1} << (width * 8)) - 1;
            v = (v & sign) ? (~v & mask) : (v | sign);
            put_big_endian(key, v, width);
            break;
        }
        case JET_coltypGUID: key.append(reinterpret_cast<const char*>(bytes), std::min<size_t>(size, 16)); break;
        default:
            // Text and binary: NUL escaped, so that a shorter value orders first.
            for (size_t i = 0; i < size; ++i) {
                key.push_back(static_cast<char>(bytes[i]));
                if (bytes[i] == 0)
                    key.push_back('\x01');
            }
            key.push_back('\0');
            key.push_back('\0');
            break;
        }
    }
    if (descending)
        for (size_t i = start; i < key.size(); ++i)
            key[i] = static_cast<char>(~key[i]);
}

std::string index_key(const TableMeta& meta, const IndexMeta& index, const std::map<JET_COLUMNID, std::string>& row)
{
    std::string key;
    for (const IndexSegment& segment : index.segments) {
        const ColumnMeta* column = meta.column(segment.column);
        const auto value = row.find(segment.column);
        const bool isNull = value == row.end();
        append_key_segment(key, column ? column->coltyp : JET_coltypBinary, isNull ? nullptr : value->second.data(),
                           isNull ? 0 : value->second.size(), isNull, segment.descending);
    }
    return key;
}

std::string encode_bookmark(uint64_t bookmark)
{
    std::string out;
    put_big_endian(out, bookmark, 8);
    return out;
}

uint64_t decode_bookmark(const void* bytes) noexcept
{
    const auto* b = static_cast<const unsigned char*>(bytes);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

std::string encode_record(const std::map<JET_COLUMNID, std::string>& row)
{
    std::string out;
    for (const auto& [id, bytes] : row) {
        put32(out, id);
        put_text(out, bytes);
    }
    return out;
}

bool decode_record(const void* bytes, size_t size, std::map<JET_COLUMNID, std::string>& row)
{
    row.clear();
    Reader r{static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size};
    while (r.ok && r.p < r.end) {
        const JET_COLUMNID id = r.u32();
        std::string value = r.text();
        if (r.ok)
            row.emplace(id, std::move(value));
    }
    return r.ok;
}

}  // namespace qm::platform::jet
