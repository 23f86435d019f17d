// CDocData: the note of the previous generation, whose text is kept in the
// old note format (a byte string with commands between 0x01 and 0x02, CR
// line ends, ended by one 0x17), with its record and its conversion into a
// current note and back. The text reaches the current note as RTF (fonts,
// colours and comments carried, the commands kept in it so that an export
// gives them back) with its plain text; the attachments its text refers to
// become embedded files and "Attachments" topics (Attachments.h), and an
// export lists the note's embedded files again. Runs on the converting
// thread.
//
// The note's part of the record (after the item base's):
//
// | version  | field                                   | bytes |
// |----------|-----------------------------------------|-------|
// | below 74 | caret position                          | 2     |
// | from 74  | caret position                          | 4     |
// | all      | text (none for an external item)        | var   |
// | below 45 | one byte, skipped (reading)             | 1     |
// | below 49 | note flags byte                         | 1     |
// | from 49  | note flags word (bit 4 always set)      | 2     |
// | flagged  | the attachment list (a container)       | var   |
//
// The attachment list follows when bit 0 of the flags says so (from 36;
// never for an external item) and is written when it is not empty.
#pragma once

#include "components/converter/elements/Attachments.h"
#include "components/converter/elements/ElementData.h"

class CMsgData;
namespace rtf_shift {
class COldToRTF;
}

namespace old_qb {

class CDocData : public CElementData {
    QBX_DECLARE_SERIAL(CDocData)
public:
    static constexpr char kEnd = 0x17;

    CDocData() = default;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 1; }
    CString GetTypeName() const override;
    bool CanBeDefault() const override { return true; }
    int GetDefaultIndex() const override { return 1; }

    // The stored text, with its commands and the end byte.
    const CString& GetText() const { return m_strText; }
    // Stores the text with CR LF as CR and the end byte appended.
    void SetText(const CString& plainText);
    // Stores the text as it stands, the end byte appended when missing.
    void SetStoredText(const CString& text);
    // The visible text: commands left out (a comment's visible part kept),
    // CR as CR LF, up to the end byte.
    CString GetPlainText() const;

    // One step of the conversion of the oldest generation's text into the
    // old note format, at source[at]: CR for 0x01, an old font command
    // (0x02 and a character) as a font command, a dot command at the start
    // (".E", ".I", ".P", ".L margin") as a print or layout command, other
    // bytes copied. Advances at past what it took; false, taking
    // nothing, once the destination holds kMaxConvertedText bytes.
    static bool ConvertOldStyleCommands(CString& destination, const BYTE* source, std::size_t size, std::size_t& at);
    static constexpr std::size_t kMaxConvertedText = 102336;

    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;

    // Inserts the text at the caret (leading layout and print commands of
    // the text left out, the caret moved over those that start there); the
    // caret stays in front of what was inserted.
    void InsertAtCaret(const CString& text);
    CAttachmentList& GetAttachmentList() { return m_Attachments; }

    // The stored old text into the body as RTF (through the converter,
    // whose filter the caller set), its visible text as the plain text.
    static HRESULT OldTextToBody(rtf_shift::COldToRTF& toRtf, const CString& stored, CMsgData& data);
    // The body as old text: an RTF body read back (rtf set), else the
    // plain text given; bytes the old format takes for commands as blanks.
    static CString BodyToOldText(const CMsgData& data, const CString& plainText, bool& bRtf);

    // The stored text, after the prefix (old text too), into the body of
    // the owner as RTF, the attachments it refers to converted with it.
    HRESULT ConvertTextOut(CQBX& doc, CElement& owner, CMsgData& data, const CString& prefix);

    // The other note's base part and text taken over; its attachment list
    // stays with it.
    void TakeNote(CDocData& from);

    LONG m_CaretPos = 0;
    // Note flags: bit 0 form, bits 1-2 a value never 0, bit 3 kept from the
    // record, bit 4 form reply, bit 5 kept.
    BYTE m_nNoteFlags = 0x02;

private:
    CString m_strText = CString(1, kEnd);
    CAttachmentList m_Attachments;
};

}  // namespace old_qb
