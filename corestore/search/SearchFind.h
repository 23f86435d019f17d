// Find-next in the item windows: the state of stepping through items with one
// term, and the control of a form window at which the next find goes on.
#pragma once

#include "corestore/search/SearchKey.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CNode;
class CWnd;

// One match of a find-next in a window: its text, the control it lies in and
// a number the window gives it.
struct CFindNextItem {
    std::string m_sText;
    UINT m_nControlID = 0;
    std::int32_t m_nNumber = 0;
    // A text that may be selected and replaced in place.
    bool m_bReplaceable = false;
};
using CFindNextInfo = std::vector<CFindNextItem>;

// The index of the entry at which a find in the dialog goes on: from the
// focused window on, in the dialog's tab order, the first window that is the
// control of an entry gives that entry (the first such). onFocus: that window
// is the focused one. -1 without a dialog, without focus, with the focus
// outside the dialog, or when no window of the walk has an entry.
int GetNearestControl(const CWnd* dialog, const CFindNextInfo& info, bool& onFocus);

// The find-next state of one term, kept by the item windows as they step.
class CSearchFind {
public:
    // The part of an item not searched.
    static constexpr std::int32_t kNotSearched = -2;
    // A part not searched yet in the current item.
    static constexpr std::int32_t kNotStarted = -1;

    // The key is made from the term alone (no search scope).
    explicit CSearchFind(const CSearchSubKey& term);
    // The key points into this object's tree.
    CSearchFind(const CSearchFind&) = delete;
    CSearchFind& operator=(const CSearchFind&) = delete;

    CSearchKey& GetSearchKey() { return m_Key; }
    const CSearchSubKey& GetSearchSubKey() const { return m_Term; }
    // Both parts of the next item start again.
    void MoveToNextItem(CNode* node);

    // How a replace in an item's caption goes: 1, 3 and 4 ask the item's
    // window first, any other value replaces without asking.
    std::int32_t m_nReplaceMode = 0;
    // The windows' switches; the sixth starts true.
    std::array<bool, 13> m_abSwitches {false, false, false, false, false, true, false, false, false, false, false, false, false};
    std::string m_sText;
    bool m_bSwitch14 = false;
    bool m_bSwitch15 = false;
    // Set to kReplaceAsking before a window is asked about a caption; the
    // window answers kReplaceEverywhere to replace every occurrence in it.
    static constexpr std::int32_t kReplaceAsking = 1;
    static constexpr std::int32_t kReplaceEverywhere = 5;
    std::int32_t m_nReplaceStatus = 0;
    // Where the find stands in the current item's caption and body: an offset,
    // kNotStarted or kNotSearched.
    std::int32_t m_nCaptionState = kNotStarted;
    std::int32_t m_nBodyState = kNotStarted;
    CNode* m_pNode = nullptr;
    CNode* m_pStartNode = nullptr;
    // The walk came back to the item where the find began: its caption is
    // not searched again.
    bool m_bStartCaptionDone = false;

    // The walk through the tree (CElement::Find): what it searches, and
    // whether it stays at one item (answering m_bOnlyThisItemAnswer there).
    bool m_bSearchCaptions = true;
    bool m_bSearchBodies = true;
    bool m_bOnlyThisItem = false;
    bool m_bOnlyThisItemAnswer = false;
    // The user pressed Escape: every later step answers false.
    bool m_bStopped = false;

    // One find or replace in an editor's text.
    enum EEditorMode : std::int32_t { ModeFind = 0, ModeReplace = 1, ModeReplaceAll = 2, ModeReplaceAllExact = 3,
                                      ModeFindNext = 4 };
    enum EEditorResult : std::int32_t { ResultNone = 0, ResultNotFound = 1, ResultReplaced = 2, ResultSelected = 3 };
    std::int32_t m_nMode = ModeFind;
    // The next find starts at the caret instead of the selection; flips on
    // every miss, cleared on every hit.
    bool m_bRestart = false;
    bool m_bFound = false;
    bool m_bBackward = false;
    std::int32_t m_nReplaceCount = 0;
    std::string m_sReplacement;
    std::int32_t m_nResult = ResultNone;

private:
    CSearchSubKey m_Term;
    CSearchBoolProcessing m_BoolProcessing;
    CSearchKey m_Key;
};
