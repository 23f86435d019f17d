// CElementFrame: the frame of the right-hand pane. It holds the window
// container, hands it the document, the event owner and the host's frame,
// and turns the host's report of the item the user selected into the
// activation of a window already shown or a rebuild of the set around it.
// User-interface thread only.
#pragma once

#include "itempanes/ElementWindowContainer.h"

class CElementFrame : public CWnd {
public:
    static constexpr UINT kContainerId = 1001;

    CElementFrame() = default;
    ~CElementFrame() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetQBX(CQBX* qbx);
    CQBX* GetQBX() const { return m_pQBX; }
    void SetEventOwner(CElementViewEvents* owner) { m_pEventOwner = owner; }
    CElementViewEvents* GetEventOwner() const { return m_pEventOwner; }
    void SetQBXFrame(CQBXFrame* frame) { m_pFrame = frame; }
    CQBXFrame* GetQBXFrame() const { return m_pFrame; }

    // Makes the item the container's current node; raises CQBXException for
    // none.
    void SetNode(CNode* node);
    // The user selected the item (null: none).
    void OnNodeSelected(CNode* node);
    void ActivateNode(CNode* node);
    void Reset(CNode* node) { m_Container.Reset(node, false); }
    void DestroyElementWindows() { m_Container.DestroyChildWindows(); }
    CElementWnd* GetActiveChildWnd() const { return m_Container.GetActiveWindow(); }
    CElementWnd* GetElementWnd(const CNode& node) const { return m_Container.FindChildWindow(&node); }
    CElementWnd* GetView(CNode* node) const { return m_Container.FindNodeWindow(node); }
    bool IsNodeShown(CNode* node) const { return m_Container.IsNodeShown(node); }
    CElementWindowContainer& GetContainer() { return m_Container; }
    const CElementWindowContainer& GetContainer() const { return m_Container; }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    CElementWindowContainer m_Container;
    CQBX* m_pQBX = nullptr;
    CElementViewEvents* m_pEventOwner = nullptr;
    CQBXFrame* m_pFrame = nullptr;
};
