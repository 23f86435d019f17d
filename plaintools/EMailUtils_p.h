// Internal to plaintools and its tests: the e-mail address test behind
// IsValidURL and CollectEMails.
#pragma once

#include <cstddef>

// Whether an e-mail address ("mailto:" in front allowed and counted) begins
// at text; length receives its length. localEnd, when not null, receives
// where the walk of the local part stopped (at "@" or at the character that
// ended it), also when the test fails.
bool MatchMailAddress(const char* text, std::size_t& length, std::size_t* localEnd);
