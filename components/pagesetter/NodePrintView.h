// What the print engine calls of the print views: the interface of the
// view that renders one item on the engine, and the provider that the host
// implements to hand out the view of an item. The provider owns the views
// it hands out; they stay valid for the whole job. User-interface thread.
#pragma once

#include "corestore/tree/QBXID.h"

class CCaptionInfo;
class CElement;
class CPrintEngine;
class CQBXContext;
class CNodePrintViewProvider;

class CNodePrintView {
public:
    // The item, as an element.
    virtual CElement& GetElement() const = 0;
    // Prints the item on the engine's DC from its current position, asking
    // the engine for every page break; non-zero on success.
    virtual int Print(CPrintEngine& engine) = 0;
    // Stores the environment number in the item.
    virtual void SetPrintEnvironment(unsigned char environment) = 0;
    virtual const char* GetCaption() const = 0;
    virtual CNodePrintViewProvider& GetProvider() const = 0;
    // The pages the item takes (asked of the first item when rich text is
    // printed through the editor), 0 when the view does not know.
    virtual int GetNumOfPages(CPrintEngine& engine) = 0;
    // Prints the caption block, or with a height pointer measures it only;
    // non-zero on success.
    virtual int PrintCaption(CPrintEngine& engine, int* height) = 0;
    virtual int ShouldPrintCaption(const CPrintEngine& engine) const = 0;
    virtual int GetCaptionInfo(CCaptionInfo& info) = 0;

protected:
    // A view is never deleted through the interface.
    ~CNodePrintView() = default;
};

class CNodePrintViewProvider {
public:
    // The view of the item, null when there is none.
    virtual CNodePrintView* GetNodePrintView(const CQBXID& id) = 0;
    // The view context whose order, filter and expanded state printing
    // follows.
    virtual CQBXContext* GetContext() = 0;
    // Prints the report the engine is set to print.
    virtual void RunReport(CPrintEngine& engine) = 0;

protected:
    ~CNodePrintViewProvider() = default;
};
