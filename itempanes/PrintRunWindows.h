// The print views' provider that makes the windows forms, databases and
// their records and fields, and calendars print through, hidden, by the
// window factory, for the job alone, under a frame that lends them an
// editor pool: qbx print's, and the desktop's for items without an open
// window. The document hears nothing of their making. Windows of other
// kinds are not made: those kinds print without them. User-interface
// thread only.
#pragma once

#include "itempanes/PrintViewsByKind.h"

#include <map>
#include <memory>

class CTextEditorWindowsManager;
class CWnd;

class CPrintRunWindows : public CPrintViewsByKind {
public:
    CPrintRunWindows(CQBX& document, CQBXContext* context);
    ~CPrintRunWindows() override;

protected:
    CElementWnd* FindWindow(const CNode& node) override;

private:
    class CRunFrame;
    std::unique_ptr<CRunFrame> m_pFrame;
    std::unique_ptr<CWnd> m_pMain;
    std::unique_ptr<CTextEditorWindowsManager> m_pPool;
    std::map<const CNode*, std::unique_ptr<CElementWnd>> m_Windows;
    bool m_bOwnMain = false;
};
