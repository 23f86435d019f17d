// The Selector on screen as the desktop makes it: a window of the window
// layer whose face the realiser gives it, top-level here so that a test can
// size and show it. Prompts stay headless; tests script them as usual.
#pragma once

#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "selector/SelectorWidget.h"

#include <gtest/gtest.h>

namespace selectortest {

class CShownSelector {
public:
    CShownSelector()
    {
        RegisterSelectorFace();
        m_wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 200}, nullptr, 0);
        m_pWidget = CSelectorWidget::Of(m_wnd);
        if (!m_pWidget)
            ADD_FAILURE() << "the Selector got no face";
    }
    CShownSelector(const CShownSelector&) = delete;
    CShownSelector& operator=(const CShownSelector&) = delete;

    CSelectorWidget& operator*() const { return *m_pWidget; }
    CSelectorWidget* operator->() const { return m_pWidget; }
    CSelectorWnd& GetWnd() { return m_wnd; }

private:
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    CSelectorWnd m_wnd;
    CSelectorWidget* m_pWidget = nullptr;
};

}  // namespace selectortest
