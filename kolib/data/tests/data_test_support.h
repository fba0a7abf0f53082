// Helpers of the data-access tests: providers, statements and rows through
// the interfaces, the thread's recorded error, and a private ODBC set-up
// (an odbcinst.ini of our own under ODBCSYSINI, never the machine's).
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "odbc_test_setup.h"
#include "testsupport/isolated_folders.h"

namespace datatest {

// The result code is dropped: a failure shows as an empty handle, and the reason is read with
// LastMessage or LastCode. Without options a null pointer is passed, not an empty string.
inline Ko::Handle<Ko::Data::IProvider> Provider(const char* name, const std::string& options = {})
{
    Ko::Handle<Ko::Data::IProvider> provider;
    Ko::String n(name);
    Ko::String o(options);
    Ko_CreateDataProvider(n.Get(), options.empty() ? nullptr : o.Get(), provider.ReleaseAndGetAddressOf());
    return provider;
}

// An empty provider gives an empty database instead of a call through null, so a test may check
// only the database.
inline Ko::Handle<Ko::Data::IDatabase> Open(const Ko::Handle<Ko::Data::IProvider>& provider, const std::string& text)
{
    Ko::Handle<Ko::Data::IDatabase> db;
    Ko::String t(text);
    if (!!provider)
        provider->Open(t.Get(), db.ReleaseAndGetAddressOf());
    return db;
}

// Gives "" when no error is recorded, which makes it fit to stream into any assertion message.
inline std::string LastMessage()
{
    Ko::Error error;
    if (!error)
        return {};
    Ko::String text;
    error->GetMessage(text.ReleaseAndGetAddressOf());
    return text.c_str();
}

// The code is the one recorded with the error, often not the HRESULT of the call: a call can
// return E_FAIL while this gives the engine's -1203 or the Windows error 2.
inline HRESULT LastCode()
{
    Ko::Error error;
    return !error ? S_OK : error->GetCode();
}

// Passes no cursor and hands the HRESULT back unchanged, so tests can tell S_OK from S_FALSE. The
// database handle must not be empty.
inline HRESULT Exec(const Ko::Handle<Ko::Data::IDatabase>& db, const std::string& sql)
{
    Ko::String s(sql);
    return db->Execute(s.Get(), nullptr);
}

// Failure shows only as an empty statement, so check it with ! before binding.
inline Ko::Data::Statement Prepare(const Ko::Handle<Ko::Data::IDatabase>& db, const std::string& sql)
{
    Ko::Data::Statement statement;
    Ko::String s(sql);
    db->Prepare(s.Get(), statement.ReleaseAndGetAddressOf());
    return statement;
}

using Row = std::vector<Ko::Variant>;

// Every row of the cursor with `columns` values each.
inline std::vector<Row> Rows(const Ko::Handle<Ko::Data::ICursor>& cursor, UINT columns)
{
    std::vector<Row> rows;
    if (!cursor)
        return rows;
    // S_FALSE at the end and a failure code both end the loop; rows read up to then are returned.
    while (cursor->Next() == S_OK) {
        // Sized in advance so that each value is written in place. The check inside is an EXPECT
        // because a fatal assertion cannot be used in a function that returns a value.
        Row row(columns);
        for (UINT i = 0; i < columns; ++i)
            EXPECT_EQ(cursor->GetValue(i, &row[i]), S_OK) << "column " << i;
        rows.push_back(std::move(row));
    }
    return rows;
}

inline std::vector<Row> Query(const Ko::Handle<Ko::Data::IDatabase>& db, const std::string& sql, UINT columns)
{
    Ko::Handle<Ko::Data::ICursor> cursor;
    Ko::String s(sql);
    // The storage engine answers a SELECT with 1.
    EXPECT_TRUE(SUCCEEDED(db->Execute(s.Get(), cursor.ReleaseAndGetAddressOf()))) << sql << ": " << LastMessage();
    // After a failed Execute the expectation above has recorded the failure, and an empty cursor
    // yields no rows.
    return Rows(cursor, columns);
}

inline std::string Text(const Ko::Variant& v)
{
    return v.GetString();
}

// Output of a shell command (stdout), "" when it cannot run.
inline std::string Capture(const std::string& command)
{
    // The shell runs the command, so callers quote paths themselves and add 2>&1 when they want
    // the error output too.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Asks the shell through "command -v", whose exit status is 0 only when the name can be resolved.
// Its output is discarded.
inline bool HaveProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace datatest

namespace datatest {

inline Ko::Variant Int32(int32_t v)
{
    Ko::Variant out;
    Ko_InitVariantFromInt32(&out, v);
    return out;
}
inline Ko::Variant Int64(int64_t v)
{
    Ko::Variant out;
    Ko_InitVariantFromInt64(&out, v);
    return out;
}
inline Ko::Variant Blob(const std::string& bytes)
{
    Ko::Handle<Ko::IBuffer> buffer;
    Ko_AllocBuffer(nullptr, static_cast<UINT>(bytes.size()), buffer.ReleaseAndGetAddressOf());
    // An empty string skips the copy, so memcpy is never called for zero bytes. The length comes
    // from the string's size, so zero bytes inside the data are kept.
    if (!!buffer && !bytes.empty())
        std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    Ko::Variant out;
    Ko_InitVariantFromBlob(&out, buffer.Get());
    return out;
}
// The marker text makes a wrong type or a null blob visible in a comparison. The length is taken
// from the buffer, so the result may hold zero bytes.
inline std::string BlobBytes(const Ko::Variant& v)
{
    if (v.type != Ko::VariantTypeBlob || !v.value.blob)
        return "<not a blob>";
    return std::string(reinterpret_cast<const char*>(v.value.blob->GetData()), v.value.blob->GetSize());
}

}  // namespace datatest
