// The old note format of the previous generation's items and its way to RTF:
// a byte string in Windows-1252 with commands between 0x01 and 0x02 (a
// letter, then its parameters), CR line ends, ended by one 0x17. This file
// fixes the bytes of the commands the program makes (font, layout, print,
// attachment, comment) and converts such a text into an RTF document. One
// object per conversion; any thread.
//
// | command    | bytes                                                        |
// |------------|--------------------------------------------------------------|
// | font       | 01 'F' colour style '0' '0' '0' 02 (8 bytes)                 |
// |            |   colour: '0' the default, 'A'..'P' the 16 old colours      |
// |            |   style: 0x40 | 1 bold | 2 underline | 4 italic             |
// | layout     | 01 'L' 'M' left margin (digits and points) 02                |
// | print      | 01 'P' 'N' on / 'F' off / 'E' page eject 02                  |
// | attachment | 01 'A' two decimal digits (01..99) 02 (5 bytes)              |
// | comment    | 01 'C' type byte, one byte, hidden part, 03, visible text 02 |
// |            |   type 'N': the part up to 02 or 03 is the visible text      |
#pragma once

#include "platform/wintypes/hresult.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/wintypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtf_shift {

namespace old_note {
constexpr char kBegin = 0x01;
constexpr char kEnd = 0x02;
constexpr char kCommentSplit = 0x03;
constexpr char kTextEnd = 0x17;
// The code page of texts whose bytes are UTF-8 already.
constexpr int kUtf8CodePage = 65001;
}  // namespace old_note

// The length of the command at text[at] (from its 0x01 up to and including
// its 0x02, or up to a zero byte or the end of the text when none comes); 0
// when no command starts there.
std::size_t OldCommandLength(std::string_view text, std::size_t at);

class CAttachmentCmd {
public:
    static constexpr int CmdLength = 5;
    static constexpr int posIndex = 2;
    static constexpr int posEnd = 4;
    static constexpr const char* lpszFormat = "\x01" "A%02d" "\x02";
    // The command of an identifier 1..99; empty outside.
    static std::string Make(int id);
    // The identifier of a well-formed command at text[0]; 0 otherwise.
    static int ParseId(std::string_view text);
};

// A command being built; its text is always one whole command.
class CDocCmd {
public:
    void SetCmd(std::string_view cmd) { m_sCmd.assign(cmd); }
    const std::string& GetCmd() const { return m_sCmd; }

protected:
    std::string m_sCmd;
};

class CFontCmd : public CDocCmd {
public:
    // The masks of SetDefault.
    enum : unsigned { kColor = 0x001, kBold = 0x002, kUnderline = 0x004, kItalic = 0x008, kAll = 0x7FF };
    static constexpr const char* DefaultCmd = "\x01" "F0@000" "\x02";
    static constexpr int kColors = 16;

    CFontCmd() { SetCmd(DefaultCmd); }
    // A colour letter 'A'..'P' (anything else: the default colour); the
    // second argument is kept for the callers' form and unused.
    void SetColor(char letter, int unused);
    void SetBold(bool on) { SetStyle(1, on); }
    void SetUnderline(bool on) { SetStyle(2, on); }
    void SetItalic(bool on) { SetStyle(4, on); }
    void SetDefault(unsigned mask);

    // Reading a font command of any origin: the colour index 0..15 or -1 for
    // the default, and the style bits.
    static int ColorIndex(std::string_view cmd);
    static bool IsBold(std::string_view cmd) { return Style(cmd) & 1; }
    static bool IsUnderline(std::string_view cmd) { return Style(cmd) & 2; }
    static bool IsItalic(std::string_view cmd) { return Style(cmd) & 4; }
    // The RGB value (0x00BBGGRR) of an old colour index.
    static COLORREF ColorOf(int index);

private:
    void SetStyle(int bit, bool on);
    static int Style(std::string_view cmd);
};

class CLayoutCmd : public CDocCmd {
public:
    static constexpr const char* DefaultCmd = "\x01" "LM0" "\x02";
    // The digits and points of the text (others are left out) become the
    // left margin; none gives 0.
    void SetLeftMargin(std::string_view text);
};

class CPrintCmd : public CDocCmd {
public:
    CPrintCmd() { On(); }
    void On() { SetCmd("\x01" "PN" "\x02"); }
    void Off() { SetCmd("\x01" "PF" "\x02"); }
    void Eject() { SetCmd("\x01" "PE" "\x02"); }
};

// A comment command read from the text at its 0x01.
class CCommentCmd {
public:
    static constexpr int idxType = 2;
    // length -1: up to the command's 0x02.
    CCommentCmd(const char* at, int length);
    // 1: the visible text; other indexes give nothing.
    std::string GetDescription(int index) const;
    // The fields of the hidden part, split at tabs, by index; empty past the
    // last.
    std::string GetData(int index) const;
    char GetType() const { return m_cType; }

private:
    char m_cType = 0;
    std::string m_sHidden;
    std::string m_sVisible;
};

// What the attachment filter fills for one attachment command.
struct AttachmentInfo {
    int nKind = 0;              // 1 file as a picture, 11 file, 7 OLE object, 12 set first
    std::string sName;
    std::string sData;          // the attachment's bytes (7: the object in the OLE 1 stream form)
    long nPosition = 0;         // where the command starts in the old text
    std::string sPicture;       // 7: its picture, a packed device-independent bitmap
};

// Old note text to RTF. Line ends become paragraphs, font commands colour
// and style (the old colours in the colour table), comments their visible
// text (the command kept in an \*\oldcmd group so that it can come back),
// layout and print commands an \*\oldcmd group alone. An attachment command
// asks the filter; an accepted one is kept as its command (\*\oldcmd) and
// listed in GetAttachments, a refused one is left out. An OLE object (kind
// 7) with a picture is written as an embedded object whose result shows
// the picture; the other embedded objects are the caller's to make.
class COldToRTF {
public:
    using AttachmentFilter = std::function<bool(std::string_view cmd, AttachmentInfo& info)>;

    void SetBackgroundColor(COLORREF color)
    {
        m_crBackground = color;
        m_bBackground = true;
    }
    void SetAttachmentFilter(AttachmentFilter filter) { m_Filter = std::move(filter); }
    // The code page of the text's bytes (Windows-1252 unless set).
    void SetCodePage(int codePage) { m_nCodePage = codePage; }
    // With a font, its face, size and style are the text's defaults. Stops
    // at the first 0x17. Returns S_OK.
    HRESULT Convert(std::string_view oldText, const LOGFONT* font);
    const std::string& GetRtf() const { return m_sRtf; }
    // The accepted attachments, in the text's order.
    const std::vector<AttachmentInfo>& GetAttachments() const { return m_Attachments; }

private:
    AttachmentFilter m_Filter;
    int m_nCodePage = 1252;
    COLORREF m_crBackground = 0;
    bool m_bBackground = false;
    std::string m_sRtf;
    std::vector<AttachmentInfo> m_Attachments;
};

// RTF back to the old note format: paragraph and line ends become CR, tabs
// stay, the text's bytes (Windows-1252, characters it lacks as '?') pass
// the character filter, kept commands come back as they were (a comment
// without its visible text again), and a change of colour, bold, italic or
// underline that no kept command carries becomes a font command before the
// next text. Destinations that are not text give nothing.
class CRTFImport {
public:
    using CharFilter = std::function<char(char)>;
    virtual ~CRTFImport();
    void SetCharFilter(CharFilter filter) { m_Filter = std::move(filter); }
    // The code page of the old text written (Windows-1252 unless set).
    void SetCodePage(int codePage) { m_nCodePage = codePage; }

protected:
    CharFilter m_Filter;
    int m_nCodePage = 1252;
};

class CRTFImportToPtr : public CRTFImport {
public:
    // The text must outlive the importer.
    explicit CRTFImportToPtr(std::string_view rtf) : m_sRtf(rtf) {}
    // Writes the old text into buffer[0, size) without an end byte; returns
    // the number of bytes written. bDone tells that all of it fitted.
    std::size_t Read(char* buffer, std::size_t size, bool& bDone);

private:
    std::string_view m_sRtf;
};

class CRTFPtrImport : public CRTFImportToPtr {
public:
    explicit CRTFPtrImport(std::string_view rtf) : CRTFImportToPtr(rtf) {}
};

// The whole old text of an RTF document, without the end byte.
std::string RtfToOldText(std::string_view rtf, const CRTFImport::CharFilter& filter = {},
                         int codePage = 1252);

}  // namespace rtf_shift
