// Print views for the engine's tests: an item printed as lines of text, one
// "<caption> <n>" a line in the engine's printer font, breaking pages as
// the views do; the provider that hands them out by item; and an engine
// over one PDF environment of a test document. Main thread only.
#pragma once

#include "components/pagesetter/PrntEngn.h"

#include "corestore/document/QBX.h"
#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/Element.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pagesettertest {

class CLinesPrintView : public CNodePrintView {
public:
    CLinesPrintView(CElement& element, CNodePrintViewProvider& provider, int lines)
        : m_element(element), m_provider(provider), m_nLines(lines)
    {
    }
    virtual ~CLinesPrintView() = default;

    CElement& GetElement() const override { return m_element; }
    int Print(CPrintEngine& engine) override
    {
        ++m_nPrints;
        if (m_onPrint)
            m_onPrint();
        if (!engine.ItemPrintingStart())
            return 0;
        CDC* dc = engine.GetPrinterDC();
        HGDIOBJ old = dc->SelectObject(&engine.GetPrinterFont());
        TEXTMETRICA metrics{};
        dc->GetTextMetrics(&metrics);
        const int height = metrics.tmHeight + metrics.tmExternalLeading;
        dc->SetBkMode(TRANSPARENT);
        int printed = 0;
        for (int line = 1; line <= m_nLines; ++line) {
            if (engine.GetY() + height > engine.GetYMax()) {
                if (!engine.StartNewPage())
                    return 0;
                printed = 0;
            }
            const std::string text = m_element.GetCaption() + " " + std::to_string(line);
            if (engine.IsRealOutput())
                ++m_nRealLines;
            dc->TextOut(engine.GetXMin(), engine.GetY(), text.c_str());
            engine.IncY(height);
            printed += height;
        }
        if (old)
            dc->SelectObject(old);
        engine.ExpandSmallItem(printed);
        engine.ItemPrintingEnd();
        return m_bFail ? 0 : 1;
    }
    void SetPrintEnvironment(unsigned char) override {}
    const char* GetCaption() const override { return m_element.GetCaption().c_str(); }
    CNodePrintViewProvider& GetProvider() const override { return m_provider; }
    int GetNumOfPages(CPrintEngine&) override { return m_nPages; }
    int PrintCaption(CPrintEngine&, int* height) override
    {
        if (height)
            *height = 0;
        return 1;
    }
    int ShouldPrintCaption(const CPrintEngine&) const override { return 0; }
    int GetCaptionInfo(CCaptionInfo& info) override
    {
        info = m_element.GetCaptionInfo();
        return 1;
    }

    // What the runs did: how often Print was called and how many lines it
    // drew where they would be seen.
    int m_nPrints = 0;
    int m_nRealLines = 0;
    // The page count GetNumOfPages answers, and a view whose Print fails.
    int m_nPages = 0;
    bool m_bFail = false;
    // Called as each Print begins.
    std::function<void()> m_onPrint;

private:
    CElement& m_element;
    CNodePrintViewProvider& m_provider;
    int m_nLines;
};

class CTestProvider : public CNodePrintViewProvider {
public:
    virtual ~CTestProvider() = default;
    CNodePrintView* GetNodePrintView(const CQBXID& id) override
    {
        auto found = m_views.find(id);
        return found == m_views.end() ? nullptr : found->second.get();
    }
    CQBXContext* GetContext() override { return nullptr; }
    void RunReport(CPrintEngine&) override {}

    CLinesPrintView& Add(CElement& element, int lines)
    {
        auto view = std::make_unique<CLinesPrintView>(element, *this, lines);
        CLinesPrintView& made = *view;
        m_views[element.GetID()] = std::move(view);
        return made;
    }

private:
    std::map<CQBXID, std::unique_ptr<CLinesPrintView>> m_views;
};

// A letter sheet upright unless set, at 600 dots an inch, the environment's
// defaults otherwise.
inline CPrinterEnvironment* NewPdfEnvironment(short paper = DMPAPER_LETTER, short orientation = DMORIENT_PORTRAIT)
{
    auto* environment = new CPrinterEnvironment;
    SetPdfPrinter(*environment, paper, orientation);
    return environment;
}

// A device mode in a movable block of its own, and one read back.
inline HGLOBAL DevModeBlock(const DEVMODEA& dm)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof dm);
    std::memcpy(GlobalLock(block), &dm, sizeof dm);
    GlobalUnlock(block);
    return block;
}

inline DEVMODEA ReadDevMode(HGLOBAL block)
{
    DEVMODEA dm{};
    if (block) {
        std::memcpy(&dm, GlobalLock(block), sizeof dm);
        GlobalUnlock(block);
    }
    return dm;
}

// Text of 12 pixels on a 96-dot screen: 9 points.
inline LOGFONTA TextFont()
{
    LOGFONTA font;
    font.lfHeight = -12;
    SetLogFontFaceName(font, "Liberation Sans");
    return font;
}

}  // namespace pagesettertest
