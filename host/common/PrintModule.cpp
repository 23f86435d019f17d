/*
 * Has the printing module opened and casts the entry it gets to PrintItemsEntry.
 */
#include "host/common/PrintModule.h"

#include "host/common/HostModule.h"

namespace qbxhost {

PrintItemsEntry LoadPrintModule(std::string& why)
{
    return reinterpret_cast<PrintItemsEntry>(OpenHostModule(kPrintModule, "QBX_PRINT_MODULE", "printing", kPrintEntry, why));
}

}  // namespace qbxhost
