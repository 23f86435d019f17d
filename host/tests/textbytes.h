// The bytes an item text holds (its RTF, HTML or plain text), unzipped.
#pragma once

#include "corestore/datafile/RowBytes.h"
#include "corestore/texts/MsgData.h"

#include <string>

namespace qbxtest {

inline std::string TextBytes(const CMsgData& data)
{
    CRowBytes bytes;
    data.GetBuffer(bytes);
    return std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
}

}  // namespace qbxtest
