#include "utility/xml_codex_document.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "utility/buffered_file.h"
#include "utility/string_functions_classify.h"
#include "utility/string_functions_names.h"
#include "utility/xml_codex_entities.h"

namespace xml = qm::utility::xml;
namespace ascii = qm::utility::ascii;

namespace {

constexpr int kFileBufferSize = 51200;

template <class T>
void DestroyAll(CArray<T*, T*>& list)
{
    while (!list.IsEmpty()) {
        T* item = list[0];
        list.RemoveAt(0);
        delete item;
    }
}

// "1." and digits.
bool IsValidVersion(const CString& version)
{
    if (version.GetLength() < 3 || version.Left(2) != "1.")
        return false;
    for (int i = 2; i < version.GetLength(); ++i) {
        if (!ascii::IsDigit(version[i]))
            return false;
    }
    return true;
}

// A letter, then letters, digits, '.', '_' and '-'.
bool IsValidEncodingName(const CString& encoding)
{
    if (encoding.IsEmpty() || !ascii::IsAlpha(encoding[0]))
        return false;
    for (char c : encoding.str()) {
        if (!ascii::IsAlnum(c) && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

// The characters a public identifier may hold; any other becomes '_'.
CString SafePublicId(const CString& id)
{
    static const char* const allowed = " \r\n-'()+,./:=?;!*#@$_%";
    CString safe = id;
    for (char& c : safe.str()) {
        if (!ascii::IsAlnum(c) && !OSPIsCharInSet(c, allowed))
            c = '_';
    }
    return safe;
}

// A system identifier is quoted with '"', so that character is URI-escaped.
CString SafeSystemId(const CString& id)
{
    CString safe = xml::MakeLiteralText(std::string_view(id.GetString(), static_cast<size_t>(id.GetLength())));
    safe.Replace("\"", "%22");
    return safe;
}

CString DocumentTypeName(const char* rootName)
{
    if (!rootName || !*rootName)
        return CString();
    return xml::MakeName(OSPMakeSafeName(rootName, FALSE, FALSE));
}

}  // namespace

COXMLCodexDocumentType::~COXMLCodexDocumentType()
{
    COXMLCodexDocumentType::Clear();
}

void COXMLCodexDocumentType::Clear()
{
    m_name.Empty();
    m_publicId.Empty();
    m_systemId.Empty();
    DestroyAll(m_comments);
    DestroyAll(m_processingInstructions);
    DestroyAll(m_entities);
    DestroyAll(m_notations);
}

BOOL COXMLCodexDocumentType::Write(COSPBufferedFile* file)
{
    COXMLCodexOutput output(file);
    if (!output.IsUsable())
        return FALSE;
    return WriteTo(output);
}

BOOL COXMLCodexDocumentType::WriteToString(CString& text)
{
    COXMLCodexOutput output(&text);
    return WriteTo(output);
}

BOOL COXMLCodexDocumentType::WriteTo(COXMLCodexOutput& output)
{
    if (m_name.IsEmpty())
        return TRUE;
    CString head = "<!DOCTYPE " + m_name;
    // A public identifier is always followed by a system literal, without a
    // keyword of its own ("PUBLIC" "SYSTEM" together would be ill-formed).
    if (!m_publicId.IsEmpty())
        head += " PUBLIC \"" + SafePublicId(m_publicId) + "\" \"" + SafeSystemId(m_systemId) + "\"";
    else if (!m_systemId.IsEmpty())
        head += " SYSTEM \"" + SafeSystemId(m_systemId) + "\"";
    bool written = output.Put(head);
    if (!m_comments.IsEmpty() || !m_processingInstructions.IsEmpty()) {
        written = output.Put("\n[") && written;
        for (COXMLCodexComment* comment : m_comments)
            comment->WriteTo(output, 0);
        for (COXMLCodexProcessingInstruction* instruction : m_processingInstructions)
            instruction->WriteTo(output, 0);
        written = output.Put("]\n") && written;
    }
    written = output.Put(">\n") && written;
    return written ? TRUE : FALSE;
}

COXMLCodexDocument::~COXMLCodexDocument()
{
    COXMLCodexDocument::Clear();
}

void COXMLCodexDocument::Clear()
{
    delete m_rootElement;
    m_rootElement = nullptr;
    m_documentType.Clear();
    DestroyAll(m_comments);
    DestroyAll(m_processingInstructions);
}

void COXMLCodexDocument::Initialize(const char* rootName, const char* version, const char* encoding,
                                    const char* standalone)
{
    Clear();
    m_documentType.m_name = DocumentTypeName(rootName);
    m_documentType.m_version = version;
    m_documentType.m_encoding = encoding;
    m_documentType.m_standalone = standalone;
}

void COXMLCodexDocument::SetRootName(const char* name)
{
    m_documentType.m_name = DocumentTypeName(name);
}

void COXMLCodexDocument::SetDocumentTypeIds(const char* publicId, const char* systemId)
{
    m_documentType.m_publicId = publicId;
    m_documentType.m_systemId = systemId;
}

COXMLCodexComment* COXMLCodexDocument::AddComment(const char* text)
{
    COXMLCodexComment* comment = CreateComment(nullptr);
    comment->SetValue(text);
    m_comments.Add(comment);
    return comment;
}

COXMLCodexProcessingInstruction* COXMLCodexDocument::AddProcessingInstruction(const char* target, const char* data)
{
    COXMLCodexProcessingInstruction* instruction = CreateProcessingInstruction(nullptr);
    instruction->SetName(target);
    instruction->SetValue(data);
    m_processingInstructions.Add(instruction);
    return instruction;
}

COXMLCodexComment* COXMLCodexDocument::AddDocumentTypeComment(const char* text)
{
    COXMLCodexComment* comment = CreateComment(nullptr);
    comment->SetValue(text);
    m_documentType.m_comments.Add(comment);
    return comment;
}

COXMLCodexProcessingInstruction* COXMLCodexDocument::AddDocumentTypeProcessingInstruction(const char* target,
                                                                                         const char* data)
{
    COXMLCodexProcessingInstruction* instruction = CreateProcessingInstruction(nullptr);
    instruction->SetName(target);
    instruction->SetValue(data);
    m_documentType.m_processingInstructions.Add(instruction);
    return instruction;
}

COXMLCodexElement* COXMLCodexDocument::CreateRootElement(const char* name, const char* value)
{
    COXMLCodexElement* element = CreateElement(nullptr);
    element->SetName(name);
    element->SetValue(value);
    delete m_rootElement;
    m_rootElement = element;
    return element;
}

COXMLCodexElement* COXMLCodexDocument::GetRootElement() const
{
    return m_rootElement;
}

COXMLCodexElement* COXMLCodexDocument::FindElement(const char* name) const
{
    return m_rootElement ? m_rootElement->FindElement(name) : nullptr;
}

CString COXMLCodexDocument::GetElementValue(const char* name) const
{
    const COXMLCodexElement* element = FindElement(name);
    return element ? element->GetValue() : CString();
}

bool COXMLCodexDocument::CanWrite() const
{
    const COXMLCodexDocumentType& type = m_documentType;
    if (!m_rootElement || m_rootElement->GetName().IsEmpty())
        return false;
    if (!type.m_name.IsEmpty() && type.m_name != m_rootElement->GetName())
        return false;
    if (!type.m_version.IsEmpty() && !IsValidVersion(type.m_version))
        return false;
    if (!type.m_encoding.IsEmpty() && !IsValidEncodingName(type.m_encoding))
        return false;
    return type.m_standalone.IsEmpty() || type.m_standalone == "yes" || type.m_standalone == "no";
}

BOOL COXMLCodexDocument::WriteTo(COXMLCodexOutput& output)
{
    if (!CanWrite())
        return FALSE;
    const COXMLCodexDocumentType& type = m_documentType;
    // An empty version would be no declaration at all.
    CString declaration = "xml version=\"" + (type.m_version.IsEmpty() ? CString("1.0") : type.m_version) + "\"";
    if (!type.m_encoding.IsEmpty())
        declaration += " encoding=\"" + type.m_encoding + "\"";
    if (!type.m_standalone.IsEmpty())
        declaration += " standalone=\"" + type.m_standalone + "\"";
    CString line;
    line.Format("<?%s?>\n", static_cast<const char*>(declaration));
    if (!output.Put(line))
        return FALSE;
    for (COXMLCodexComment* comment : m_comments)
        comment->WriteTo(output, 0);
    for (COXMLCodexProcessingInstruction* instruction : m_processingInstructions)
        instruction->WriteTo(output, 0);
    if (!m_documentType.WriteTo(output))
        return FALSE;
    return m_rootElement->WriteTo(output, 0);
}

BOOL COXMLCodexDocument::Write(COSPBufferedFile* file)
{
    COXMLCodexOutput output(file);
    if (!output.IsUsable())
        return FALSE;
    return WriteTo(output);
}

BOOL COXMLCodexDocument::WriteToString(CString& text)
{
    // Built apart so that a refused document appends nothing.
    CString written;
    COXMLCodexOutput output(&written);
    if (!WriteTo(output))
        return FALSE;
    text += written;
    return TRUE;
}

BOOL COXMLCodexDocument::Save(const char* path)
{
    if (!path || !*path || !CanWrite())
        return FALSE;
    // The target must be open-able for writing as before (share modes,
    // permissions); it is not truncated here.
    BOOL existed = FALSE;
    {
        COSPBufferedFile target(0);
        if (!target.OpenWriteText(path, _SH_DENYNO, FALSE))
            return FALSE;
        existed = target.ExistedBeforeOpen();
        target.Close();
    }
    static std::atomic<unsigned> counter{0};
    CString temporary;
    temporary.Format("%s.~%ld-%u", path, static_cast<long>(getpid()), counter++);
    BOOL saved = FALSE;
    {
        COSPBufferedFile file(kFileBufferSize);
        if (file.OpenWriteText(temporary, _SH_DENYNO, TRUE)) {
            saved = Write(&file);
            saved = file.Close() && saved;
        }
    }
    if (saved)
        saved = std::rename(temporary, path) == 0 ? TRUE : FALSE;
    if (!saved) {
        std::remove(temporary);
        if (!existed)
            std::remove(path);
    }
    return saved;
}

COXMLCodexElement* COXMLCodexDocument::CreateElement(COXMLCodexNode* parent)
{
    return new COXMLCodexElement(this, parent);
}

COXMLCodexText* COXMLCodexDocument::CreateText(COXMLCodexNode* parent)
{
    return new COXMLCodexText(this, parent);
}

COXMLCodexComment* COXMLCodexDocument::CreateComment(COXMLCodexNode* parent)
{
    return new COXMLCodexComment(this, parent);
}

COXMLCodexProcessingInstruction* COXMLCodexDocument::CreateProcessingInstruction(COXMLCodexNode* parent)
{
    return new COXMLCodexProcessingInstruction(this, parent);
}

COXMLCodexAttribute* COXMLCodexDocument::CreateAttribute(COXMLCodexNode* parent)
{
    return new COXMLCodexAttribute(this, parent);
}

COXMLCodexEntityReference* COXMLCodexDocument::CreateEntityReference(COXMLCodexNode* parent)
{
    return new COXMLCodexEntityReference(this, parent);
}

COXMLCodexCDATASection* COXMLCodexDocument::CreateCDATASection(COXMLCodexNode* parent)
{
    return new COXMLCodexCDATASection(this, parent);
}

COXMLCodexMixed* COXMLCodexDocument::CreateMixed(COXMLCodexNode* parent)
{
    return new COXMLCodexMixed(this, parent);
}
