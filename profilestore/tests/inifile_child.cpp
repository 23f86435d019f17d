// Saves two versions of a settings file in turn until it is killed, and
// prints a line after each finished save: inifile_child <path>.
#include "profilestore/IniFile.h"
#include "profilestore/tests/inifile_helpers.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    CIniFile a("", true), b("", true);
    inifiletest::Fill(a, 2000, "a");
    inifiletest::Fill(b, 2000, "b");
    a.SetFullFileName(argv[1]);
    b.SetFullFileName(argv[1]);
    for (unsigned n = 0;; ++n) {
        if (!(n % 2 ? b : a).Save())
            return 1;
        std::printf("saved %u\n", n);
        std::fflush(stdout);
    }
}
