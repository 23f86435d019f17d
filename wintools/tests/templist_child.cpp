// A second run of the program for the temporary-file tests, using the
// process's list of temporary files as the program does:
//   hold <file>...   registers the files, prints "ready", then waits until
//                    its input ends and exits normally
//   start <file>...  starts (adopting what dead runs left), prints
//                    "adopted <n>", registers the files and exits normally
#include "wintools/TempListInstance.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    bool hold = std::strcmp(argv[1], "hold") == 0;
    if (!hold && std::strcmp(argv[1], "start") != 0)
        return 2;
    int adopted = GetTempListInstance().GetCount();
    for (int i = 2; i < argc; ++i)
        DeleteFileOnExit(argv[i]);
    if (hold) {
        std::printf("ready\n");
        std::fflush(stdout);
        char buffer[64];
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
        return 0;
    }
    std::printf("adopted %d\n", adopted);
    return 0;
}
