// COXMLCodexDocument: the declaration, document type, top-level comments and
// processing instructions and the document element of an XML codex document.
#pragma once

#include "platform/afx.h"
#include "utility/xml_codex_node.h"

// Kept in the document type's lists; nothing adds them.
class COXMLCodexEntity {};
class COXMLCodexNotation {};

class COXMLCodexDocumentType {
public:
    COXMLCodexDocumentType() = default;
    COXMLCodexDocumentType(const COXMLCodexDocumentType&) = delete;
    COXMLCodexDocumentType& operator=(const COXMLCodexDocumentType&) = delete;

    // "<!DOCTYPE name ...>" with the identifiers and the internal subset's
    // comments and instructions; nothing when the name is empty.
    virtual BOOL Write(COSPBufferedFile* file);
    virtual BOOL WriteToString(CString& text);
    virtual ~COXMLCodexDocumentType();
    // Empties the name and identifiers and destroys the lists; the
    // declaration texts stay.
    virtual void Clear();
    virtual void Dump(COSPBufferedFile* file, int indent);

    BOOL WriteTo(COXMLCodexOutput& output);

    CString m_name;  // also the required name of the document element
    CString m_publicId;
    CString m_systemId;
    CString m_version = "1.0";
    CString m_encoding;
    CString m_standalone;
    CArray<COXMLCodexComment*, COXMLCodexComment*> m_comments;  // owned
    CArray<COXMLCodexProcessingInstruction*, COXMLCodexProcessingInstruction*> m_processingInstructions;  // owned
    CArray<COXMLCodexEntity*, COXMLCodexEntity*> m_entities;     // owned
    CArray<COXMLCodexNotation*, COXMLCodexNotation*> m_notations;  // owned
};

class COXMLCodexDocument {
public:
    COXMLCodexDocument() = default;
    COXMLCodexDocument(const COXMLCodexDocument&) = delete;
    COXMLCodexDocument& operator=(const COXMLCodexDocument&) = delete;

    virtual ~COXMLCodexDocument();
    virtual void Clear();
    // Clear, then the DOCTYPE name from rootName and the declaration texts.
    virtual void Initialize(const char* rootName, const char* version, const char* encoding, const char* standalone);
    virtual void SetRootName(const char* name);
    virtual void SetDocumentTypeIds(const char* publicId, const char* systemId);
    virtual COXMLCodexComment* AddComment(const char* text);
    virtual COXMLCodexProcessingInstruction* AddProcessingInstruction(const char* target, const char* data);
    virtual COXMLCodexComment* AddDocumentTypeComment(const char* text);
    virtual COXMLCodexProcessingInstruction* AddDocumentTypeProcessingInstruction(const char* target, const char* data);
    // Replaces the document element; the name is made valid as element names are.
    virtual COXMLCodexElement* CreateRootElement(const char* name, const char* value);
    virtual COXMLCodexElement* GetRootElement() const;
    virtual COXMLCodexElement* FindElement(const char* name) const;
    virtual CString GetElementValue(const char* name) const;
    // The whole document as XML. FALSE, with nothing written, when it could not
    // be well-formed: a DOCTYPE name other than the document element's name, no
    // (or a cleared) document element, or declaration texts that are no valid
    // version, encoding name or standalone value.
    virtual BOOL Write(COSPBufferedFile* file);
    // Writes through a temporary file in the same folder that replaces the
    // target only when complete: a refused or failed write leaves an earlier
    // file as it was. FALSE when the target cannot be opened for writing.
    virtual BOOL Save(const char* path);
    // Appends the XML to text (line feeds only).
    virtual BOOL WriteToString(CString& text);
    virtual COXMLCodexElement* CreateElement(COXMLCodexNode* parent);
    virtual COXMLCodexText* CreateText(COXMLCodexNode* parent);
    virtual COXMLCodexComment* CreateComment(COXMLCodexNode* parent);
    virtual COXMLCodexProcessingInstruction* CreateProcessingInstruction(COXMLCodexNode* parent);
    virtual COXMLCodexAttribute* CreateAttribute(COXMLCodexNode* parent);
    virtual COXMLCodexEntityReference* CreateEntityReference(COXMLCodexNode* parent);
    virtual COXMLCodexCDATASection* CreateCDATASection(COXMLCodexNode* parent);
    virtual COXMLCodexMixed* CreateMixed(COXMLCodexNode* parent);
    // Diagnostic listing of the whole document into the file at path.
    virtual void Dump(const char* path, int indent);

    COXMLCodexDocumentType& GetDocumentType() { return m_documentType; }
    const CArray<COXMLCodexComment*, COXMLCodexComment*>& GetComments() const { return m_comments; }

private:
    bool CanWrite() const;
    BOOL WriteTo(COXMLCodexOutput& output);

    COXMLCodexDocumentType m_documentType;  // holds the declaration texts too
    COXMLCodexElement* m_rootElement = nullptr;  // owned
    CArray<COXMLCodexComment*, COXMLCodexComment*> m_comments;  // owned
    CArray<COXMLCodexProcessingInstruction*, COXMLCodexProcessingInstruction*> m_processingInstructions;  // owned
};
