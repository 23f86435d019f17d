/*
 * Checks, suggests and splits words from one process-wide state: a Hunspell dictionary loaded on
 * first need and an optional user word list. The public calls hold the state's mutex while they
 * touch it, and the helpers that receive the state or its word list rely on that. Words and lines
 * come in as UTF-8 and are converted on the way to and from a main dictionary in another encoding.
 * Adding or deleting a word changes the list in memory first, then rewrites its file, and puts the
 * list back when the write fails.
 */
#include "platform/spell32/spell32.h"

#include "platform/fsutil/fsutil.h"
#include "platform/wintypes/unicode.h"

#include <hunspell/hunspell.hxx>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kDefaultMainDictionary = "/usr/share/hunspell/en_US";

// Converts between encodings; false when the text does not convert.
bool Convert(const std::string& text, const char* from, const char* to, std::string& out)
{
    // iconv_open takes the target encoding first, the reverse of this function's own order.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    std::string input = text;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // E2BIG only says that the 256-byte buffer is full; iconv has moved in and inLeft on, so
        // the next round continues there. Any other error ends the work, and out then holds just
        // the part converted so far.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    return ok;
}

bool IsUtf8Name(const std::string& encoding)
{
    return strcasecmp(encoding.c_str(), "UTF-8") == 0 || strcasecmp(encoding.c_str(), "UTF8") == 0;
}

// One code point of UTF-8 at pos; a byte that starts no valid sequence is
// returned as itself with length 1 and marked invalid.
char32_t DecodeAt(const char* text, size_t size, size_t pos, size_t& length, bool& valid)
{
    // The lead byte is read before size is looked at, so pos must be below size.
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >>
    // 4 is 0xE, so 3. A continuation byte such as 0x80 matches none and gives 0.
    size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    valid = need != 0 && pos + need <= size && IsValidUtf8(std::string_view(text + pos, need));
    if (!valid) {
        length = 1;
        return lead;
    }
    length = need;
    if (need == 1)
        return lead;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 80 99
    // goes 0x2, 0x80, 0x2019.
    char32_t cp = lead & (0x7F >> need);
    for (size_t i = 1; i < need; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    return cp;
}

bool IsLetter(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    // Blanks and punctuation of Latin-1 and of the general punctuation block.
    if (cp < 0xC0)
        return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
    // The multiplication and division signs sit among the Latin-1 letters.
    if (cp == 0xD7 || cp == 0xF7)
        return false;
    if (cp >= 0x2000 && cp <= 0x206F)
        return false;
    if (cp == 0x3000 || cp == 0xFEFF)
        return false;
    return true;
}

// The two containers hold the same words: the vector keeps the order for writing, the set answers
// lookups and bars duplicates. A change to one must be made to the other.
struct SDictionaryFile {
    std::string path;
    std::vector<std::string> words;    // in the file's order
    std::set<std::string> index;
};

struct SState {
    std::mutex mutex;
    // Set even when loading fails, so that missing files are not looked for again on each call;
    // SpellSetMainDictionary clears it.
    bool mainTried = false;
    std::string mainBase = kDefaultMainDictionary;
    std::unique_ptr<Hunspell> main;
    std::string mainEncoding;
    std::set<char32_t> wordChars;      // the main dictionary's extra word characters
    std::unique_ptr<SDictionaryFile> user;
};

SState& State()
{
    // Never deleted, so calls made while the process's static objects are being destroyed still
    // find a live state.
    static SState* state = new SState;
    return *state;
}

bool FileReadable(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0;
}

// When nothing loads, mainEncoding keeps its former value, so it means something only while main
// is set.
void LoadMain(SState& state)
{
    if (state.mainTried)
        return;
    state.mainTried = true;
    state.main.reset();
    state.wordChars.clear();
    std::string aff = state.mainBase + ".aff";
    std::string dic = state.mainBase + ".dic";
    // The Hunspell constructor returns no status, so the files are checked before it runs.
    if (state.mainBase.empty() || !FileReadable(aff) || !FileReadable(dic))
        return;
    state.main = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    state.mainEncoding = state.main->get_dict_encoding();
    std::string chars = state.main->get_wordchars_cpp();
    if (!IsUtf8Name(state.mainEncoding)) {
        std::string converted;
        // The extra characters come in the dictionary's own encoding. If they do not convert,
        // there are none, and words are split by letters and the apostrophe alone.
        chars = Convert(chars, state.mainEncoding.c_str(), "UTF-8", converted) ? converted : std::string();
    }
    for (size_t pos = 0; pos < chars.size();) {
        size_t length = 0;
        bool valid = false;
        char32_t cp = DecodeAt(chars.data(), chars.size(), pos, length, valid);
        if (valid)
            state.wordChars.insert(cp);
        pos += length;
    }
}

// Reads a dictionary file: words separated by commas. A missing file is an
// empty dictionary; false for one that cannot be read or is too large.
bool ReadDictionaryFile(const std::string& path, SDictionaryFile& out)
{
    out.path = path;
    out.words.clear();
    out.index.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file succeeds with an empty list, and the path already stored lets a later
    // SpellAddWord create it.
    if (fd < 0)
        return errno == ENOENT;
    struct stat info {};
    // The size is checked before the buffer is allocated; a file of exactly the limit is still
    // read. A directory can be opened read-only too, hence the test for a regular file.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kSpellMaxDictionaryBytes) {
        close(fd);
        return false;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    // A file that became shorter after fstat ends the loop early; without the cut its zero filler
    // would become part of a word.
    bytes.resize(done);
    size_t start = 0;
    // For "a,,b" the pieces are "a", an empty one that is skipped, and "b"; then end is 4, start
    // becomes 5 and the loop stops.
    while (start <= bytes.size()) {
        size_t end = bytes.find(',', start);
        if (end == std::string::npos)
            end = bytes.size();
        if (end > start) {
            std::string word = bytes.substr(start, end - start);
            // A repeated word keeps its first place only.
            if (out.index.insert(word).second)
                out.words.push_back(std::move(word));
        }
        start = end + 1;
    }
    return true;
}

bool WriteDictionaryFile(const SDictionaryFile& dictionary)
{
    std::string bytes;
    for (const std::string& word : dictionary.words) {
        bytes += word;
        bytes += ',';
    }
    return fsutil::ReplaceFile(dictionary.path, bytes) == 0;
}

bool IsStorableWord(const std::string& word)
{
    // The longest storable word has 255 bytes, which leaves room for the terminating zero in a
    // kSpellMaxWord buffer.
    if (word.empty() || word.size() >= static_cast<size_t>(kSpellMaxWord) || !IsValidUtf8(word))
        return false;
    for (char c : word) {
        unsigned char u = static_cast<unsigned char>(c);
        // A comma inside a word would split it in two at the next reading.
        if (c == ',' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

bool InUserDictionary(const SState& state, const std::string& word)
{
    if (!state.user)
        return false;
    if (state.user->index.count(word))
        return true;
    // The looser matches work in one direction: "Quillbox" finds a stored "quillbox", but
    // "quillbox" does not find a stored "Quillbox".
    if (word.empty() || word[0] < 'A' || word[0] > 'Z')
        return false;
    std::string lowered = word;
    lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
    if (state.user->index.count(lowered))
        return true;
    // Just ASCII small letters count against this, so digits and characters beyond ASCII may stand
    // in a word all in capitals.
    bool allCapitals = true;
    for (char c : word) {
        if (c >= 'a' && c <= 'z')
            allCapitals = false;
    }
    if (!allCapitals)
        return false;
    for (size_t i = 1; i < lowered.size(); ++i) {
        if (lowered[i] >= 'A' && lowered[i] <= 'Z')
            lowered[i] = static_cast<char>(lowered[i] - 'A' + 'a');
    }
    // "QUILLBOX" matches "Quillbox" and "quillbox".
    if (state.user->index.count(lowered))
        return true;
    lowered[0] = word[0];
    return state.user->index.count(lowered) != 0;
}

bool InMainDictionary(SState& state, const std::string& word)
{
    LoadMain(state);
    if (!state.main)
        return false;
    if (IsUtf8Name(state.mainEncoding))
        return state.main->spell(word);
    std::string converted;
    // A word that the dictionary's encoding cannot express counts as unknown.
    return Convert(word, "UTF-8", state.mainEncoding.c_str(), converted) && state.main->spell(converted);
}

}  // namespace

int SpellCheckWord(const char* word, UINT, HWND, StrStResult* result)
{
    // Cleared before anything else, because the wrong-word flag is only added to the flags further
    // down.
    if (result) {
        result->dwFlags = 0;
        result->szReplacement[0] = '\0';
    }
    std::string text = word ? word : "";
    bool correct = false;
    if (!text.empty() && IsValidUtf8(text)) {
        SState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The user's words are asked first, so a hit there does not even load the main dictionary.
        correct = InUserDictionary(state, text) || InMainDictionary(state, text);
    }
    if (!correct && result)
        result->dwFlags |= SPELL_WORD_WRONG;
    return correct ? 1 : 0;
}

std::vector<std::string> SpellSuggestWords(const char* word, std::size_t maxCount)
{
    std::vector<std::string> out;
    std::string text = word ? word : "";
    if (text.empty() || !IsValidUtf8(text) || text.size() >= static_cast<size_t>(kSpellMaxWord))
        return out;
    SState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    LoadMain(state);
    if (!state.main)
        return out;
    const bool utf8 = IsUtf8Name(state.mainEncoding);
    std::string asked = text;
    if (!utf8 && !Convert(text, "UTF-8", state.mainEncoding.c_str(), asked))
        return out;
    for (const std::string& hit : state.main->suggest(asked)) {
        std::string shown = hit;
        // A suggestion that does not convert is left out and takes no place in maxCount.
        if (!utf8 && !Convert(hit, state.mainEncoding.c_str(), "UTF-8", shown))
            continue;
        if (out.size() >= maxCount)
            break;
        out.push_back(shown);
    }
    return out;
}

int SpellSelectUserDictionary(const char* path, std::string* previous)
{
    SState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The old path must be copied before the reset, which destroys it.
    if (previous)
        *previous = state.user ? state.user->path : std::string();
    // The old list goes before the new file is read, so a failed selection leaves none selected.
    state.user.reset();
    if (!path || !*path)
        return 1;
    auto dictionary = std::make_unique<SDictionaryFile>();
    if (!ReadDictionaryFile(path, *dictionary))
        return 0;
    state.user = std::move(dictionary);
    return 1;
}

int SpellParseLine(const char* line, char* word, int* position, int* length, int lineLength)
{
    if (word)
        word[0] = '\0';
    if (length)
        *length = 0;
    if (!line || !position || *position < 0)
        return 0;
    size_t size = lineLength < 0 ? std::strlen(line) : static_cast<size_t>(lineLength);
    SState& state = State();
    std::set<char32_t> wordChars;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        LoadMain(state);
        // Copied so that the line is split without the lock; a main dictionary set meanwhile does
        // not affect this call.
        wordChars = state.wordChars;
    }
    // Letters and digits of the dictionary make words; its other word
    // characters and the apostrophe count only between two of them.
    auto classify = [&](size_t pos, size_t& len) {
        // The result is 2 for a character that makes words, 1 for one that only joins, and 0 for
        // one that ends a word, as an invalid byte does.
        bool valid = false;
        char32_t cp = DecodeAt(line, size, pos, len, valid);
        if (!valid)
            return 0;
        if (IsLetter(cp) || (wordChars.count(cp) && cp >= '0' && cp <= '9'))
            return 2;
        if (cp == '\'' || wordChars.count(cp))
            return 1;
        return 0;
    };
    size_t pos = static_cast<size_t>(*position);
    size_t len = 0;
    // A start in the middle of a character is harmless: its continuation bytes are invalid alone
    // and are passed one at a time.
    while (pos < size && classify(pos, len) != 2)
        pos += len;
    if (pos >= size)
        return 0;
    size_t start = pos;
    size_t end = pos;
    // In "rock'n' roll" the first apostrophe has "n" after it and is kept; the second has a blank
    // after it and ends the word, giving "rock'n" with length 6.
    while (pos < size) {
        int kind = classify(pos, len);
        if (kind == 2) {
            pos += len;
            end = pos;
        } else if (kind == 1) {
            size_t next = 0;
            if (pos + len < size && classify(pos + len, next) == 2)
                pos += len;
            else
                break;
        } else {
            break;
        }
    }
    size_t wordLength = end - start;
    if (word) {
        size_t copy = wordLength;
        if (copy > static_cast<size_t>(kSpellMaxWord) - 1) {
            copy = static_cast<size_t>(kSpellMaxWord) - 1;
            // line[start + copy] is the first byte left out. If a two-byte character fills bytes
            // 254 and 255 of the word, copy steps from 255 back to 254, so the character is
            // dropped whole.
            while (copy > 0 && (static_cast<unsigned char>(line[start + copy]) & 0xC0) == 0x80)
                --copy;
        }
        std::memcpy(word, line + start, copy);
        word[copy] = '\0';
    }
    *position = static_cast<int>(start);
    if (length)
        *length = static_cast<int>(wordLength);
    // This is the full length even when the copy was cut. *position stays at the word's start, so
    // a caller walking the line adds this length to it before the next call.
    return static_cast<int>(wordLength);
}

int SpellAddWord(const char* word)
{
    SState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string text = word ? word : "";
    if (!state.user || !IsStorableWord(text))
        return 0;
    // A word already held succeeds without writing the file.
    if (state.user->index.count(text))
        return 1;
    state.user->words.push_back(text);
    state.user->index.insert(text);
    if (!WriteDictionaryFile(*state.user)) {
        // The lock is still held, so the last element is the word just added.
        state.user->words.pop_back();
        state.user->index.erase(text);
        return 0;
    }
    return 1;
}

int SpellDeleteWord(const char* word)
{
    SState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string text = word ? word : "";
    // Only the exact spelling is deleted, without the looser capital matching of a check.
    if (!state.user || !state.user->index.count(text))
        return 0;
    // The whole list is copied because putting the word back at the end would change the file's
    // order.
    std::vector<std::string> before = state.user->words;
    std::erase(state.user->words, text);
    state.user->index.erase(text);
    if (!WriteDictionaryFile(*state.user)) {
        state.user->words = std::move(before);
        state.user->index.insert(text);
        return 0;
    }
    return 1;
}

bool SpellSetMainDictionary(const std::string& basePath)
{
    SState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.mainBase = basePath;
    // Makes LoadMain run again; it drops the old dictionary first, so a base path without files
    // leaves no main dictionary.
    state.mainTried = false;
    LoadMain(state);
    return state.main != nullptr;
}

std::string SpellGetMainDictionary()
{
    SState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    LoadMain(state);
    // mainBase alone does not tell whether its files loaded, so it is returned only when main is
    // set.
    return state.main ? state.mainBase : std::string();
}
