#include "plaintools/ProgramInfo.h"

#include "plaintools/ProgramVersion.h"

const char* GetProgramCaption()
{
    return "Quillbox 11";
}

std::string GetProductVersion()
{
    return QBX_PRODUCT_VERSION;
}
