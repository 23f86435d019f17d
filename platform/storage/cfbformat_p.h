// Internal to platform/storage: the layout of a compound file as the reader
// and writer use it. Not for use outside this folder.
//
// A compound file is a header followed by sectors of 512 bytes (major
// version 3) or 4096 bytes (version 4). Sector n starts at byte
// (n + 1) * sector size; the header occupies the first sector (in version 4
// the 3584 bytes behind the 512 header bytes are zero). All integers are
// little-endian.
//
// Header (512 bytes):
//
// | offset | size | meaning                                                    |
// |--------|------|------------------------------------------------------------|
// | 0      | 8    | signature D0 CF 11 E0 A1 B1 1A E1                          |
// | 8      | 16   | class identifier, zero                                     |
// | 24     | 2    | minor version, 0x003E (not checked)                        |
// | 26     | 2    | major version, 3 or 4                                      |
// | 28     | 2    | byte order mark, 0xFFFE                                    |
// | 30     | 2    | sector shift: 9 in version 3, 12 in version 4              |
// | 32     | 2    | mini sector shift, 6 (64-byte mini sectors)                |
// | 34     | 6    | reserved, zero                                             |
// | 40     | 4    | directory sectors: their count in version 4, 0 in version 3|
// | 44     | 4    | FAT sectors: their count                                   |
// | 48     | 4    | first directory sector                                     |
// | 52     | 4    | transaction signature: raised by one at every commit       |
// | 56     | 4    | mini stream cutoff, 4096: smaller streams live in the mini |
// |        |      | stream                                                     |
// | 60     | 4    | first mini FAT sector (ENDOFCHAIN when none)               |
// | 64     | 4    | mini FAT sectors: their count                              |
// | 68     | 4    | first DIFAT sector (ENDOFCHAIN when none)                  |
// | 72     | 4    | DIFAT sectors: their count                                 |
// | 76     | 436  | the first 109 FAT sector numbers (FREESECT when unused)    |
//
// The FAT holds one 32-bit entry per sector: the next sector of its chain,
// ENDOFCHAIN, FREESECT, FATSECT (a sector of the FAT) or DIFSECT (a sector
// of the DIFAT). The FAT's own sectors are listed by the DIFAT: the 109
// entries of the header, then a chain of DIFAT sectors, each holding
// sector size / 4 - 1 FAT sector numbers and, in its last 4 bytes, the next
// DIFAT sector. The mini FAT (a chain of ordinary sectors) does the same for
// the 64-byte mini sectors of the mini stream, which is the root entry's
// stream.
//
// Directory: a chain of sectors holding 128-byte entries; entry 0 is the
// root. Each storage's children form a red-black tree ordered by name length
// and then by the names' code units in upper case.
//
// | offset | size | meaning                                                    |
// |--------|------|------------------------------------------------------------|
// | 0      | 64   | name, UTF-16 with a terminating zero, at most 31 units     |
// | 64     | 2    | name length in bytes with the terminating zero (2 to 64)   |
// | 66     | 1    | type: 0 unused, 1 storage, 2 stream, 5 root                |
// | 67     | 1    | colour: 0 red, 1 black                                     |
// | 68     | 4    | left sibling (NOSTREAM when none)                          |
// | 72     | 4    | right sibling                                              |
// | 76     | 4    | child: root of the storage's tree                          |
// | 80     | 16   | class identifier (storages)                                |
// | 96     | 4    | state bits                                                 |
// | 100    | 8    | creation time (FILETIME; storages only)                    |
// | 108    | 8    | modification time (FILETIME; storages only)                |
// | 116    | 4    | first sector of the stream (mini sector when small)        |
// | 120    | 8    | stream size (version 3: only the low 32 bits count)        |
//
// Limits the reader enforces, each a named check (DamageCheck in
// damage_p.h) that gives STG_E_INVALIDHEADER (header) or STG_E_DOCFILECORRUPT:
// every sector number read is below the number of sectors the file holds; no
// chain visits a sector twice or is longer than the file; no sector belongs to
// two chains; the DIFAT lists as many FAT sectors as the header counts, and
// no more than the file holds; the directory has a sector; a stream's chain
// holds at least its size; directory indexes are below the number of entries
// and every entry is reached at most once; a name length is at most 64;
// storages nest at most 256 deep. A file whose last sector is cut short reads
// as if it were padded with zeros. Nothing is allocated before the count that
// sizes it has been checked against the file's length.
#pragma once

#include <cstdint>

namespace storage::cfb {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint32_t kDirEntrySize = 128;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::uint32_t kHeaderDifatEntries = 109;
constexpr std::uint16_t kMinorVersion = 0x003E;
constexpr std::uint16_t kByteOrder = 0xFFFE;
constexpr unsigned kMaxNameUnits = 31;

constexpr std::uint32_t MAXREGSECT = 0xFFFFFFFA;
constexpr std::uint32_t DIFSECT = 0xFFFFFFFC;
constexpr std::uint32_t FATSECT = 0xFFFFFFFD;
constexpr std::uint32_t ENDOFCHAIN = 0xFFFFFFFE;
constexpr std::uint32_t FREESECT = 0xFFFFFFFF;
constexpr std::uint32_t NOSTREAM = 0xFFFFFFFF;
constexpr std::uint32_t MAXREGSID = 0xFFFFFFFA;

constexpr std::uint8_t kTypeUnused = 0;
constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

// Header field offsets.
namespace hdr {
constexpr unsigned Signature = 0;
constexpr unsigned Clsid = 8;
constexpr unsigned MinorVersion = 24;
constexpr unsigned MajorVersion = 26;
constexpr unsigned ByteOrder = 28;
constexpr unsigned SectorShift = 30;
constexpr unsigned MiniSectorShift = 32;
constexpr unsigned DirSectors = 40;
constexpr unsigned FatSectors = 44;
constexpr unsigned FirstDirSector = 48;
constexpr unsigned TransactionSignature = 52;
constexpr unsigned MiniStreamCutoff = 56;
constexpr unsigned FirstMiniFatSector = 60;
constexpr unsigned MiniFatSectors = 64;
constexpr unsigned FirstDifatSector = 68;
constexpr unsigned DifatSectors = 72;
constexpr unsigned Difat = 76;
}  // namespace hdr

// Directory entry field offsets.
namespace dir {
constexpr unsigned Name = 0;
constexpr unsigned NameLength = 64;
constexpr unsigned Type = 66;
constexpr unsigned Colour = 67;
constexpr unsigned Left = 68;
constexpr unsigned Right = 72;
constexpr unsigned Child = 76;
constexpr unsigned Clsid = 80;
constexpr unsigned StateBits = 96;
constexpr unsigned CreationTime = 100;
constexpr unsigned ModifiedTime = 108;
constexpr unsigned StartSector = 116;
constexpr unsigned Size = 120;
}  // namespace dir

// The sector that covers file offsets 0x7FFFFF00 to 0x7FFFFFFF is never used
// for data: other implementations lock bytes there.
constexpr std::uint64_t kRangeLockOffset = 0x7FFFFF00;
constexpr std::uint32_t RangeLockSector(std::uint32_t sectorSize)
{
    return static_cast<std::uint32_t>(kRangeLockOffset / sectorSize - 1);
}

inline std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t Get64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}
inline void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void Put64(std::uint8_t* p, std::uint64_t v)
{
    Put32(p, static_cast<std::uint32_t>(v));
    Put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace storage::cfb
