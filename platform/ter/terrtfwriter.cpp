/*
 * Turns a CDocument into RTF text in one forward pass. WriteRtf builds a CWriter whose Write emits
 * the header tables and document settings and then the paragraphs in order, each handing its runs
 * to WriteRun. Fields and table rows can span paragraphs, so a stack of open fields and an in-row
 * flag carry over from one paragraph to the next and decide which groups to close or reopen.
 * Strings the document holds as RTF go out through Raw at fixed places, while plain strings go
 * through Text with a code page. Groups must balance: each Open needs its Close, even where a
 * field closes several paragraphs later.
 */
#include "platform/ter/terrtf.h"

#include "platform/rtfshift/codepages.h"
#include "platform/rtfshift/rtfwriter.h"
#include "platform/ter/terrtfwords_p.h"

#include <algorithm>

namespace ter {

using rtf_shift::CRtfWriter;

namespace {

// Keeps a reference to the document, which must outlive the writer and stay unchanged while it
// works. The field stack and row flag are not reset by Write, so one instance serves one call.
class CWriter {
public:
    explicit CWriter(const CDocument& doc) : m_doc(doc) {}

    // Needs a document with at least one paragraph, since the first section is taken from the
    // front one. The tables come before the text because font, colour and author numbers in the
    // text refer to them.
    std::string Write()
    {
        m_out.Reserve(EstimateSize());
        m_out.Open();
        m_out.Word("rtf", 1);
        m_out.Word("ansi");
        m_out.Word("ansicpg", m_doc.m_nAnsiCodePage);
        if (!m_doc.m_vFonts.empty())
            m_out.Word("deff", m_doc.m_nDefaultFont);
        // Tells readers to skip one substitute character after each Unicode escape.
        m_out.Word("uc", 1);
        m_out.Raw(m_doc.m_format.sExtra);
        WriteFonts();
        WriteColors();
        for (const std::string& group : m_doc.m_vHeaderGroups) {
            m_out.NewLine();
            m_out.Raw(group);
        }
        WriteRevisionTable();
        m_out.NewLine();
        const CDocFormat& f = m_doc.m_format;
        m_out.Word("paperw", f.nPaperW);
        m_out.Word("paperh", f.nPaperH);
        m_out.Word("margl", f.nMargL);
        m_out.Word("margr", f.nMargR);
        m_out.Word("margt", f.nMargT);
        m_out.Word("margb", f.nMargB);
        m_out.Word("deftab", f.nDefTab);
        if (f.bLandscape)
            m_out.Word("landscape");
        if (f.bRevisions)
            m_out.Word("revisions");
        // The first section has no \sect before it, so its properties are written here; later ones
        // follow the \sect that ends the section before.
        WriteSection(m_doc.m_vParas.front().nSection);
        for (std::size_t p = 0; p < m_doc.m_vParas.size(); ++p)
            WriteParagraph(p);
        // The last paragraph has no successor and so has closed its fields already. This call
        // keeps the outer group balanced whatever the stack holds.
        CloseFields(0);
        m_out.Close();
        return m_out.TakeText();
    }

private:
    // A guess for reserving memory, not a limit. Binary data counts twice because each byte
    // becomes two hex digits: a picture of 1000 bytes adds 2000. Raw format strings and escapes
    // are not counted.
    std::size_t EstimateSize() const
    {
        std::size_t n = 1024;
        for (const CParagraph& para : m_doc.m_vParas) {
            n += 48;
            for (const CRun& run : para.vRuns)
                n += run.sText.size() + 16;
        }
        for (const CEmbeddedObject& object : m_doc.m_vObjects)
            n += object.pict.sData.size() * 2 + object.sObjData.size() * 2 + object.sAlternative.size();
        return n;
    }

    void WriteFonts()
    {
        if (m_doc.m_vFonts.empty())
            return;
        m_out.NewLine();
        m_out.Open();
        m_out.Word("fonttbl");
        for (const CFontDef& font : m_doc.m_vFonts) {
            m_out.Open();
            m_out.Word("f", font.nNumber);
            m_out.Word(font.sFamily.empty() ? "fnil" : font.sFamily);
            // Charset and pitch are left out when negative, since 0 is a real value for both. A
            // code page must be above 0 to be written.
            if (font.nCharset >= 0)
                m_out.Word("fcharset", font.nCharset);
            if (font.nPitch >= 0)
                m_out.Word("fprq", font.nPitch);
            if (font.nCodePage > 0)
                m_out.Word("cpg", font.nCodePage);
            m_out.Raw(font.sExtra);
            // A format holding just this font's number lets GetCodePage choose the page as it
            // would for text in the font. The name itself is readable text even in a symbol font,
            // so the symbol page gives way to the default one.
            CCharFormat probe;
            probe.nFont = font.nNumber;
            int page = m_doc.GetCodePage(probe);
            m_out.Text(font.sName + ";", page == rtf_shift::kSymbolCodePage ? rtf_shift::kDefaultCodePage : page);
            m_out.Close();
        }
        m_out.Close();
    }

    // A colour's number is its position in the table, so every entry must be written, in order. An
    // automatic colour is a bare semicolon: automatic followed by red gives
    // ";\red255\green0\blue0;", where \cf1 is red.
    void WriteColors()
    {
        if (m_doc.m_vColors.empty())
            return;
        m_out.NewLine();
        m_out.Open();
        m_out.Word("colortbl");
        for (const CColor& color : m_doc.m_vColors) {
            if (!color.bAuto) {
                m_out.Word("red", GetRValue(color.rgb));
                m_out.Word("green", GetGValue(color.rgb));
                m_out.Word("blue", GetBValue(color.rgb));
            }
            m_out.Raw(color.sExtra);
            m_out.Raw(";");
        }
        m_out.Close();
    }

    // \sectd resets what the previous section set, then the stored words are put on top. An index
    // out of range leaves the section with the defaults.
    void WriteSection(int section)
    {
        m_out.NewLine();
        m_out.Word("sectd");
        if (section >= 0 && static_cast<std::size_t>(section) < m_doc.m_vSections.size())
            m_out.Raw(m_doc.m_vSections[static_cast<std::size_t>(section)].sRaw);
    }

    // Starts with \pard, which resets the paragraph properties, so values equal to the defaults
    // need no word. It can be called twice for one paragraph, when CloseFieldsInParagraph has to
    // restore the properties.
    void WriteParaFormat(const CParaFormat& f)
    {
        m_out.Word("pard");
        // Style 0 is a real style, so only a negative number means none; the same holds for \ilvl
        // below.
        if (f.nStyle >= 0)
            m_out.Word("s", f.nStyle);
        switch (f.eAlign) {
        case EAlign::Left: break;
        case EAlign::Center: m_out.Word("qc"); break;
        case EAlign::Right: m_out.Word("qr"); break;
        case EAlign::Justify: m_out.Word("qj"); break;
        case EAlign::Distribute: m_out.Word("qd"); break;
        }
        if (f.nLeft)
            m_out.Word("li", f.nLeft);
        if (f.nRight)
            m_out.Word("ri", f.nRight);
        if (f.nFirst)
            m_out.Word("fi", f.nFirst);
        if (f.nBefore)
            m_out.Word("sb", f.nBefore);
        if (f.nAfter)
            m_out.Word("sa", f.nAfter);
        if (f.nLine) {
            m_out.Word("sl", f.nLine);
            m_out.Word("slmult", f.bLineMult ? 1 : 0);
        }
        // Leader and kind words apply to the next tab position and must precede it. Leader 1, kind
        // 2 at 1440 gives \tldot\tqr\tx1440. Kind 4 is a bar tab, which takes \tb in place of \tx.
        // A leader beyond the word table is dropped and the tab kept.
        for (const CTabStop& tab : f.vTabs) {
            if (tab.nLeader > 0 && tab.nLeader < sizeof(detail::kLeaderWords) / sizeof(detail::kLeaderWords[0]))
                m_out.Word(detail::kLeaderWords[tab.nLeader]);
            if (tab.nKind == 4) {
                m_out.Word("tb", tab.nPos);
                continue;
            }
            if (tab.nKind > 0 && tab.nKind < 4)
                m_out.Word(detail::kTabKindWords[tab.nKind]);
            m_out.Word("tx", tab.nPos);
        }
        if (f.bKeep)
            m_out.Word("keep");
        if (f.bKeepNext)
            m_out.Word("keepn");
        if (f.bPageBreakBefore)
            m_out.Word("pagebb");
        if (f.bInTable)
            m_out.Word("intbl");
        if (f.nNesting > 0)
            m_out.Word("itap", f.nNesting);
        if (f.nList > 0)
            m_out.Word("ls", f.nList);
        if (f.nLevel >= 0)
            m_out.Word("ilvl", f.nLevel);
        m_out.Raw(f.sExtra);
    }

    // \revauth and \revauthdel name an author by position in this table, so the order must stay
    // that of m_vRevAuthors.
    void WriteRevisionTable()
    {
        if (m_doc.m_vRevAuthors.empty())
            return;
        m_out.NewLine();
        m_out.Open();
        m_out.Star();
        m_out.Word("revtbl");
        for (const std::string& author : m_doc.m_vRevAuthors) {
            m_out.Open();
            m_out.Text(author + ";", m_doc.m_nAnsiCodePage);
            m_out.Close();
        }
        m_out.Close();
    }

    // Relies on the caller having written \plain and opened a group for the run: only what differs
    // from the plain state is said, and nothing is switched off here.
    void WriteCharFormat(const CCharFormat& f)
    {
        if (f.nFont >= 0)
            m_out.Word("f", f.nFont);
        // 24 half-points, or 12 points, is the size \plain sets. A run of 11 points has 22 and
        // gets \fs22.
        if (f.nHalfPoints != 24)
            m_out.Word("fs", f.nHalfPoints);
        for (const detail::SStyleWord& style : detail::kStyleWords)
            if (f.nStyle & style.nBit)
                m_out.Word(style.word);
        if (f.nUnderlineKind > 0 && f.nUnderlineKind < detail::kUnderlineWordCount)
            m_out.Word(detail::kUnderlineWords[f.nUnderlineKind]);
        else if (f.nStyle & TS_ULINED)
            m_out.Word("uldb");
        else if (f.nStyle & TS_ULINE)
            m_out.Word("ul");
        if (f.nStyle & TS_SUBSCR)
            m_out.Word("sub");
        if (f.nStyle & TS_SUPSCR)
            m_out.Word("super");
        // Both words take a positive distance: an offset of -6 becomes \dn6. Widening before the
        // negation keeps the lowest 32-bit value from overflowing.
        if (f.nOffset > 0)
            m_out.Word("up", f.nOffset);
        else if (f.nOffset < 0)
            m_out.Word("dn", -static_cast<std::int64_t>(f.nOffset));
        if (f.nColor > 0)
            m_out.Word("cf", f.nColor);
        // Readers differ in which of these two words they honour, so both carry the same colour.
        if (f.nBackColor > 0) {
            m_out.Word("chcbpat", f.nBackColor);
            m_out.Word("cb", f.nBackColor);
        }
        if (f.nHighlight > 0)
            m_out.Word("highlight", f.nHighlight);
        if (f.nCharStyle >= 0)
            m_out.Word("cs", f.nCharStyle);
        // Insertions and deletions have separate words for author and time; any other revision
        // value writes none of them. The time goes out as a signed number, as RTF parameters are
        // signed, so one with its top bit set appears negative.
        if (f.nRevision == REV_INSERTED || f.nRevision == REV_DELETED) {
            const bool deleted = f.nRevision == REV_DELETED;
            m_out.Word(deleted ? "deleted" : "revised");
            m_out.Word(deleted ? "revauthdel" : "revauth", f.nRevAuthor);
            if (f.nRevTime != 0)
                m_out.Word(deleted ? "revdttmdel" : "revdttm", static_cast<std::int32_t>(f.nRevTime));
        }
        m_out.Raw(f.sExtra);
    }

    // Fields open around runs: the chain of a run's field and its parents
    // must be open, and no other.
    void EnterField(int field)
    {
        // The chain runs from the outermost field to the innermost. With field 2 holding 3 and 5,
        // moving from a run in 3 to one in 5 compares {2,3} with {2,5}: one is common, 3 closes
        // and 5 opens. A negative field gives an empty chain and closes all. The limit of 64 ends
        // the walk if parents form a loop. Other indexes are used unchecked and must be valid.
        std::vector<int> chain;
        for (int f = field; f >= 0 && chain.size() < 64; f = m_doc.m_vFields[static_cast<std::size_t>(f)].nParent)
            chain.insert(chain.begin(), f);
        std::size_t common = 0;
        while (common < chain.size() && common < m_vOpenFields.size() && chain[common] == m_vOpenFields[common])
            ++common;
        CloseFieldsInParagraph(common);
        for (std::size_t i = common; i < chain.size(); ++i) {
            const CField& f = m_doc.m_vFields[static_cast<std::size_t>(chain[i])];
            m_out.Open();
            m_out.Word("field");
            m_out.Raw(f.sFieldWords);
            m_out.Raw(f.sExtra);
            // Without a stored instruction group, one is built from the plain instruction text; a
            // stored one is replayed as it is.
            if (f.sInstruction.empty()) {
                m_out.Open();
                m_out.Star();
                m_out.Word("fldinst");
                m_out.Text(" " + f.sInstructionText, m_doc.m_nAnsiCodePage);
                m_out.Close();
            } else {
                m_out.Raw(f.sInstruction);
            }
            // This group and the \field group stay open so that the following runs land in the
            // result. Each entry on the stack thus stands for two open groups.
            m_out.Open();
            m_out.Word("fldrslt");
            m_vOpenFields.push_back(chain[i]);
        }
    }

    // Closes fields inside a paragraph. A field that was open when the
    // paragraph began takes the paragraph's words with it as it closes:
    // they are said again.
    void CloseFieldsInParagraph(std::size_t keep)
    {
        // Ending a group restores the properties in force before it, so a \pard written inside a
        // field is lost when that field closes. Fields opened after the \pard cause no such loss,
        // hence the comparison with the count at paragraph start. That count drops to keep, so
        // closing a further outer field later in the paragraph restates the words once more.
        CloseFields(keep);
        if (keep < m_nFieldsAtParaStart && m_pParaFormat) {
            m_nFieldsAtParaStart = keep;
            WriteParaFormat(*m_pParaFormat);
            m_out.Word("plain");
        }
    }

    // Closes groups without restating paragraph words, for callers that write their own \pard next
    // or are finished with the text.
    void CloseFields(std::size_t keep)
    {
        while (m_vOpenFields.size() > keep) {
            m_out.Close();   // \fldrslt
            m_out.Close();   // \field
            m_vOpenFields.pop_back();
        }
    }

    // With own set, the program's destinations go inside the picture group. An object's result
    // picture passes null, because WriteObject has already written them in the object group.
    void WritePicture(const CPicture& pict, const CEmbeddedObject* own)
    {
        m_out.Open();
        m_out.Word("pict");
        m_out.Raw(pict.sExtra);
        switch (pict.eFormat) {
        case EPictFormat::Png: m_out.Word("pngblip"); break;
        case EPictFormat::Jpeg: m_out.Word("jpegblip"); break;
        case EPictFormat::Emf: m_out.Word("emfblip"); break;
        case EPictFormat::MacPict: m_out.Word("macpict"); break;
        case EPictFormat::Dib: m_out.Word("dibitmap", pict.nFormatParam); break;
        case EPictFormat::Bitmap: m_out.Word("wbitmap", pict.nFormatParam); break;
        // A stored parameter of 0 becomes 8, the MM_ANISOTROPIC mapping mode of Windows.
        case EPictFormat::Wmf: m_out.Word("wmetafile", pict.nFormatParam ? pict.nFormatParam : 8); break;
        case EPictFormat::Gif:
        case EPictFormat::None: break;
        }
        if (pict.nPicW)
            m_out.Word("picw", pict.nPicW);
        if (pict.nPicH)
            m_out.Word("pich", pict.nPicH);
        if (pict.nGoalW)
            m_out.Word("picwgoal", pict.nGoalW);
        if (pict.nGoalH)
            m_out.Word("pichgoal", pict.nGoalH);
        if (pict.nScaleX != 100)
            m_out.Word("picscalex", pict.nScaleX);
        if (pict.nScaleY != 100)
            m_out.Word("picscaley", pict.nScaleY);
        if (own)
            WriteOwnDestinations(*own);
        // The data must come last, after every word and nested destination of the group.
        m_out.Hex(pict.sData);
        m_out.Close();
    }

    // Each destination is written only when it has something to say. The icon word has no
    // parameter: its presence is the value, and an attachment id of 0 counts as none.
    void WriteOwnDestinations(const CEmbeddedObject& object)
    {
        if (!object.sFilePath.empty()) {
            m_out.Open();
            m_out.Star();
            m_out.Word(detail::kFilePathWord);
            m_out.Text(" " + object.sFilePath, m_doc.m_nAnsiCodePage);
            m_out.Close();
        }
        if (object.bAsIcon) {
            m_out.Open();
            m_out.Star();
            m_out.Word(detail::kAsIconWord);
            m_out.Close();
        }
        if (object.nAttachmentId) {
            m_out.Open();
            m_out.Star();
            m_out.Word(detail::kAttachmentIdWord, object.nAttachmentId);
            m_out.Close();
        }
    }

    void WriteObject(const CEmbeddedObject& object)
    {
        if (object.bPicture) {
            // \shppict is starred, so a reader that does not know it skips the picture; the stored
            // alternative therefore stands beside the group and not in it.
            if (object.bShpPict) {
                m_out.Open();
                m_out.Star();
                m_out.Word("shppict");
                WritePicture(object.pict, &object);
                m_out.Close();
                m_out.Raw(object.sAlternative);
            } else {
                WritePicture(object.pict, &object);
            }
            return;
        }
        m_out.Open();
        m_out.Word("object");
        m_out.Word(object.sObjKind.empty() ? "objemb" : object.sObjKind);
        m_out.Raw(object.sObjExtra);
        if (object.nObjW)
            m_out.Word("objw", object.nObjW);
        if (object.nObjH)
            m_out.Word("objh", object.nObjH);
        if (!object.sClass.empty()) {
            m_out.Open();
            m_out.Star();
            m_out.Word("objclass");
            m_out.Text(" " + object.sClass, m_doc.m_nAnsiCodePage);
            m_out.Close();
        }
        if (!object.sName.empty()) {
            m_out.Open();
            m_out.Star();
            m_out.Word("objname");
            m_out.Text(" " + object.sName, m_doc.m_nAnsiCodePage);
            m_out.Close();
        }
        WriteOwnDestinations(object);
        if (!object.sObjData.empty()) {
            m_out.Open();
            m_out.Star();
            m_out.Word("objdata");
            m_out.Hex(object.sObjData);
            m_out.Close();
        }
        // What is shown for the object, by preference: the stored result group, then its picture,
        // then the file name. With none of these, no result is written.
        if (!object.sResult.empty()) {
            m_out.Raw(object.sResult);
        } else if (object.bHasPicture) {
            m_out.Open();
            m_out.Word("result");
            WritePicture(object.pict, nullptr);
            m_out.Close();
        } else if (!object.sFilePath.empty()) {
            // Other readers show the file's name where the object stands.
            std::string name = object.sFilePath.substr(object.sFilePath.find_last_of("/\\") + 1);
            // The name is what follows the last slash or backslash: "docs/a.pdf" gives "a.pdf".
            // With neither, find_last_of returns npos, adding 1 wraps to 0 and the whole path is
            // used.
            m_out.Open();
            m_out.Word("result");
            m_out.Text(" " + name, m_doc.m_nAnsiCodePage);
            m_out.Close();
        }
        m_out.Close();
    }

    void WriteRun(const CRun& run)
    {
        // Comes before the early returns, so even an empty run opens or closes fields.
        // WriteParagraph judges by the last run's nField whether a field goes on, and the stack
        // has to agree with it.
        EnterField(run.nField);
        if (run.eKind == ERunKind::Raw) {
            m_out.Raw(run.sText);
            return;
        }
        if (run.eKind == ERunKind::Text && run.sText.empty())
            return;
        CCharFormat format = m_doc.GetFormat(run.nFormat);
        // An object's revision marks are kept on the run, so they are copied into the local format
        // for WriteCharFormat to write.
        if (run.eKind == ERunKind::Object) {
            format.nRevision = run.nRevision;
            format.nRevAuthor = run.nRevAuthor;
            format.nRevTime = run.nRevTime;
        }
        // The group confines the character words to this run; the next one starts again from the
        // plain state.
        m_out.Open();
        WriteCharFormat(format);
        if (run.eKind == ERunKind::Text) {
            m_out.Text(run.sText, m_doc.GetCodePage(format));
        } else if (const CEmbeddedObject* object = m_doc.GetObjectById(run.nFormat)) {
            WriteObject(*object);
        }
        m_out.Close();
    }

    // The definition of the row a paragraph begins: the one its row end
    // names, or cells of even width for a row read without one (or cut off).
    void WriteRowDefinition(std::size_t p)
    {
        // Looks ahead for the outer row's end, because the definition is stored there but has to
        // be written before the cells. Nested rows end in NestRow and are passed over.
        std::size_t q = p;
        while (q < m_doc.m_vParas.size() && m_doc.m_vParas[q].eEnd != EParaEnd::Row)
            ++q;
        if (q < m_doc.m_vParas.size()) {
            int def = m_doc.m_vParas[q].nRowDef;
            if (def >= 0 && static_cast<std::size_t>(def) < m_doc.m_vRowDefs.size()) {
                m_out.Raw(m_doc.m_vRowDefs[static_cast<std::size_t>(def)].sRaw);
                return;
            }
        }
        std::size_t cells = 0;
        for (std::size_t k = p; k < q && k < m_doc.m_vParas.size(); ++k)
            cells += m_doc.m_vParas[k].eEnd == EParaEnd::Cell;
        // At least one cell, so that the row has an edge and the division below never meets 0.
        cells = std::max<std::size_t>(cells, 1);
        m_out.Word("trowd");
        m_out.Word("trgaph", 108);
        // Right edges spread over 9000 twips: three cells give 3000, 6000 and 9000. Multiplying
        // before dividing keeps rounding from adding up, so the last edge is exactly 9000 for any
        // count.
        for (std::size_t k = 1; k <= cells; ++k)
            m_out.Word("cellx", static_cast<std::int64_t>(9000 * k / cells));
    }

    // A row end of its own, as the row's end paragraph would be written
    // once the row has one.
    void WriteMissingRowEnd()
    {
        // A row ends outside every field.
        CloseFields(0);
        m_out.NewLine();
        m_out.Word("pard");
        m_out.Word("intbl");
        m_out.Word("plain");
        m_out.Word("row");
        m_bInRow = false;
    }

    // The order matters: finish a row cut off earlier, begin a new row if needed, write the
    // paragraph words, then the runs, settle the fields, and last the end word.
    void WriteParagraph(std::size_t p)
    {
        const CParagraph& para = m_doc.m_vParas[p];
        const CParaFormat& format = m_doc.GetParaFormat(para.nParaFormat);
        // Only paragraphs at the outer level can begin a row here; nested cells and rows belong to
        // the row already around them.
        bool bInOuterTable = format.bInTable && format.nNesting <= 1 && para.eEnd != EParaEnd::NestCell &&
                             para.eEnd != EParaEnd::NestRow;
        if (m_bInRow && !format.bInTable) {
            // Cells whose row end was cut off (a copied part of a table);
            // nested rows stand inside the row and do not end it.
            WriteMissingRowEnd();
        }
        // The flag makes the definition appear once, before the row's first paragraph, and not
        // again for each cell.
        if (bInOuterTable && !m_bInRow) {
            m_out.NewLine();
            WriteRowDefinition(p);
            m_bInRow = true;
        }
        m_out.NewLine();
        WriteParaFormat(format);
        m_out.Word("plain");
        m_out.Raw(para.sListText);
        // Taken before the runs are written: these are the fields carried over from earlier
        // paragraphs, whose groups enclose the \pard just written.
        m_nFieldsAtParaStart = m_vOpenFields.size();
        m_pParaFormat = &format;
        for (const CRun& run : para.vRuns)
            WriteRun(run);
        // A field stays open over a paragraph end only when its result goes on
        // in the next paragraph.
        int lastField = para.vRuns.empty() ? -1 : para.vRuns.back().nField;
        // Stays -1 when there is no next paragraph, when it has no runs, or when a missing row end
        // will be put before it. As -1 never equals an open field, the fields then close.
        int nextField = -1;
        if (p + 1 < m_doc.m_vParas.size() && !m_doc.m_vParas[p + 1].vRuns.empty() &&
            !(m_bInRow && !m_doc.GetParaFormat(m_doc.m_vParas[p + 1].nParaFormat).bInTable))
            nextField = m_doc.m_vParas[p + 1].vRuns.front().nField;   // (no row end is put in between)
        // Cell, row and section ends always close them: a field is opened
        // again for its text beyond.
        if (lastField < 0 || lastField != nextField || para.eEnd != EParaEnd::Par)
            CloseFieldsInParagraph(0);
        switch (para.eEnd) {
        case EParaEnd::Par: m_out.Word("par"); break;
        case EParaEnd::Cell: m_out.Word("cell"); break;
        case EParaEnd::NestCell: m_out.Word("nestcell"); break;
        case EParaEnd::Row:
            m_out.Word("row");
            m_bInRow = false;
            break;
        case EParaEnd::NestRow:
            // A nested row's definition comes at its end, inside this starred group, unlike the
            // outer row's, which precedes its cells. An index out of range leaves just \nestrow.
            m_out.Open();
            m_out.Star();
            m_out.Word("nesttableprops");
            if (para.nRowDef >= 0 && static_cast<std::size_t>(para.nRowDef) < m_doc.m_vRowDefs.size())
                m_out.Raw(m_doc.m_vRowDefs[static_cast<std::size_t>(para.nRowDef)].sRaw);
            m_out.Word("nestrow");
            m_out.Close();
            break;
        // Section properties precede the section's text, so those written here belong to the next
        // paragraph. After the last paragraph there is nothing to describe.
        case EParaEnd::Sect:
            m_out.Word("sect");
            if (p + 1 < m_doc.m_vParas.size())
                WriteSection(m_doc.m_vParas[p + 1].nSection);
            break;
        case EParaEnd::None:
            // A table cut off without its row end still closes its row.
            if (m_bInRow) {
                // And the empty paragraph after it, which a reader makes of
                // what follows a row.
                CloseFieldsInParagraph(0);
                // The text written so far still lacks its cell end, which must come before \row.
                m_out.Word("cell");
                WriteMissingRowEnd();
                m_out.NewLine();
                m_out.Word("pard");
                m_out.Word("plain");
            }
            break;
        }
    }

    const CDocument& m_doc;
    CRtfWriter m_out;
    // Indexes into m_vFields, outermost first.
    std::vector<int> m_vOpenFields;
    std::size_t m_nFieldsAtParaStart = 0;       // fields open when the paragraph began
    const CParaFormat* m_pParaFormat = nullptr; // the paragraph being written
    // True from the writing of a row definition until its \row; WriteMissingRowEnd clears it too.
    bool m_bInRow = false;
};

}  // namespace

std::string WriteRtf(const CDocument& doc)
{
    return CWriter(doc).Write();
}

}  // namespace ter
