// The open flags of the framework's file object, with their values, as
// callers pass them to code that opens a file for them.
#pragma once

#include "platform/wintypes/wintypes.h"

namespace fileflags {

constexpr UINT modeRead = 0x0000;
constexpr UINT modeWrite = 0x0001;
constexpr UINT modeReadWrite = 0x0002;
constexpr UINT modeAccessMask = 0x0003;
constexpr UINT shareCompat = 0x0000;
constexpr UINT shareExclusive = 0x0010;
constexpr UINT shareDenyWrite = 0x0020;
constexpr UINT shareDenyRead = 0x0030;
constexpr UINT shareDenyNone = 0x0040;
constexpr UINT modeNoInherit = 0x0080;
constexpr UINT modeCreate = 0x1000;
constexpr UINT modeNoTruncate = 0x2000;
constexpr UINT typeText = 0x4000;
constexpr UINT typeBinary = 0x8000;

}  // namespace fileflags
