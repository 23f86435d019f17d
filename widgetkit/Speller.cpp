/*
 * Checks words against the spelling library and keeps the user's several dictionaries in step with
 * the one the library has selected. ResetUserDict merges the listed files into a temporary
 * dictionary and copies that to a snapshot; words in the merged file but not in the snapshot are
 * the ones added since, and they go to the active dictionary on the next reset or on destruction.
 * Steps that select another dictionary finish by selecting the merged or the previous one again,
 * because later checks run against whatever is selected.
 */
#include "widgetkit/Speller.h"

#include "widgetkit/SpellCorrectionDlg.h"

#include "foundation/QBXException.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "plaintools/FileSystem.h"
#include "wintools/TempListInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSlack = 2048;
constexpr int kLimit = 32001;

void Tell(const char* text)
{
    MessageBox(nullptr, text, nullptr, MB_OK);
}

// Adds a separator only where one is needed: "a" and then "b" gives "a\rb", while a list that is
// empty or already ends in a CR gets none.
void AppendEntry(std::string& list, const std::string& path)
{
    if (!list.empty() && list.back() != '\r')
        list += '\r';
    list += path;
}

}  // namespace

// ---- CUserDictionary ----------------------------------------------------------

CUserDictionary::~CUserDictionary()
{
    Release();
}

void CUserDictionary::Release()
{
    // Swapping with an empty vector gives the memory back; clear() would keep it allocated.
    std::vector<char>().swap(m_text);
    m_nLength = 0;
    m_nLength2 = 0;
    m_nCapacity = 0;
}

int CUserDictionary::Read(const std::string& path)
{
    Release();
    // A missing file is an empty dictionary; one that is there and cannot be
    // read is an error, not silently empty.
    std::string bytes;
    // The largest file accepted is 32001 - 2048 - 1 = 29952 bytes.
    const int error = fsutil::ReadFile(path, &bytes, kLimit - kSlack - 1);
    if (error == EFBIG) {
        Tell("User dictionary too large.");
        return 0;
    }
    if (error != 0 && error != ENOENT) {
        Tell("Error reading the user dictionary file");
        return 0;
    }
    try {
        // The zero bytes after the text end it as a C string, which GetUserList relies on.
        m_text.assign(bytes.size() + kSlack, '\0');
    } catch (const std::bad_alloc&) {
        Tell("Unable to allocate memory for the user dictionary.");
        return 0;
    }
    std::copy(bytes.begin(), bytes.end(), m_text.begin());
    m_nLength = static_cast<int>(bytes.size());
    m_nLength2 = m_nLength;
    m_nCapacity = m_nLength + kSlack - 1;
    return 1;
}

const char* CUserDictionary::GetUserList() const
{
    return m_text.empty() ? "" : m_text.data();
}

void CUserDictionary::FillList(std::vector<std::string>& list) const
{
    std::string text = GetUserList();
    size_t start = 0;
    // The last piece has no comma after it, so its end is the text's size and start then passes
    // the size, which ends the loop. "a,,b" gives "a" and "b"; the empty piece is skipped.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            list.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// ---- CSpeller: the list of dictionaries ------------------------------------------

CSpeller::~CSpeller()
{
    try {
        SaveNewWordsToActiveDictionary();
        ReleaseMergedUserDictionary();
    } catch (...) {
        // A destructor must not throw; the temporary files go at exit anyway.
    }
}

void CSpeller::GetUserDictionaries(std::vector<std::string>& list) const
{
    list.clear();
    size_t start = 0;
    while (start <= m_strUserDictionaries.size()) {
        size_t end = m_strUserDictionaries.find('\r', start);
        if (end == std::string::npos)
            end = m_strUserDictionaries.size();
        if (end > start)
            list.push_back(m_strUserDictionaries.substr(start, end - start));
        start = end + 1;
    }
}

void CSpeller::SetUserDictionaries(const std::vector<std::string>& list)
{
    m_strUserDictionaries.clear();
    for (const std::string& path : list)
        AppendEntry(m_strUserDictionaries, path);
}

void CSpeller::AddUserDictionary(const std::string& path)
{
    AppendEntry(m_strUserDictionaries, path);
}

void CSpeller::RemoveUserDictionary(int index)
{
    std::string& list = m_strUserDictionaries;
    if (index <= 0) {
        size_t pos1 = list.find('\r');
        if (index < 0 || list.empty()) {
            _brassert_("pos1 < m_csUserDictionaries.GetLength() - 1", __FILE__, __LINE__);
            CQBXException::RaiseError(nullptr, "pos1 < m_csUserDictionaries.GetLength() - 1", __FILE__, __LINE__);
        }
        // The first entry has no separator before it, so the one after it goes: "a\rb\rc" becomes
        // "b\rc". A sole entry leaves the list empty.
        list.erase(0, pos1 == std::string::npos ? list.size() : pos1 + 1);
        return;
    }
    size_t pos1 = std::string::npos;
    size_t from = 0;
    // Finds the separator in front of the entry. For index 1 in "a\rb\rc" pos1 is 1 and the next
    // separator is at 3, so "\rb" is erased and "a\rc" is left. Index 3 runs out of separators and
    // raises.
    for (int i = 0; i < index; ++i) {
        pos1 = list.find('\r', from);
        if (pos1 == std::string::npos)
            break;
        from = pos1 + 1;
    }
    if (pos1 == std::string::npos || pos1 == 0) {
        _brassert_("pos1 > 0", __FILE__, __LINE__);
        CQBXException::RaiseError(nullptr, "pos1 > 0", __FILE__, __LINE__);
    }
    size_t end = list.find('\r', pos1 + 1);
    list.erase(pos1, (end == std::string::npos ? list.size() : end) - pos1);
}

// ---- CSpeller: the merged dictionary ---------------------------------------------

int CSpeller::ResetUserDict(const char* newActive, std::string* oldActive)
{
    SpellSelectUserDictionary(nullptr, nullptr);
    // Must run before the active name changes and before the merged files are removed: the new
    // words belong to the old active dictionary and are found by reading those files.
    SaveNewWordsToActiveDictionary();
    if (oldActive)
        *oldActive = m_strActiveDictionary;
    if (newActive)
        m_strActiveDictionary = newActive;
    ReleaseMergedUserDictionary();
    CreateMegredUserDictionary();
    // No merged file (no temporary name) is a failed selection, not a
    // deselection.
    int result = m_strMergedDictionary.empty() ? 0 : SpellSelectUserDictionary(m_strMergedDictionary.c_str(), nullptr);
    // A later success does not clear the flag; it stays set until SetDictError resets it.
    if (!result)
        m_bDictError = TRUE;
    return result;
}

void CSpeller::CreateMegredUserDictionary()
{
    ReleaseMergedUserDictionary();
    std::string merged = FileSystem::GetTempFileNameA();
    if (merged.empty()) {
        _brassert_("!csMerged.IsEmpty()", __FILE__, __LINE__);
        return;
    }
    DeleteFileOnExit(merged.c_str());
    m_strMergedDictionary = merged;
    MergeUserDictionaries(merged);

    std::string snapshot = FileSystem::GetTempFileNameA();
    bool bRes = !snapshot.empty();
    if (bRes) {
        DeleteFileOnExit(snapshot.c_str());
        // The copy is taken after merging and before any word is added, so that a later difference
        // between the two files means new words.
        bRes = fsutil::CopyFile(merged, snapshot) == 0;
        m_strSnapshot = snapshot;
    }
    QBX_ASSERT(bRes);
}

void CSpeller::ReleaseMergedUserDictionary()
{
    if (m_strMergedDictionary.empty())
        return;
    for (const std::string* path : {&m_strMergedDictionary, &m_strSnapshot}) {
        if (!path->empty() && FileSystem::FileExists(path->c_str()))
            FileSystem::RemoveFile(path->c_str());
    }
    // An empty merged name is the sign that nothing is merged; saving and releasing both return at
    // once on it.
    m_strMergedDictionary.clear();
    m_strSnapshot.clear();
}

void CSpeller::MergeUserDictionaries(const std::string& target)
{
    std::vector<std::string> list;
    GetUserDictionaries(list);
    for (const std::string& source : list)
        AppendDictionary(source, target);
}

void CSpeller::AppendDictionary(const std::string& source, const std::string& target)
{
    // A listed dictionary that does not exist adds nothing to the merge and is no error.
    if (!FileSystem::FileExists(source.c_str()))
        return;
    std::vector<std::string> words;
    bool bOk = ReadDictionary(source, words);
    QBX_ASSERT(bOk);
    AppendDictionary(words, target);
}

void CSpeller::AppendDictionary(const std::vector<std::string>& words, const std::string& target)
{
    std::string previous;
    // The library adds words to its selected dictionary, so the target is selected for the loop
    // and the previous one is put back afterwards.
    int nRes = SpellSelectUserDictionary(target.c_str(), &previous);
    QBX_ASSERT(0 != nRes);
    for (const std::string& word : words)
        SpellAddWord(word.c_str());
    nRes = SpellSelectUserDictionary(previous.c_str(), nullptr);
    QBX_ASSERT(0 != nRes);
}

bool CSpeller::ReadDictionary(const std::string& path, std::vector<std::string>& list)
{
    CUserDictionary dictionary;
    if (!dictionary.Read(path))
        return false;
    dictionary.FillList(list);
    return true;
}

// Compares the merged file with the snapshot. Only additions are carried over: a word in the
// snapshot but no longer in the merged file is not removed from the active dictionary here.
void CSpeller::SaveNewWordsToActiveDictionary()
{
    if (m_strMergedDictionary.empty())
        return;
    std::vector<std::string> merged;
    std::vector<std::string> snapshot;
    ReadDictionary(m_strMergedDictionary, merged);
    ReadDictionary(m_strSnapshot, snapshot);
    std::set<std::string> known(snapshot.begin(), snapshot.end());
    std::vector<std::string> added;
    for (const std::string& word : merged) {
        // insert reports true only for a word not seen before, so repeats are dropped too:
        // snapshot "cat" and merged "cat,dog,dog" give just "dog".
        if (known.insert(word).second)
            added.push_back(word);
    }
    if (!added.empty()) {
        if (!m_strActiveDictionary.empty())
            AppendDictionary(added, m_strActiveDictionary);
        // Recording the words in the snapshot keeps the next save from adding them to the active
        // dictionary again.
        AppendDictionary(added, m_strSnapshot);
    }
    SpellSelectUserDictionary(m_strMergedDictionary.c_str(), nullptr);
}

// ---- CSpeller: checking ------------------------------------------------------------

int CSpeller::SpellWord(const char* word, UINT mode, HWND owner, StrStResult* result)
{
    StrStResult local;
    StrStResult& out = result ? *result : local;
    const std::string text = word ? word : "";
    if (SpellCheckWord(word, 0, owner, &out))
        return 1;
    // The match is exact, including case, and the word still counts as wrong: the result is 0 with
    // the flag set.
    if (m_ignored.count(text)) {
        out.dwFlags |= SPELL_WORD_IGNORED;
        return 0;
    }
    if ((mode & kOfferCorrections) == 0)
        return 0;
    CSpellCorrectionDlg dialog(text, SpellSuggestWords(word));
    switch (dialog.DoModal()) {
    case IDOK: {
        const std::string& replacement = dialog.GetReplacement();
        std::size_t n = std::min(replacement.size(), static_cast<std::size_t>(kSpellMaxWord - 1));
        // When the text is cut, the cut must not split a UTF-8 character. If it falls between the
        // bytes C3 and A9, the byte at n is A9, and A9 & C0 is 80, so n steps back and the whole
        // character is left out.
        while (n > 0 && n < replacement.size() && (static_cast<unsigned char>(replacement[n]) & 0xC0) == 0x80)
            --n;
        replacement.copy(out.szReplacement, n);
        out.szReplacement[n] = '\0';
        break;
    }
    case CSpellCorrectionDlg::kIgnored:
        m_ignored.insert(text);
        out.dwFlags |= SPELL_WORD_IGNORED;
        break;
    case CSpellCorrectionDlg::kAdded:
        ToUserDict(word);
        break;
    // Any other way of closing the dialog, Cancel included, counts as stopping the check.
    default: out.dwFlags |= SPELL_CHECK_CANCELLED; break;
    }
    return 0;
}

int CSpeller::ParseLine(const char* line, char* word, int* position, int* length, int lineLength)
{
    return SpellParseLine(line, word, position, length, lineLength);
}

// All three files must change together. A word put only in the merged file would be saved to the
// active dictionary again as new, and one deleted from the snapshot but left in the merged file
// would come back the same way. The merged dictionary goes last so that it stays selected.
int CSpeller::ToEachDictionary(const char* word, int (*call)(const char*))
{
    SpellSelectUserDictionary(m_strActiveDictionary.c_str(), nullptr);
    int result = call(word);
    if (!m_strSnapshot.empty()) {
        SpellSelectUserDictionary(m_strSnapshot.c_str(), nullptr);
        call(word);
    }
    if (!m_strMergedDictionary.empty()) {
        SpellSelectUserDictionary(m_strMergedDictionary.c_str(), nullptr);
        call(word);
    }
    return result;
}

int CSpeller::ToUserDict(const char* word)
{
    return ToEachDictionary(word, SpellAddWord);
}

int CSpeller::DelUserWord(const char* word)
{
    return ToEachDictionary(word, SpellDeleteWord);
}
