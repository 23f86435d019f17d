// The program's link to the spelling library (platform/spell32): the
// user's spelling options and the list of the user's dictionaries. The
// library checks against one user dictionary at a time, so all of the
// user's dictionaries are merged into one temporary dictionary; words added
// while checking reach the user's active dictionary once. A user dictionary
// file holds words separated by commas. User-interface thread only; the
// library's selected dictionary is process-wide.
#pragma once

#include "platform/spell32/spell32.h"

#include <set>
#include <string>
#include <vector>

// One dictionary file read into memory: its bytes followed by at least 2048
// zero bytes.
class CUserDictionary {
public:
    CUserDictionary() = default;
    virtual ~CUserDictionary();
    CUserDictionary(const CUserDictionary&) = delete;
    CUserDictionary& operator=(const CUserDictionary&) = delete;

    // Reads the file: 1 on success (a missing file is an empty dictionary);
    // 0 after telling the user (a box with only OK) when it is too large
    // (length + 2048 reaches 32001), cannot be read, or memory runs out.
    int Read(const std::string& path);
    // Adds every non-empty piece between commas.
    void FillList(std::vector<std::string>& list) const;
    // The text, up to its first zero byte; "" when empty.
    const char* GetUserList() const;
    void Release();

private:
    std::vector<char> m_text;    // empty when nothing is held
    int m_nLength = 0;
    int m_nLength2 = 0;
    int m_nCapacity = 0;
};

class CSpeller {
public:
    CSpeller() = default;
    // Saves new words, then releases the merged dictionary.
    virtual ~CSpeller();
    CSpeller(const CSpeller&) = delete;
    CSpeller& operator=(const CSpeller&) = delete;

    BOOL GetCheckDocCaptions() const { return m_bCheckDocCaptions; }
    void SetCheckDocCaptions(BOOL check) { m_bCheckDocCaptions = check; }
    BOOL GetCheckTopicCaptions() const { return m_bCheckTopicCaptions; }
    void SetCheckTopicCaptions(BOOL check) { m_bCheckTopicCaptions = check; }
    BOOL GetWarnMisspelled() const { return m_bWarnMisspelled; }
    void SetWarnMisspelled(BOOL warn) { m_bWarnMisspelled = warn; }
    BOOL GetHighlightMisspelled() const { return m_bHighlightMisspelled; }
    void SetHighlightMisspelled(BOOL highlight) { m_bHighlightMisspelled = highlight; }
    // True after the merged dictionary could not be selected.
    BOOL GetDictError() const { return m_bDictError; }
    void SetDictError(BOOL error) { m_bDictError = error; }
    const std::string& GetDefaultDictionary() const { return m_strDefaultDictionary; }
    void SetDefaultDictionary(const std::string& path) { m_strDefaultDictionary = path; }
    void EmptyDefaultDictionary() { m_strDefaultDictionary.clear(); }

    // The paths, one CR between two.
    const std::string& GetUserDictionaries() const { return m_strUserDictionaries; }
    // Empties the list, then adds every non-empty path.
    void GetUserDictionaries(std::vector<std::string>& list) const;
    void SetUserDictionaries(const std::vector<std::string>& list);
    void AddUserDictionary(const std::string& path);
    void ClearUserDictionaries() { m_strUserDictionaries.clear(); }
    // Removes the entry of that 0-based index with one separator; raises
    // CQBXException for an index past the entries.
    void RemoveUserDictionary(int index);

    // Saves new words, takes the new active dictionary (when given; the old
    // one to oldActive when given), rebuilds the merged dictionary from the
    // list and selects it: the library's result, non-zero on success.
    int ResetUserDict(const char* newActive = nullptr, std::string* oldActive = nullptr);
    const std::string& GetActiveDictionary() const { return m_strActiveDictionary; }
    const std::string& GetMergedDictionary() const { return m_strMergedDictionary; }

    // Mode bit kOfferCorrections: a wrong word goes to the correction
    // dialog (CSpellCorrectionDlg), whose choice comes back in the result:
    // the replacement, SPELL_WORD_IGNORED (every later check of the word
    // this session sets it too), nothing after the word went to the user
    // dictionary, SPELL_CHECK_CANCELLED. Non-zero when the word is correct.
    static constexpr UINT kOfferCorrections = 0x2;
    int SpellWord(const char* word, UINT mode, HWND owner, StrStResult* result);
    int ParseLine(const char* line, char* word, int* position, int* length, int lineLength);
    // Adds the word to the active dictionary, the snapshot and the merged
    // dictionary, which stays selected; the first addition's result.
    int ToUserDict(const char* word);
    // The same, deleting the word.
    int DelUserWord(const char* word);

private:
    void CreateMegredUserDictionary();
    void ReleaseMergedUserDictionary();
    void MergeUserDictionaries(const std::string& target);
    void AppendDictionary(const std::string& source, const std::string& target);
    void AppendDictionary(const std::vector<std::string>& words, const std::string& target);
    void SaveNewWordsToActiveDictionary();
    void SaveChangesToActiveDictionary() { SaveNewWordsToActiveDictionary(); }
    static bool ReadDictionary(const std::string& path, std::vector<std::string>& list);
    // Runs the library's call on the active dictionary, the snapshot and the
    // merged dictionary in turn; the first result.
    int ToEachDictionary(const char* word, int (*call)(const char*));

    BOOL m_bCheckDocCaptions = FALSE;
    BOOL m_bCheckTopicCaptions = FALSE;
    BOOL m_bWarnMisspelled = FALSE;
    BOOL m_bHighlightMisspelled = FALSE;
    BOOL m_bDictError = FALSE;
    std::string m_strDefaultDictionary;
    std::string m_strUserDictionaries;
    std::string m_strMergedDictionary;
    std::string m_strSnapshot;
    std::string m_strActiveDictionary;
    std::set<std::string> m_ignored;   // words the user ignored this session
};
