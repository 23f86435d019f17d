// The bodies of the mail fuzz targets, shared with the test that replays
// their corpora. Each takes arbitrary bytes as what comes from outside
// (filter rules and the texts of a message, header texts of addresses) and
// runs the model's readers over them; the answer is false only when the
// program itself misbehaved. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as a filter rule and the texts it is evaluated over: the rule,
// then each text, separated by zero bytes. The rule is evaluated as given
// and upper-cased as a filter does; evaluating twice gives the same answer,
// the parser stops inside the rule and its program never holds more steps
// than the rule has tokens.
bool ExerciseFilterRule(const std::uint8_t* data, std::size_t size);

// The bytes as header texts (separated by zero bytes): each split by a
// message's address fields, by ParseFromField, by a delivery's address list
// and by an address list filled from it; every address found is non-empty
// and a delivery given the addresses finds each one that has no mark of
// the address list's ends at its own.
bool ExerciseMailAddresses(const std::uint8_t* data, std::size_t size);
