// The printing module: the print views, the print engine and the printers,
// in a library of their own that qbx opens only when it prints, so that its
// other commands load neither the window layer nor Qt nor CUPS. The desktop
// program links it. Main thread only.
#pragma once

#include "corestore/tree/QBXID.h"

#include <string>
#include <vector>

class CQBX;
class CQBXContext;

namespace qbxhost {

struct CPrintRequest {
    // The open document and the view context whose expanded topics print
    // their children.
    CQBX* pDocument = nullptr;
    CQBXContext* pContext = nullptr;
    // In print order.
    std::vector<CQBXID> items;
    // The environment of the settings file's "Print Environments" by name;
    // empty: the current one.
    std::string environment;
    // A PDF file to write; empty: the environment's printer.
    std::string output;
    // The settings file.
    std::string settingsPath;
    std::string jobName;
};

// 0 when printed; otherwise 1 with a sentence in why.
using PrintItemsEntry = int (*)(const CPrintRequest& request, std::string& why);

constexpr const char* kPrintModule = "libqbxprinting.so";
constexpr const char* kPrintEntry = "qbx_print_items";

// The module's entry (OpenHostModule; the environment's QBX_PRINT_MODULE
// names another file); null, with why, when it is missing or answers none.
PrintItemsEntry LoadPrintModule(std::string& why);

}  // namespace qbxhost
