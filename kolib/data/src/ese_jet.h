// The engine wrappers of the storage-engine back end: instance, session,
// database and table, each keeping its parent alive; the column record
// through which values travel; and the "jet" error category.
#pragma once

#include <memory>
#include <string>
#include <system_error>

#include "jet/jet.h"

namespace ko::ese {

// One per process: the engine's own texts, cut after the comma.
const std::error_category& jet_errors() noexcept;

// Raises a failing engine result as a system error of the "jet" category;
// returns warnings and success.
qm::platform::JET_ERR check(qm::platform::JET_ERR result);

namespace jet {

using namespace qm::platform;

class instance {
public:
    // Creates, configures and starts an instance whose files go to `folder`.
    explicit instance(const std::string& folder);
    ~instance();
    instance(const instance&) = delete;
    instance& operator=(const instance&) = delete;
    JET_INSTANCE handle() const noexcept { return m_handle; }

private:
    void configure(const std::string& folder);
    JET_INSTANCE m_handle = 0;
};

class session {
public:
    explicit session(std::shared_ptr<jet::instance> owner);
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    JET_SESID id() const noexcept { return m_id; }
    const std::shared_ptr<jet::instance>& owner() const noexcept { return m_instance; }

private:
    std::shared_ptr<jet::instance> m_instance;
    JET_SESID m_id = 0;
};

class database {
public:
    // Attaches (a missing file is allowed) and opens the file; with
    // `createNew` a missing file is created first.
    database(std::shared_ptr<jet::session> owner, std::u16string path, JET_GRBIT options, bool createNew);
    ~database();
    database(const database&) = delete;
    database& operator=(const database&) = delete;
    JET_SESID sesid() const noexcept { return m_session->id(); }
    JET_DBID id() const noexcept { return m_id; }
    const std::u16string& path() const noexcept { return m_path; }
    const std::shared_ptr<jet::session>& owner() const noexcept { return m_session; }

private:
    void attach_and_open(JET_GRBIT options);
    std::shared_ptr<jet::session> m_session;
    std::u16string m_path;
    JET_DBID m_id = JET_dbidNil;
    bool m_attached = false;
};

class table {
public:
    table(std::shared_ptr<jet::database> owner, std::string name, JET_TABLEID id) noexcept
        : m_database(std::move(owner)), m_name(std::move(name)), m_id(id)
    {
    }
    ~table();
    table(const table&) = delete;
    table& operator=(const table&) = delete;
    JET_TABLEID id() const noexcept { return m_id; }
    JET_SESID sesid() const noexcept { return m_database->sesid(); }
    const std::string& name() const noexcept { return m_name; }
    const std::shared_ptr<jet::database>& owner() const noexcept { return m_database; }

private:
    std::shared_ptr<jet::database> m_database;
    std::string m_name;
    JET_TABLEID m_id;
};

// Creates the file (or opens it when it exists) in a session of its own and
// creates the table when one is given; closes and detaches again.
void create_database(const std::shared_ptr<jet::instance>& owner, const std::u16string& path,
                     JET_TABLECREATE_A* table);

// One column that a statement reads, writes or seeks on.
class column {
public:
    enum flag : uint32_t { set = 1, null = 2 };

    // Refuses (std::bad_cast) column types that carry no value here.
    column(const JET_COLUMNDEF& definition, std::string name);
    column(column&& other) noexcept;
    column& operator=(column&&) = delete;
    column(const column&) = delete;
    ~column();

    const JET_COLUMNDEF& definition() const noexcept { return m_definition; }
    const std::string& name() const noexcept { return m_name; }
    unsigned char* data() noexcept { return m_inline ? m_buffer : m_heap; }
    const unsigned char* data() const noexcept { return m_inline ? m_buffer : m_heap; }
    uint32_t length() const noexcept { return m_length; }
    // Sets the length, growing the buffer when a value needs more room.
    void resize(uint32_t length);
    void assign(const void* bytes, uint32_t length);

    uint32_t flags = 0;
    JET_GRBIT keyOption = 0;

private:
    JET_COLUMNDEF m_definition;
    std::string m_name;
    unsigned char m_buffer[16] = {};
    unsigned char* m_heap = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = sizeof m_buffer;
    bool m_inline = true;
};

}  // namespace jet

// A path of a connection text as the engine takes it.
std::u16string engine_path(const std::string& text);

}  // namespace ko::ese
