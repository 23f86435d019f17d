// A data file with a database of every field kind and two records, and the
// form window of it made in the fixture's container.
#pragma once

#include "itempanes/DBTerEditFieldWnd.h"
#include "itempanes/FormBaseWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/tree/GeneralViewData.h"

#include <memory>

namespace itempanes_test {

// A database with one field of each listed kind is built, and one window on it is managed for the
// tests. The constructor fills the database in the fixture's data file; Open then makes a window
// for it or for another node, and Close destroys that window. m_pWnd owns the window object, so a
// pointer from Open is good until the next Open, Close or the end of the fixture.
inline const NODETYPE kFieldKinds[] = {static_cast<NODETYPE>(15), static_cast<NODETYPE>(16),
                                       static_cast<NODETYPE>(17), static_cast<NODETYPE>(18),
                                       static_cast<NODETYPE>(19), static_cast<NODETYPE>(20),
                                       static_cast<NODETYPE>(21)};
// Entry i belongs to kFieldKinds[i], so both lists must keep the same length and order.
inline const char* const kFieldCaptions[] = {"Name", "Count", "Price", "Photo", "Colour", "Done", "Due"};

class FormFixture : public WindowFixture {
protected:
    FormFixture()
    {
        m_pDatabase = dynamic_cast<CDataBaseNode*>(Doc().CreateNode(NT_DATABASE, true));
        m_pDatabase->SetCaption("Stock");
        m_File.GetFileItem()->AddNode(m_pDatabase);
        for (std::size_t i = 0; i < std::size(kFieldKinds); ++i) {
            CDBField* field = m_pDatabase->AddField(kFieldKinds[i]);
            field->SetCaption(kFieldCaptions[i]);
        }
        m_pDatabase->AddRecord();
        // 4 is the index of "Colour" in the lists above. The choices go into the field's default
        // value, not into a record.
        CDBField* colour = m_pDatabase->GetField(4);
        CDBValue list = colour->GetDefaultDBValue();
        list.SetComboList(std::vector<std::string>{"red", "green", "blue"}, false);
        colour->SetDefaultDBValue(list);
    }
    ~FormFixture() override
    {
        // A test may already have closed or destroyed the window, so both the object and its
        // handle are checked.
        if (m_pWnd && m_pWnd->GetSafeHwnd())
            m_pWnd->DestroyWindow();
    }
    // The window of the item in the container.
    template <class Window = CDatabaseWnd>
    Window* Open(CNode* node = nullptr, RECT rect = RECT{0, 0, 500, 400})
    {
        auto wnd = std::make_unique<Window>();
        Window* made = wnd.get();
        // Ownership moves before Make, so a window whose creation fails is still released by the
        // fixture.
        m_pWnd = std::move(wnd);
        if (!Make(*made, node ? node : m_pDatabase, rect))
            return nullptr;
        return made;
    }
    void Close()
    {
        if (m_pWnd && m_pWnd->GetSafeHwnd())
            m_pWnd->DestroyWindow();
        m_pWnd.reset();
    }
    CDBField* Field(int i) { return m_pDatabase->GetField(i); }

    CDataBaseNode* m_pDatabase = nullptr;
    std::unique_ptr<CElementWnd> m_pWnd;
};

}  // namespace itempanes_test
