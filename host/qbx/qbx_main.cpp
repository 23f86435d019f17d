// qbx: the command-line face of the program.
#include "host/QbxMain.h"

int main(int argc, char** argv)
{
    return qbxhost::RunQbxMain(argc, argv);
}
