// The date of a received message: its "date" header (RFC 5322 form, with the
// obsolete two-digit years and named zones) as seconds since 1970 UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CBRnMessage;

// Parses "[weekday,] day month year hh:mm[:ss] zone"; nullopt for a form it
// does not know: fewer than five fields, an unknown month, a day outside 1 to
// 31, a year outside 1970 to 3000 (two-digit years 70 to 99 are 1970 to 1999,
// 0 to 69 2000 to 2069). An unknown zone counts as UTC.
std::optional<std::int64_t> ParseMessageDate(const std::string& text);
// The parsed "date" header of the message; nullopt without one.
std::optional<std::int64_t> GetMessageDate(const CBRnMessage& message);
