// The body of the fuzz target for the recovery of a damaged data file with a
// whole backup beside it, shared with the test that replays its corpus.
// One thread; the fixed backup is made once per process.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as the damage done to a small data file whose ".bak" (a copy of
// it before the damage) lies beside it. The first byte chooses how:
//   0: the rest is the whole damaged file;
//   1: the rest is triples (16-bit offset, little-endian, then a byte) each
//      XORed into the file at the offset (modulo its size);
//   2: the rest replaces the file's item tree ("TREE"), the rest as it was;
//   3: the rest is triples as for 1, XORed into the file's item tree.
// The file is then recovered: either refused with the program's error, or
// the items rebuilt form a tree that saves into a new file that checks
// whole, of no more items than the input and the backup could give; the
// backup named, if any, is the ".bak"; neither the damaged file nor the
// backup is written.
bool ExerciseRecoveryWithBackup(const std::uint8_t* data, std::size_t size);
