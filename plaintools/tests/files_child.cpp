// A later or second process of the program for the tests of files deleted
// at start and of the help topic, run in the environment it was given.
//   add PATH...      list each path for deletion at the next start
//   start            what a start does: delete the listed files
//   topic TEXT       set the help topic
#include "plaintools/FileHelpers.h"
#include "plaintools/HelpContext.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string command = argv[1];
    if (command == "add") {
        for (int i = 2; i < argc; ++i)
            DeleteFileOnNextStartIfExists(argv[i]);
    } else if (command == "start" && argc == 2) {
        DeleteFilesOnStart();
    } else if (command == "topic" && argc == 3) {
        SetHelpContext(argv[2]);
    } else {
        return 2;
    }
    return 0;
}
