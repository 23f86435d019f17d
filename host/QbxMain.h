// What qbx's main does, for the program and for a test build of it that
// puts a file system of its own in place first: the command line run, its
// exit code returned. Main thread, once per process.
#pragma once

namespace qbxhost {

int RunQbxMain(int argc, char** argv);

}  // namespace qbxhost
