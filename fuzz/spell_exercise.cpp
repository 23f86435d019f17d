/*
 * Writes the input to a temporary file, selects it as a dictionary, then walks the same bytes as
 * one line of text. Position and length carry the walk from one parse to the next, and each word
 * found is compared with the line before it is spell checked.
 */
#include "fuzz/spell_exercise.h"

#include "platform/spell32/spell32.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace spellfuzz {

bool ExerciseSpelling(const std::uint8_t* data, std::size_t size, int* words)
{
    // Built once per process; the process id keeps parallel runs out of each other's file.
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/spell_fuzzer." + std::to_string(getpid()) + ".dic";
    }();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    close(fd);
    bool selected = SpellSelectUserDictionary(path.c_str(), nullptr) != 0;

    const char* line = reinterpret_cast<const char*>(data);
    int lineLength = static_cast<int>(size);
    int position = 0;
    int length = 0;
    int found = 0;
    char word[kSpellMaxWord];
    while (SpellParseLine(line, word, &position, &length, lineLength) > 0) {
        if (length <= 0 || position < 0 || position + length > lineLength)
            std::abort();
        size_t copied = std::strlen(word);
        if (copied > static_cast<size_t>(length) || std::memcmp(word, line + position, copied) != 0)
            std::abort();
        StrStResult result;
        int ok = SpellCheckWord(word, 0, nullptr, &result);
        // Exactly one must hold: a nonzero return or SPELL_WORD_WRONG.
        if ((ok != 0) == ((result.dwFlags & SPELL_WORD_WRONG) != 0))
            std::abort();
        // Steps by the parsed length, since the copy in word may be shorter.
        position += length;
        ++found;
    }
    SpellSelectUserDictionary(nullptr, nullptr);
    unlink(path.c_str());
    if (words)
        *words = found;
    return selected;
}

}  // namespace spellfuzz
