// The desktop's search (Search > Find Items...): a query in the language
// qbx search reads, or one phrase, with letter case and whole words, over
// the whole open data file. The search map shows every item searched, a hit
// or a miss; the hits are listed by caption and the one picked (Go To, a
// double click) becomes the Selector's current item. Saved searches are the
// document's search folders of one search condition: Save keeps the
// dialog's search under the name given, picking one in the list brings it
// back, Delete drops it; every change goes to the settings file through the
// save function. Show as Filter hands the hits with their ancestors, as a
// tree filter, to the host, which shows them in the Selector instead of the
// whole tree. User-interface thread only.
#pragma once

#include "corestore/managers/FilterMgr.h"
#include "corestore/search/Search.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "widgetkit/SearchMap.h"

#include <functional>
#include <string>
#include <vector>

class CElement;
class CQBX;

namespace quillbox {

class CSearchDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 4430;
    static constexpr UINT kQueryId = 4431;
    static constexpr UINT kPhraseId = 4432;
    static constexpr UINT kCaseId = 4433;
    static constexpr UINT kWordsId = 4434;
    static constexpr UINT kSearchId = 4435;
    static constexpr UINT kResultsId = 4436;
    static constexpr UINT kGoToId = 4437;
    static constexpr UINT kSavedId = 4438;
    static constexpr UINT kNameId = 4439;
    static constexpr UINT kSaveId = 4440;
    static constexpr UINT kDeleteId = 4441;
    static constexpr UINT kCountId = 4442;
    static constexpr UINT kFilterId = 4443;

    // All must outlive the dialog. makeCurrent makes an item the Selector's
    // current one (false when it cannot); saveFolders writes the search
    // folders to the settings file (false when it could not).
    CSearchDlg(CQBX& document, CElement& root, std::function<bool(const CQBXID&)> makeCurrent,
               std::function<bool()> saveFolders, CWnd* parent = nullptr);
    ~CSearchDlg() override;

    // Runs the search of the fields; false (the user told why) when the
    // query is empty or does not parse.
    bool Search();
    const std::vector<CQBXID>& GetHits() const { return m_hits; }
    // The hit of the list becomes current; false when it is gone.
    bool GoToHit(int index);
    // Saved searches: the names in the list's order.
    std::vector<std::string> GetSavedNames() const;
    // Keeps the fields' search under the name (one of that name is
    // replaced); false, the user told, for an empty name or a failed write.
    bool SaveSearch(const std::string& name);
    // Puts the saved search into the fields and runs it.
    bool UseSavedSearch(int index);
    bool DeleteSavedSearch(int index);
    CSearchMap& GetMap() { return m_map; }
    // Who shows the last search's filter (false when it could not); the
    // button stays disabled without one.
    void SetShowFilter(std::function<bool(const CQBFilter&)> showFilter) { m_showFilter = std::move(showFilter); }
    // The hits of the last search as the Selector's rows; the dialog
    // closes. False when nothing was found or it could not be shown.
    bool ShowAsFilter();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    CSearchOptions ReadOptions() const;
    void ShowOptions(const CSearchOptions& options);
    void ShowSaved(int selected);
    // The visible folders that are saved searches, by position.
    std::vector<int> SavedPositions() const;

    CQBX& m_document;
    CElement& m_root;
    std::function<bool(const CQBXID&)> m_makeCurrent;
    std::function<bool()> m_saveFolders;
    CSearchMap m_map;
    HBITMAP m_hMatch = nullptr;
    CListBox m_results;
    CComboBox m_saved;
    std::vector<CQBXID> m_hits;
    std::function<bool(const CQBFilter&)> m_showFilter;
    // The last search's hits and their ancestors; owned by no document.
    CQBFilter m_result;
};

}  // namespace quillbox
