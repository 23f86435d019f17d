// A local time as both faces write and read it: "YYYY-MM-DD HH:MM".
#pragma once

#include "platform/wintypes/timetypes.h"

#include <optional>
#include <string>

namespace qbxhost {

// The time written so; nullopt for any other text, with why it is none
// (" takes a time as ...", ": there is no such time as ...") in why.
std::optional<COleDateTime> ReadLocalTime(const std::string& text, std::string& why);

std::string LocalTimeText(const COleDateTime& t);

}  // namespace qbxhost
