// The undo and redo stacks of an image window: entries for an image
// replaced by an operation and for changes to the labels of the window's
// label manager. Labels that an entry holds outside the manager (deleted
// ones waiting for undo, new ones taken away by undo) belong to the entry.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "annotations/label_object.h"
#include "platform/afx.h"

class COIPImage;
class CWnd;

enum : int {
    kUndoImageReplaced = 0,
    kUndoLabelsRemoved = 1,
    kUndoImageAndLabelsRemoved = 2,
    kUndoLabelRecords = 3,
    kUndoLabelOrder = 4,
    kUndoLabelsAdded = 5,
};

class CUndoRedo {
public:
    explicit CUndoRedo(int kind);
    CUndoRedo(const CUndoRedo&) = delete;
    CUndoRedo& operator=(const CUndoRedo&) = delete;

    virtual ~CUndoRedo();
    virtual void SetObject(COIPImage* object);
    virtual BOOL AddLabelHead(CLabelObject* label);
    virtual BOOL AddLabelTail(CLabelObject* label);
    // The entry takes the record buffer.
    virtual BOOL AddLabelState(CLabelObject* label, LabelRecordBuffer record, int size);
    virtual void SetDescription(const CString& text);
    virtual void SetPosition(CLabelObject* following);

    int GetKind() const { return m_kind; }
    const CString& GetDescription() const { return m_description; }
    COIPImage* GetObject() const { return m_object.get(); }
    const std::list<CLabelObject*>& HeldLabels() const { return m_heldLabels; }
    // Referred labels by serial: the entry never dereferences a label the
    // manager may have destroyed meanwhile.
    const std::vector<uint32_t>& ReferredLabels() const { return m_referred; }

private:
    friend class CUndoRedoImgManager;
    friend class CUndoRedoManager;

    int m_kind;
    std::unique_ptr<COIPImage> m_object;
    std::list<CLabelObject*> m_heldLabels;
    std::vector<uint32_t> m_referred;
    CString m_description;
    uint32_t m_position = 0;
    std::vector<LabelRecordBuffer> m_records;
    std::vector<int> m_recordSizes;
};

class CUndoRedoManager {
public:
    using Position = std::list<CUndoRedo*>::const_iterator;

    CUndoRedoManager() = default;
    CUndoRedoManager(const CUndoRedoManager&) = delete;
    CUndoRedoManager& operator=(const CUndoRedoManager&) = delete;
    virtual ~CUndoRedoManager();

    virtual int GetUndoCount() const;
    virtual int GetRedoCount() const;
    virtual BOOL CanUndo() const;
    virtual BOOL CanRedo() const;
    virtual CString GetUndoDescription() const;
    virtual CString GetRedoDescription() const;
    virtual Position GetUndoHeadPosition() const;
    virtual Position GetRedoHeadPosition() const;
    virtual CString GetNextUndoDescription(Position& position) const;
    virtual CString GetNextRedoDescription(Position& position) const;
    virtual BOOL IsLabelUndoNext() const;
    virtual int GetUndoDescriptions(CStringArray& out, BOOL imageEntriesOnly) const;
    virtual BOOL Undo(CWnd* window) = 0;
    virtual BOOL Redo(CWnd* window) = 0;
    virtual BOOL AddImageEntry(COIPImage* previous, const CString& description);
    virtual CUndoRedo* AddEntry(int kind, const CString& description);
    virtual BOOL AddLabelOrderEntry(CLabelObject* label, CLabelObject* following, const CString& description);
    virtual BOOL AddLabelStateEntry(CLabelObject* label, LabelRecordBuffer record, int size,
                                    const CString& description);
    virtual BOOL AddNewLabelEntry(CLabelObject* label, const CString& name);

    void ClearAll();
    // The end of the iteration of GetNext…Description.
    Position UndoEnd() const { return m_undoStack.end(); }
    Position RedoEnd() const { return m_redoStack.end(); }

protected:
    std::list<CUndoRedo*> m_undoStack;
    std::list<CUndoRedo*> m_redoStack;

private:
    // Destroys the top undo entry that could not be filled.
    void DropTopUndo();
};

// Works on windows that own a label manager (ILabelManagerOwner of
// annotations/label_manager.h).
class CUndoRedoImgManager : public CUndoRedoManager {
public:
    BOOL Undo(CWnd* window) override;
    BOOL Redo(CWnd* window) override;

private:
    BOOL Apply(CWnd* window, bool undo);
};
