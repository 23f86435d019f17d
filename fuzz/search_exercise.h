// The body of the search query fuzz target, shared with the test that
// replays its corpus: arbitrary bytes as a query of the search language
// and, after a zero byte, a text to evaluate it on (a fixed text when there
// is none). False only when the program itself misbehaved. One thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Tokenizes, parses, describes and evaluates the query: the parse error is
// one of the language's codes, a tree is described exactly when it parses,
// a phrase always builds, and evaluating twice gives the same answer.
bool ExerciseSearchQuery(const std::uint8_t* data, std::size_t size);
