// The bodies of the data-file fuzz targets, shared with the test that replays
// their corpora. Each takes arbitrary bytes as what a data file holds, reads
// them as the program does and writes back what it read; the answer is false
// only when the program itself misbehaved (what it wrote does not read back
// the same, or the item tree it built is not a tree). Damaged input must end
// in a clean error. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

class CNode;

// Whether the items reachable from the root reach each once, each child's
// parent the node that holds it; how many they are.
bool IsATree(CNode* pRoot, std::size_t& nItems);

// The bytes as a stream of values: a byte chooses the kind of the next value
// (integers, texts, identifiers, rectangles, fonts, dates, blocks, embedded
// storages, the model's records), until the stream ends or is damaged. Every
// value read is written again and must read back equal.
bool ExerciseStreamValues(const std::uint8_t* data, std::size_t size);

// The bytes as "StreamMap" and "StreamMap_Changes" (a 16-bit length of the
// first, then the first, then the second): loaded, saved, loaded again; the
// map must come back as it was loaded.
bool ExerciseStreamMap(const std::uint8_t* data, std::size_t size);

// The bytes as the "TREE" stream (behind one byte of flags: bit 0 a whole
// data file, bit 1 fresh identifiers): read into a document, written again and
// read into a second one. The items must form a tree, and the second reading
// must give as many items as the first wrote.
bool ExerciseTreeReader(const std::uint8_t* data, std::size_t size);

// The bytes as an item text's node-stream record, behind three bytes: bit 0
// of the first sets the text-in-stream flag, the next two (little-endian)
// choose the stream version 1003 + n % 102. A record that reads is written at
// the same version and must read back with the same kind, plain text, body
// bytes and embedded objects.
bool ExerciseItemText(const std::uint8_t* data, std::size_t size);

// The bytes as the node streams of a data file of the older family: a count
// byte n (at most 16 are taken), then n records of a 16-byte identifier, a
// 16-bit length and that many bytes of the item's node stream; the first is
// the file's root. They are loaded into a data file, written again in the
// older layout and loaded into a second document: both loads must give
// trees, of the same number of items.
bool ExerciseNodeStreams(const std::uint8_t* data, std::size_t size);

// The bytes as a damaged data file of the older family, read as recovery
// does: a byte of flags (bit 0 forces the rebuild of the tree from the node
// streams, bit 1 also salvages the streams into a topic of another file), a
// stride byte (stream i is named 1 + i * (1 + stride % 64)), a 16-bit mask of
// the records the stream map keeps, then the records as above. The rebuilt
// tree must be a tree of no more items than streams (and the file and the
// "Recovered Data" topic), and write back and read the same; the salvage
// must give a tree and no more items than streams.
bool ExerciseRecovery(const std::uint8_t* data, std::size_t size);

// The bytes as a phone copy (FILE.wda): either refused with a reason and no
// marks, or read whole with a mark for every record, the first the file's.
bool ExerciseAndroidCopy(const std::uint8_t* data, std::size_t size);
