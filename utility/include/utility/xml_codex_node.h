// The nodes of the XML codex, the library's write-only XML document model:
// elements with attributes and children, text, CDATA, comments and
// processing instructions, written as indented XML to a buffered file or a text.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COSPBufferedFile;
class COXMLCodexDocument;
class COXMLCodexAttribute;
class COXMLCodexElement;

enum COXMLCodexNodeType : int32_t {
    XMLCodexNull = 0,
    XMLCodexElement = 1,
    XMLCodexAttribute = 2,
    XMLCodexText = 3,
    XMLCodexCDATASection = 4,
    XMLCodexEntityReference = 5,
    XMLCodexEntity = 6,
    XMLCodexProcessingInstruction = 7,
    XMLCodexComment = 8,
    XMLCodexDocument = 9,
    XMLCodexDocumentType = 10,
    XMLCodexNotation = 11,
    XMLCodexMixed = 12,
};

// The name the diagnostic listing prints: "Element", "Text", ...; from 12 up
// "Unknown Node Type %lu".
CString COXMLCodexNodeTypeName(int32_t type);

// Where written XML goes: a buffered file open for writing, or a text.
class COXMLCodexOutput {
public:
    explicit COXMLCodexOutput(COSPBufferedFile* file) : m_file(file) {}
    explicit COXMLCodexOutput(CString* text) : m_text(text) {}

    // A file that is missing or not open for writing cannot take output.
    bool IsUsable() const;
    bool Put(const char* text);
    bool PutIndent(int indent);

private:
    COSPBufferedFile* m_file = nullptr;
    CString* m_text = nullptr;
};

class COXMLCodexNode {
public:
    COXMLCodexNode(const COXMLCodexNode&) = delete;
    COXMLCodexNode& operator=(const COXMLCodexNode&) = delete;

    virtual ~COXMLCodexNode();
    // Type 0, no name, value, owner or parent; destroys children, then attributes.
    virtual void Clear();
    virtual BOOL IsNodeType(int32_t type) const;
    virtual BOOL IsElement() const;
    virtual BOOL IsAttribute() const;
    virtual BOOL IsText() const;
    virtual BOOL IsCDATASection() const;
    virtual BOOL IsEntityReference() const;
    virtual BOOL IsEntity() const;
    virtual BOOL IsProcessingInstruction() const;
    virtual BOOL IsComment() const;
    virtual BOOL IsDocument() const;
    virtual BOOL IsDocumentType() const;
    virtual BOOL IsNotation() const;
    virtual BOOL IsMixed() const;
    // Null without an owner document, with an empty name, or when an attribute
    // of that name already exists (it would make the XML ill-formed). The
    // name is made valid as element names are.
    virtual COXMLCodexAttribute* AddAttribute(const char* name, const char* value);
    // Null without an owner document or with an empty name.
    virtual COXMLCodexElement* AddElement(const char* name, const char* value);
    // As AddElement, before the index (clamped to the list).
    virtual COXMLCodexElement* InsertElement(INT_PTR index, const char* name, const char* value);
    // First attribute of that name without regard to case, or null.
    virtual COXMLCodexAttribute* FindAttribute(const char* name) const;
    virtual CString GetAttributeValue(const char* name) const;
    // FALSE without children; TRUE when every child is a text node.
    virtual BOOL HasOnlyTextChildren() const;
    // Destroys the children of exactly that name (case counts).
    virtual void RemoveChildrenNamed(const char* name);
    virtual void RemoveAllChildren();
    // Destroys that very child; nothing when it is not one.
    virtual void RemoveChild(COXMLCodexNode* node);
    virtual COXMLCodexNode* GetChild(INT_PTR index) const;
    // First child of any type of that name without regard to case, or null.
    virtual COXMLCodexNode* FindChild(const char* name) const;
    virtual INT_PTR GetChildCount() const;
    // The value, then each text child's value, single spaces between.
    virtual CString GetText() const;
    // Stores the name made valid (see qm::utility::xml::MakeName).
    virtual void SetName(const char* name);
    virtual BOOL Write(COSPBufferedFile* file, int indent);
    virtual BOOL WriteToString(CString& text, int indent);
    virtual void Dump(COSPBufferedFile* file, int indent);

    int32_t GetNodeType() const { return m_type; }
    const CString& GetName() const { return m_name; }
    const CString& GetValue() const { return m_value; }
    void SetValue(const char* value) { m_value = value; }
    COXMLCodexDocument* GetOwnerDocument() const { return m_ownerDocument; }
    COXMLCodexNode* GetParent() const { return m_parent; }
    INT_PTR GetAttributeCount() const { return m_attributes.GetSize(); }
    COXMLCodexAttribute* GetAttribute(INT_PTR index) const;
    // Takes ownership of a node made by a document's Create operations and
    // appends it to the children; returns it (null is ignored).
    COXMLCodexNode* AppendChild(COXMLCodexNode* node);

    // The node's XML into the output (Write and WriteToString call it); the
    // base writes nothing and returns FALSE.
    virtual BOOL WriteTo(COXMLCodexOutput& output, int indent);

protected:
    COXMLCodexNode(int32_t type, COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent);
    void StoreName(const char* name) { m_name = name; }

    int32_t m_type;
    CString m_name;   // element or attribute name; target of a processing instruction
    CString m_value;  // content; data of a processing instruction
    COXMLCodexDocument* m_ownerDocument;  // not owned
    COXMLCodexNode* m_parent;             // not owned, never used for writing
    CArray<COXMLCodexAttribute*, COXMLCodexAttribute*> m_attributes;  // owned, in insertion order
    CArray<COXMLCodexNode*, COXMLCodexNode*> m_children;               // owned, in insertion order
};

class COXMLCodexElement : public COXMLCodexNode {
public:
    COXMLCodexElement(COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
        : COXMLCodexNode(XMLCodexElement, ownerDocument, parent) {}
    // The n-th child that is an element, counted from 0; null when fewer.
    virtual COXMLCodexElement* GetChildElement(INT_PTR n) const;
    virtual INT_PTR GetChildElementCount() const;
    // GetText of the element FindElement finds; empty when none.
    virtual CString GetElementText(const char* name) const;
    // This element when its name matches without regard to case, else the
    // first hit depth first among the child elements; null when none.
    COXMLCodexElement* FindElement(const char* name);
    BOOL WriteTo(COXMLCodexOutput& output, int indent) override;
};

class COXMLCodexAttribute : public COXMLCodexNode {
public:
    COXMLCodexAttribute(COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
        : COXMLCodexNode(XMLCodexAttribute, ownerDocument, parent) {}
    BOOL WriteTo(COXMLCodexOutput& output, int indent) override;

private:
    friend class COXMLCodexNode;  // stores the name as made valid
};

class COXMLCodexText : public COXMLCodexNode {
public:
    COXMLCodexText(COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
        : COXMLCodexNode(XMLCodexText, ownerDocument, parent) {}
    BOOL WriteTo(COXMLCodexOutput& output, int indent) override;
};

class COXMLCodexCDATASection : public COXMLCodexNode {
public:
    COXMLCodexCDATASection(COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
        : COXMLCodexNode(XMLCodexCDATASection, ownerDocument, parent) {}
    BOOL WriteTo(COXMLCodexOutput& output, int indent) override;
};

class COXMLCodexEntityReference : public COXMLCodexNode {
public:
    COXMLCodexEntityReference(COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
        : COXMLCodexNode(XMLCodexEntityReference, ownerDocument, parent) {}
};

class COXMLCodexProcessingInstruction : public COXMLCodexNode {
public:
    COXMLCodexProcessingInstruction(COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
        : COXMLCodexNode(XMLCodexProcessingInstruction, ownerDocument, parent) {}
    BOOL WriteTo(COXMLCodexOutput& output, int indent) override;
};

class COXMLCodexComment : public COXMLCodexNode {
public:
    COXMLCodexComment(COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
        : COXMLCodexNode(XMLCodexComment, ownerDocument, parent) {}
    BOOL WriteTo(COXMLCodexOutput& output, int indent) override;
};

// Carries a list of texts that is never written.
class COXMLCodexMixed : public COXMLCodexNode {
public:
    COXMLCodexMixed(COXMLCodexDocument* ownerDocument, COXMLCodexNode* parent)
        : COXMLCodexNode(XMLCodexMixed, ownerDocument, parent) {}
    virtual void SetStrings(const CStringArray& strings);
    const CStringArray& GetStrings() const { return m_strings; }

private:
    CStringArray m_strings;
};
