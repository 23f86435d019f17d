// The bodies of the converter's fuzz targets, shared with the test that
// replays their corpora. Each takes arbitrary bytes as an outside file of
// the previous generation and reads it as the program does; damaged input
// must end in a clean error code. The answer is false only when the program
// itself misbehaved (an item tree that is no tree, what was read does not
// write back and read the same). One thread; nothing is kept between calls
// but the converter's private temporary files, which are removed.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as an old data file ("wd2", password "fuzz"): read, and when it
// reads, converted into a document and written back as an old file, which
// must read again.
bool ExerciseOldFile(const std::uint8_t* data, std::size_t size);

// The bytes as a stream layer: the first byte chooses compression (bit 0),
// encryption with the key "FUZZ" (bit 1) and the plain-encrypted form
// (bit 2); the rest is read through the layer to its end.
bool ExerciseOldStream(const std::uint8_t* data, std::size_t size);

// The bytes as an old archive: the first byte is the archive version (its
// value + 31, at most 93), then values chosen by a byte each: an object by
// its tag, a string, a count, until the data ends or is damaged.
bool ExerciseOldArchive(const std::uint8_t* data, std::size_t size);

// The bytes as an oldest-generation note file (".wd").
bool ExerciseWdFile(const std::uint8_t* data, std::size_t size);

// The bytes as an old settings file, migrated into options that live for
// the call alone.
bool ExerciseOldSettings(const std::uint8_t* data, std::size_t size);

// The bytes as one item's record: the first byte is the archive version (its
// value + 31, at most 93), the second the old type code, the rest the record.
// What reads is written at 93 and must read again, and from its second
// writing on the record must stay the same.
bool ExerciseOldRecord(const std::uint8_t* data, std::size_t size);
