// CSelectorEvents: what the host learns from a Selector (current item,
// double clicks, identifier replacements, numbered commands), and
// CSelectorEventInformer, which calls the recipients in the order they were
// registered. User-interface thread only.
#pragma once

#include "corestore/tree/QBXID.h"

#include <list>

class CElement;

// The commands a Selector hands to its recipients; the host gives them a
// meaning.
enum SEL_COMMAND : int {
    SEL_DELETE_ITEM = 1,
    SEL_INSERT_IN_DATABASE = 2,
    SEL_INSERT = 3,
    SEL_CONTROL_RIGHT = 4,
    SEL_SHIFT_CLOSE_BRACKET = 5,
    SEL_CONTROL_LEFT = 6,
    SEL_CONTROL_TAB = 7,
    SEL_CREATE_GRID = 8,
    SEL_GRID_COLUMN = 9,
    SEL_DELETE_CELL = 10,
    SEL_CONTROL_DOWN = 11,
    SEL_CONTROL_UP = 12,
    SEL_SHIFT_OPEN_BRACKET = 13,
    SEL_OPEN_BRACKET = 14,
    SEL_CLOSE_BRACKET = 15,
    SEL_DELETE_LINK = 17,
    SEL_NEW_LINE = 19,
    SEL_DATABASE_PLUS = 21,
    SEL_DATABASE_MINUS = 22,
    SEL_DATABASE_SHIFT_PLUS = 23,
    SEL_DATABASE_SHIFT_MINUS = 24,
    SEL_DATABASE_SPACE = 25,
    SEL_NOTE_PLUS = 26,
    SEL_NOTE_MINUS = 27,
};

class CSelectorEvents {
public:
    virtual void CurrentNodeChanging(const CQBXID& id) = 0;
    virtual void CurrentNodeChanged(const CQBXID& id) = 0;
    virtual void NodeExpanded(const CQBXID& id) = 0;
    virtual void SelectorCommand(SEL_COMMAND command, const CQBXID& id, void* pData) = 0;
    // True when the recipient handled the double click.
    virtual bool ElementDblClick(CElement* pElement) = 0;
    virtual void ReplaceID(const CQBXID& oldID, const CQBXID& newID) = 0;

protected:
    ~CSelectorEvents() = default;
};

class CSelectorEventInformer {
public:
    // A recipient already registered is asserted and not added again: a
    // recipient is called once per event.
    void AddRecipient(CSelectorEvents* pRecipient);
    void RemoveRecipient(CSelectorEvents* pRecipient);
    bool IsEmpty() const { return m_listRecipients.empty(); }

    // Each walks a copy of the list, so a recipient may add or remove
    // recipients (itself too) while it is called.
    void FireCurrentNodeChanging(const CQBXID& id) const;
    void FireCurrentNodeChanged(const CQBXID& id) const;
    void FireNodeExpanded(const CQBXID& id) const;
    void FireSelectorCommand(SEL_COMMAND command, const CQBXID& id, void* pData) const;
    // Stops at the first recipient that handled it.
    bool FireElementDblClick(CElement* pElement) const;
    void FireReplaceID(const CQBXID& oldID, const CQBXID& newID) const;

private:
    std::list<CSelectorEvents*> m_listRecipients;
};
