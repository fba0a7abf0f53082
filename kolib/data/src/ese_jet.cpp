/*
 * Wraps the storage engine's C interface in owners that begin or open something in the constructor
 * and end it in the destructor, with negative results raised through check(). The engine wants its
 * handles released innermost first: table, database, session, instance. Each owner below the
 * instance holds a shared pointer to its parent, and a destructor body runs before that pointer is
 * dropped, so the order follows by itself. Opening a missing database can detour through
 * create_database(), which works in a temporary session. Values travel separately in column, a
 * buffer that starts inline and moves to the heap when it outgrows that.
 */
#include "ese_jet.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

#include "code_page.h"
#include "kocore/error.h"
#include "platform/win_error.h"

namespace ko::ese {
namespace {

class _jet_errors final : public std::error_category {
public:
    const char* name() const noexcept override { return "jet"; }
    std::string message(int code) const override
    {
        std::vector<char> text(64);
        for (;;) {
            // The engine reads the code to translate from the argument that otherwise returns
            // numeric parameters; going through intptr_t keeps the sign of a negative code when it
            // is widened.
            qm::platform::JET_API_PTR number = static_cast<qm::platform::JET_API_PTR>(static_cast<intptr_t>(code));
            const qm::platform::JET_ERR rc = qm::platform::JetGetSystemParameterA(
                0, 0, qm::platform::JET_paramErrorToString, &number, text.data(), static_cast<uint32_t>(text.size()));
            // The buffer doubles from 64 bytes up to 65536; at that size another
            // JET_errBufferTooSmall falls through to the generic text, which bounds the loop.
            if (rc == qm::platform::JET_errBufferTooSmall && text.size() < 65536) {
                text.resize(text.size() * 2);
                continue;
            }
            if (rc < 0)
                return "JET error";
            break;
        }
        const std::string whole(text.data());
        // Only the first comma cuts: "name, a, b" becomes " a, b" with its leading space, and a
        // text without a comma is returned whole.
        const size_t comma = whole.find(',');
        return comma == std::string::npos ? whole : whole.substr(comma + 1);
    }
};

}  // namespace

const std::error_category& jet_errors() noexcept
{
    // Error categories compare by address, so there must be a single object; the database
    // constructor tests against this one.
    static const _jet_errors category;
    return category;
}

qm::platform::JET_ERR check(qm::platform::JET_ERR result)
{
    if (result < 0)
        throw std::system_error(result, jet_errors());
    return result;
}

std::u16string engine_path(const std::string& text)
{
    std::u16string path;
    if (!text.empty())
        Vu::DecodeCodePage(65001, text, path);
    return path;
}

namespace jet {

instance::instance(const std::string& folder)
{
    check(JetCreateInstance2A(&m_handle, nullptr, nullptr, 0));
    // A constructor that throws does not get its destructor run, so the instance created above is
    // ended here when configure() fails.
    try {
        configure(folder);
    } catch (...) {
        JetTerm2(m_handle, JET_bitTermComplete);
        m_handle = 0;
        throw;
    }
}

void instance::configure(const std::string& folder)
{
    // This parameter sets others as a group, so it precedes the individual settings below.
    check(JetSetSystemParameterA(&m_handle, 0, JET_paramConfiguration, 0, nullptr));
    // An existing folder is accepted, and only the last path level is created. An empty name fails
    // here with ENOENT, so back() below has a character to read.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        ko::throw_system_error(static_cast<HRESULT>(qm::platform::Win32ErrorFromErrno(errno)));
    std::string narrow = folder;
    if (narrow.back() != '/')
        narrow.push_back('/');
    // The paths have to be in place before JetInit2, which starts the engine with them.
    check(JetSetSystemParameterA(&m_handle, 0, JET_paramSystemPath, 0, narrow.c_str()));
    check(JetSetSystemParameterA(&m_handle, 0, JET_paramLogFilePath, 0, narrow.c_str()));
    check(JetSetSystemParameterA(&m_handle, 0, JET_paramTempPath, 0, narrow.c_str()));
    check(JetSetSystemParameterA(&m_handle, 0, JET_paramCircularLog, 1, nullptr));
    check(JetInit2(&m_handle, 0));
}

instance::~instance()
{
    if (m_handle)
        JetTerm2(m_handle, JET_bitTermComplete);
}

session::session(std::shared_ptr<jet::instance> owner) : m_instance(std::move(owner))
{
    check(JetBeginSessionW(m_instance->handle(), &m_id, nullptr, nullptr));
}

session::~session()
{
    if (m_id)
        JetEndSession(m_id, 0);
}

database::database(std::shared_ptr<jet::session> owner, std::u16string path, JET_GRBIT options, bool createNew)
    : m_session(std::move(owner)), m_path(std::move(path))
{
    try {
        attach_and_open(options);
    } catch (const std::system_error& e) {
        // Only JET_errDatabaseNotFound from the jet category, together with createNew, leads to
        // creation and one second try; other failures go on to the caller unchanged.
        if (!createNew || &e.code().category() != &jet_errors() || e.code().value() != JET_errDatabaseNotFound)
            throw;
        create_database(m_session->owner(), m_path, nullptr);
        attach_and_open(options);
    }
}

void database::attach_and_open(JET_GRBIT options)
{
    // A missing file is let through here so that the open below decides which error the
    // constructor sees.
    const JET_ERR attached = JetAttachDatabase2W(sesid(), m_path.c_str(), 0, 0);
    if (attached != JET_errFileNotFound)
        check(attached);
    // Warnings count as attached; a tolerated JET_errFileNotFound leaves the flag false, so the
    // destructor skips the detach.
    m_attached = attached >= 0;
    check(JetOpenDatabaseW(sesid(), m_path.c_str(), nullptr, &m_id, options));
}

database::~database()
{
    // Close comes before detach because the engine refuses to detach a database that is still
    // open.
    if (m_id != JET_dbidNil)
        JetCloseDatabase(sesid(), m_id, 0);
    if (m_attached)
        JetDetachDatabase2W(sesid(), m_path.c_str(), 0);
}

table::~table()
{
    if (m_id != JET_tableidNil)
        JetCloseTable(sesid(), m_id);
}

void create_database(const std::shared_ptr<jet::instance>& owner, const std::u16string& path, JET_TABLECREATE_A* table)
{
    session creator(owner);
    JET_DBID dbid = JET_dbidNil;
    const JET_ERR created = JetCreateDatabase2W(creator.id(), path.c_str(), 0, &dbid, 0);
    if (created == JET_errDatabaseDuplicate)
        check(JetOpenDatabaseW(creator.id(), path.c_str(), nullptr, &dbid, 0));
    else
        check(created);
    // A failure to create the table is held back until the database is closed and detached, and
    // raised only then.
    JET_ERR failure = JET_errSuccess;
    if (table)
        failure = JetCreateTableColumnIndexA(creator.id(), dbid, table);
    JetCloseDatabase(creator.id(), dbid, 0);
    JetDetachDatabase2W(creator.id(), path.c_str(), 0);
    check(failure);
}

namespace {

// Fixed-size types get their length at once; 0 stands for types whose length comes with the value.
// The largest, 16 for a GUID, just fits the inline buffer, so a new column needs no heap block.
uint32_t initial_length(JET_COLTYP coltyp)
{
    switch (coltyp) {
    case JET_coltypBit:
    case JET_coltypUnsignedByte: return 1;
    case JET_coltypShort:
    case JET_coltypUnsignedShort: return 2;
    case JET_coltypLong:
    case JET_coltypIEEESingle:
    case JET_coltypUnsignedLong: return 4;
    case JET_coltypCurrency:
    case JET_coltypIEEEDouble:
    case JET_coltypDateTime:
    case JET_coltypLongLong: return 8;
    case JET_coltypGUID: return 16;
    case JET_coltypBinary:
    case JET_coltypText:
    case JET_coltypLongBinary:
    case JET_coltypLongText: return 0;
    default: throw std::bad_cast();
    }
}

}  // namespace

column::column(const JET_COLUMNDEF& definition, std::string name)
    : m_definition(definition), m_name(std::move(name)), m_length(initial_length(definition.coltyp))
{
}

column::column(column&& other) noexcept
    : flags(other.flags), keyOption(other.keyOption), m_definition(other.m_definition), m_name(std::move(other.m_name)),
      m_heap(other.m_heap), m_length(other.m_length), m_capacity(other.m_capacity), m_inline(other.m_inline)
{
    // data() picks the buffer by m_inline, so the inline bytes and the heap pointer are both
    // carried over. The source returns to its inline buffer and frees nothing in its destructor.
    std::memcpy(m_buffer, other.m_buffer, sizeof m_buffer);
    other.m_heap = nullptr;
    other.m_inline = true;
    other.m_capacity = sizeof m_buffer;
}

column::~column()
{
    std::free(m_heap);
}

// Keeps the bytes already held, and a column on the heap stays there. From a new column, length 16
// stays inline, 17 allocates 17 bytes, a later 10 only lowers m_length, and 40 then reallocates to
// 40. Added bytes are not cleared.
void column::resize(uint32_t length)
{
    if (length > sizeof m_buffer) {
        if (m_inline) {
            auto* block = static_cast<unsigned char*>(std::malloc(length));
            if (!block)
                throw std::bad_alloc();
            std::memcpy(block, m_buffer, m_length < sizeof m_buffer ? m_length : sizeof m_buffer);
            m_heap = block;
            m_inline = false;
            m_capacity = length;
        } else if (length > m_capacity) {
            auto* block = static_cast<unsigned char*>(std::realloc(m_heap, length));
            if (!block)
                throw std::bad_alloc();
            // Assigned only after success: a failed realloc leaves the old block allocated and
            // still owned here, with m_length unchanged.
            m_heap = block;
            m_capacity = length;
        }
    }
    m_length = length;
}

// The source must not lie in this column's own buffer, since resize() can move it. With length 0
// it is not read and may be null. The flags are left to the caller.
void column::assign(const void* bytes, uint32_t length)
{
    resize(length);
    if (length)
        std::memcpy(data(), bytes, length);
}

}  // namespace jet
}  // namespace ko::ese
