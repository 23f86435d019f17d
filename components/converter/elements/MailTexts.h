// Pieces the old mail items share: the eight header switches of a message
// display (CEMailFormat, in a delivery's record and in the old settings
// file) and the texts of old address lists, which hold addresses and
// comment commands separated by ';', turned into the address list of the
// current mail model. Runs on the converting thread.
//
// The format's record: below version 91 eight dwords (Subject, From, To,
// Cc, Bcc, ReplyTo, Time, Sent), each 1 or 0; from 91 one byte of the same
// eight bits.
#pragma once

#include "platform/mfcfile/afxarchive.h"

#include <cstdint>
#include <string>

class CEMailFormat;

namespace old_qb {

class COldIniFile;

class CEMailFormat {
public:
    static constexpr const char* kNames[8] = {"_Subject", "_From", "_To", "_Cc", "_Bcc", "_ReplyTo", "_Time", "_Sent"};

    void Serialize(CArchive& ar, int version);
    // The eight switches, in bit order, into the current format.
    int ConvertOut(::CEMailFormat& format) const;
    // The settings section made current by the caller: prefix + kNames[i],
    // each 32 bits, default 1 (bit 0 taken).
    void SerializeIni(COldIniFile& ini, const std::string& prefix);
    bool Has(int bit) const { return ((m_dwFormat >> bit) & 1u) != 0; }

    std::uint32_t m_dwFormat = 0xFF;
};

// An old address list into the current one: "Name <address>" entries
// joined by ",\r\n ".
std::string ConvertAddressList(const std::string& oldText);
// Removes every command (0x01 up to its 0x02; one left open ends the text),
// turns other control characters but TAB into blanks and drops the text's
// end mark 0x17.
void StripNoteCommands(std::string& text);
// strtok_r over the delimiters that never splits inside a command.
char* TokenizeOutsideCommands(char* text, const char* delimiters, char** context);

}  // namespace old_qb
