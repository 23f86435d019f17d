// The group delivery window: the rows of a group's members (a member whose
// delivery was deleted shows plain and is stored plain), the name and the
// switches stored with every change, Add through the recipients query, New
// through the Recipient dialog (an empty name becomes the address; the same
// address twice gives two rows), Remove of the selected row (never stored
// again), Properties of a reference showing its item and of a plain
// address editing it.
#include "itempanes/GroupDeliveryWnd.h"
#include "selector/SelectorIconStrip.h"
#include "itempanes/ParsedEdit.h"
#include "itempanes/RecipientsQuery.h"

#include "itempanes/tests/window_fixture.h"

#include "corestore/managers/ContextMgr.h"

#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "platform/ui/listctrl.h"

#include <gtest/gtest.h>

#include <string>

using namespace itempanes_test;

namespace {

// Takes the place of the frame that Properties asks to show an item. SelectNode only notes the id
// and reports success, so a test can tell which item was asked for without any pane being
// switched.
class CShowingFrame : public CPoolFrame {
public:
    bool SelectNode(const CQBXID& id) override
    {
        m_shown.push_back(id);
        return true;
    }
    // Ids in the order of the calls. The test compares the whole vector, so a second, unwanted
    // call would fail it as well as a wrong id.
    std::vector<CQBXID> m_shown;
};

// The group under test has four members in a fixed order: a reference to Ann, a reference to the
// group Friends, the plain address Bo, and a reference to Carl, whose delivery is then deleted.
// The tests pick rows by these indexes, 0 to 3, so a change of the order here changes what every
// Select() hits. The window is not created in the constructor, which lets a test put the document
// into another state before it calls Open().
class GroupDeliveryWnd : public WindowFixture {
protected:
    GroupDeliveryWnd()
    {
        // The captions of deliveries ask the default context.
        Doc().GetContextManager().GetDefaultContext();
        m_pAnn = AddDelivery("Ann Smith", "ann@example.org");
        m_pGone = AddDelivery("Carl Gone", "carl@example.org");
        m_pTeam = dynamic_cast<CGroupDeliveryNode*>(Doc().CreateNode(NT_GROUP_DELIVERY, true));
        m_pTeam->SetName("Team");
        m_File.GetFileItem()->AddNode(m_pTeam);
        m_pFriends = dynamic_cast<CGroupDeliveryNode*>(Doc().CreateNode(NT_GROUP_DELIVERY, true));
        m_pFriends->SetName("Friends");
        m_File.GetFileItem()->AddNode(m_pFriends);
        // This is a reference to the group's own list, so what is pushed here is already stored in
        // the node before any window exists.
        CDeliveryItemList& members = m_pTeam->GetRecipients();
        members.push_back(std::make_unique<CDeliveryItem>(*m_pAnn));
        members.push_back(std::make_unique<CDeliveryItem>(*m_pFriends));
        auto plain = std::make_unique<CDeliveryItem>();
        plain->SetName("Bo");
        plain->SetEmail("bo@example.org");
        members.push_back(std::move(plain));
        // Carl's item has to be built while his node still exists, because it is made from that
        // node. Only afterwards is the node taken out of the file and discarded, which leaves an
        // item whose delivery is gone.
        members.push_back(std::make_unique<CDeliveryItem>(*m_pGone));
        // Carl's delivery goes for good.
        m_File.GetFileItem()->RemoveChild(m_pGone);
        Doc().DiscardNewNode(m_pGone);
        m_pGone = nullptr;
    }
    ~GroupDeliveryWnd() override
    {
        // This body runs before the members and the base are destroyed, so the container and the
        // host frame still exist while the window goes down. The handle is tested because a window
        // may never have been created.
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
    }
    CDeliveryNode* AddDelivery(const char* name, const char* address)
    {
        auto* delivery = dynamic_cast<CDeliveryNode*>(Doc().CreateNode(NT_DELIVERY, true));
        delivery->SetCaption(name);
        delivery->SetDefaultAddress(address);
        m_File.GetFileItem()->AddNode(delivery);
        return delivery;
    }
    void Open()
    {
        // Node, container and frame are handed over before Create, so the window already has them
        // when it builds and fills its controls. A failed ASSERT here leaves only Open(), not the
        // test that called it.
        m_Wnd.SetNode(m_pTeam);
        m_Wnd.SetContainer(&m_Container);
        m_Wnd.SetQBXFrame(&m_Host);
        ASSERT_TRUE(m_Wnd.Create(0, 0, RECT{0, 0, 600, 500}, &m_Container, 2));
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_Wnd.GetList()->GetItemCount(); ++i)
            rows.push_back(m_Wnd.GetList()->GetItemText(i, 0));
        return rows;
    }
    std::vector<int> Images()
    {
        std::vector<int> images;
        for (int i = 0; i < m_Wnd.GetList()->GetItemCount(); ++i)
            images.push_back(m_Wnd.GetList()->GetItemImage(i));
        return images;
    }
    // The members as stored: name, address and kind.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> out;
        for (const auto& item : m_pTeam->GetRecipients())
            out.push_back(item->GetName() + "|" + item->GetEmail() + "|" + std::to_string(item->GetKind()));
        return out;
    }
    void Select(int row)
    {
        CListCtrl* list = m_Wnd.GetList();
        CRect cell;
        // The click goes 3 pixels inside the row's rectangle and through the control's own mouse
        // handling, so the window learns of the selection the way it would from a user.
        ASSERT_TRUE(list->GetSubItemRect(row, 0, LVIR_BOUNDS, cell));
        list->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(cell.left + 3, cell.top + 3));
    }
    void Notify(UINT id, UINT code)
    {
        // Builds the message a control sends to its parent: the id in the low word, the
        // notification code in the high word and the control's handle in lParam.
        m_Wnd.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(m_Wnd.GetDlgItem(id)->GetSafeHwnd()));
    }
    bool Enabled(UINT id) { return m_Wnd.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // The Recipient dialog's next run: these texts, then OK.
    void AnswerRecipient(const std::string& name, const std::string& address)
    {
        // The texts are captured by value because the script runs later, when the dialog opens and
        // this function has long returned. For the same reason it must be queued before the call
        // that opens the dialog.
        m_Prompt.QueueDialogScript([name, address](CDialog& dialog) {
            dialog.SetDlgItemText(CRecipientPropertyDialog::ID_NAME, name);
            dialog.SetDlgItemText(CRecipientPropertyDialog::ID_ADDRESS, address);
            return IDOK;
        });
    }

    // Declared before m_Wnd, so it is destroyed after it and the frame pointer given to the window
    // stays valid for the window's whole life.
    CShowingFrame m_Host;
    CDeliveryNode* m_pAnn = nullptr;
    CDeliveryNode* m_pGone = nullptr;
    CGroupDeliveryNode* m_pTeam = nullptr;
    CGroupDeliveryNode* m_pFriends = nullptr;
    CGroupDeliveryWnd m_Wnd;
};

TEST_F(GroupDeliveryWnd, ShowsTheMembersAndADeletedOnePlain)
{
    Open();
    EXPECT_EQ(m_Wnd.GetDlgItemText(CGroupDeliveryWnd::ID_NAME), "Team");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann Smith", "Friends", "Bo <bo@example.org>",
                                                "Carl Gone <carl@example.org>"}));
    // Carl's row has image 0 like Bo's, although its item was made from a delivery: the icon
    // follows what still exists, not how the member was added.
    EXPECT_EQ(Images(), (std::vector<int>{CGroupDeliveryWnd::kDeliveryImage, CGroupDeliveryWnd::kGroupImage, 0, 0}));
    EXPECT_EQ(m_Wnd.GetList()->GetColumnHeading(0), "Recipient");
    EXPECT_FALSE(Enabled(CGroupDeliveryWnd::ID_PROPERTIES)) << "no row is selected";
    Select(0);
    EXPECT_TRUE(Enabled(CGroupDeliveryWnd::ID_PROPERTIES));

    // Any change of the list stores the deleted member as a plain address.
    AnswerRecipient("", "dee@example.org");
    // The empty name is queued on purpose; the stored entry below has the address in both places.
    m_Wnd.OnNew();
    m_Wnd.SaveContent();
    // The last field is the kind: 6 for a member made from a delivery, 7 for one made from a
    // group, 0 for a plain address. Carl turns from 6 to 0 though nobody touched his row, because
    // saving a changed list writes all its rows. Friends has no address of its own, hence the
    // empty middle field.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Ann Smith|ann@example.org|6", "Friends||7", "Bo|bo@example.org|0",
                                                  "Carl Gone|carl@example.org|0", "dee@example.org|dee@example.org|0"}));
}

TEST_F(GroupDeliveryWnd, TheNameAndTheSwitchesAreStoredWithEveryChange)
{
    Open();
    m_Wnd.SetDlgItemText(CGroupDeliveryWnd::ID_NAME, "Tea");
    // No SaveContent() is called in this test. Each notification alone must bring the text into
    // the node, so even the half-typed "Tea" is expected there.
    Notify(CGroupDeliveryWnd::ID_NAME, EN_CHANGE);
    EXPECT_EQ(m_pTeam->GetName(), "Tea");
    m_Wnd.SetDlgItemText(CGroupDeliveryWnd::ID_NAME, "Team A");
    Notify(CGroupDeliveryWnd::ID_NAME, EN_CHANGE);
    EXPECT_EQ(m_pTeam->GetName(), "Team A");
    auto* single = dynamic_cast<CButton*>(m_Wnd.GetDlgItem(CGroupDeliveryWnd::ID_SINGLE_MESSAGE));
    // SetCheck changes only the button's state and sends nothing to the parent, so the click has
    // to be reported separately.
    single->SetCheck(BST_CHECKED);
    Notify(CGroupDeliveryWnd::ID_SINGLE_MESSAGE, BN_CLICKED);
    EXPECT_TRUE(m_pTeam->GetSingleMessageFlag());
    m_Wnd.SetDlgItemText(CGroupDeliveryWnd::ID_NOTES, "weekly");
    Notify(CGroupDeliveryWnd::ID_NOTES, EN_CHANGE);
    EXPECT_EQ(m_pTeam->GetNotes(), "weekly");
    EXPECT_EQ(m_pTeam->GetRecipients().size(), 4u) << "the list was not changed, so not rewritten";
    // Carl is the last member and still has the kind of a delivery. In the test before, a changed
    // list had turned him into a plain address, so this shows that storing name, switch and notes
    // leaves the members alone.
    EXPECT_EQ((*std::prev(m_pTeam->GetRecipients().end()))->GetKind(), NT_DELIVERY);
}

TEST_F(GroupDeliveryWnd, AddNewRemoveAndProperties)
{
    Open();
    // Add: Ann is listed already and gets a second row for the same entry.
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        // The cast to a reference throws if some other dialog opens, so the script cannot go on
        // with the wrong one.
        auto& query = dynamic_cast<CQueryRecipientsDialog&>(dialog);
        // The sources come in the order in which the constructor added the nodes, without Carl,
        // who was removed. Index 0 is therefore Ann.
        EXPECT_EQ(query.GetSources(), (std::vector<CNode*>{m_pAnn, m_pTeam, m_pFriends})) << "groups too";
        dynamic_cast<CListBox*>(query.GetDlgItem(CQueryRecipientsDialog::ID_SOURCE))->SetCurSel(0);
        query.OnAdd();
        return IDOK;
    });
    // The queued script runs inside this call. Its OnAdd() takes the selected source over, and
    // IDOK lets the window append it as a row.
    m_Wnd.OnAdd();
    // New twice with the same address: two rows.
    AnswerRecipient("Eve", "eve@example.org");
    m_Wnd.OnNew();
    AnswerRecipient("Eve", "eve@example.org");
    m_Wnd.OnNew();
    EXPECT_TRUE(m_Wnd.IsListChanged());
    // Four members at the start, one more from Add and two from New make seven.
    EXPECT_EQ(Rows().size(), 7u);

    // Remove the row of Bo: never stored again.
    Select(2);
    // Row 2 is Bo. The rows below move up, so from here on Carl is row 2 and six rows are left.
    m_Wnd.OnRemove();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann Smith", "Friends", "Carl Gone <carl@example.org>", "Ann Smith",
                                                "Eve <eve@example.org>", "Eve <eve@example.org>"}));

    // Properties of a reference shows it; of a plain address edits it.
    Select(1);
    // No dialog script is queued for this call: a reference goes to the host frame, which records
    // the id of Friends.
    m_Wnd.OnProperties();
    EXPECT_EQ(m_Host.m_shown, std::vector<CQBXID>{m_pFriends->GetID()});
    // Carl's delivery is gone, so his row counts as a plain address and Properties opens the
    // Recipient dialog, filled with the name kept in the item.
    Select(2);
    m_Prompt.QueueDialogScript([](CDialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CRecipientPropertyDialog::ID_NAME), "Carl Gone");
        dialog.SetDlgItemText(CRecipientPropertyDialog::ID_NAME, "");
        dialog.SetDlgItemText(CRecipientPropertyDialog::ID_ADDRESS, "carl@new.example");
        return IDOK;
    });
    m_Wnd.OnProperties();
    // Clearing the name has the same effect as in New: the address takes its place, so it appears
    // on both sides of the row.
    EXPECT_EQ(Rows()[2], "carl@new.example <carl@new.example>");
    m_Wnd.SaveContent();
    // The six entries follow the six rows one to one. Ann and Eve stay twice, as nothing merges
    // equal members on saving.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Ann Smith|ann@example.org|6", "Friends||7",
                                                  "carl@new.example|carl@new.example|0", "Ann Smith|ann@example.org|6",
                                                  "Eve|eve@example.org|0", "Eve|eve@example.org|0"}));
    CStringSet addresses;
    m_pTeam->CollectEMails(addresses);
    // Searching inside each string, rather than comparing it whole, would also find Bo's address
    // next to a name.
    for (const std::string& address : addresses)
        EXPECT_EQ(address.find("bo@example.org"), std::string::npos) << "a removed member is not sent to";
}

TEST_F(GroupDeliveryWnd, ReadOnlyModeDisablesTheControlsUntilItEnds)
{
    // Set before Open(), so the controls must come up disabled at creation, without a later call
    // to tell the window.
    Doc().SetReadOnlyMode(true);
    Open();
    for (UINT id : {CGroupDeliveryWnd::ID_NAME, CGroupDeliveryWnd::ID_ADD, CGroupDeliveryWnd::ID_LIST,
                    CGroupDeliveryWnd::ID_NOTES, CGroupDeliveryWnd::ID_PROPERTIES})
        EXPECT_FALSE(Enabled(id)) << id;
    Doc().SetReadOnlyMode(false);
    // Properties is not expected to come back here: no row is selected, which keeps it disabled in
    // normal mode too.
    m_Wnd.OnReadOnlyChanged();
    EXPECT_TRUE(Enabled(CGroupDeliveryWnd::ID_NAME));
    EXPECT_TRUE(Enabled(CGroupDeliveryWnd::ID_ADD));
}

// The rows are painted with the Selector's own icons: the delivery's and
// the group delivery's cells of its strip; a plain address's image 0 is the
// strip's empty first cell.
TEST_F(GroupDeliveryWnd, TheRowsShowTheSelectorsIcons)
{
    Open();
    CListCtrl* list = m_Wnd.GetList();
    ASSERT_NE(list->GetImageList(LVSIL_SMALL), nullptr);
    CRect client;
    list->GetClientRect(&client);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.Width(), client.Height());
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Everything starts white, since the last check takes any pixel that is not white for part of
    // an icon.
    FillSolidRect(dc, RECT{0, 0, client.Width(), client.Height()}, RGB(255, 255, 255));
    list->Paint(dc);
    const std::vector<COLORREF> strip = selectoricons::MakeIconStrip();
    // All cells of the strip lie side by side in one array, stored line by line. Pixel (x, y) of
    // cell 2 is therefore at y * stripWidth + 2 * kCellSize + x.
    const int stripWidth = selectoricons::kCells * selectoricons::kCellSize;
    // The pixels of the icon painted at the row's left that match the
    // strip's cell, of those the cell paints.
    auto matching = [&](int row, int cell, int& painted) {
        CRect place;
        list->GetSubItemRect(row, 0, LVIR_BOUNDS, place);
        // The icon starts 2 pixels to the right of the row's edge; the check of the plain row
        // below uses the same offset.
        const int left = place.left + 2, top = place.top;
        int same = 0;
        painted = 0;
        for (int y = 0; y < selectoricons::kCellSize; ++y)
            for (int x = 0; x < selectoricons::kCellSize; ++x) {
                const COLORREF want = strip[static_cast<size_t>(y * stripWidth + cell * selectoricons::kCellSize + x)];
                // A transparent pixel lets the background through, so there is no colour to
                // compare and it does not count as painted.
                if (want == selectoricons::kTransparent)
                    continue;
                ++painted;
                same += GetPixel(dc, left + x, top + y) == want;
            }
        return same;
    };
    for (auto [row, cell] : {std::pair{0, CGroupDeliveryWnd::kDeliveryImage}, {1, CGroupDeliveryWnd::kGroupImage}}) {
        int painted = 0;
        const int same = matching(row, cell, painted);
        // Without this an empty cell would pass the next check with 0 equal to 0.
        EXPECT_GT(painted, 20) << cell;
        EXPECT_EQ(same, painted) << "row " << row << " shows cell " << cell;
    }
    CRect plain;
    // Row 2 is Bo. The square where an icon would be is searched for any colour but white.
    list->GetSubItemRect(2, 0, LVIR_BOUNDS, plain);
    int ink = 0;
    for (int y = plain.top; y < plain.top + selectoricons::kCellSize; ++y)
        for (int x = plain.left + 2; x < plain.left + 2 + selectoricons::kCellSize; ++x)
            ink += GetPixel(dc, x, y) != RGB(255, 255, 255);
    EXPECT_EQ(ink, 0) << "a plain address shows no icon";
    // The bitmap must be out of the device context before it is deleted, as GDI does not delete a
    // selected one.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
