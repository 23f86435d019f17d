// CSelectRecipientsDlg: "Select recipients" of a message being written. The
// data file's address book (its deliveries with an e-mail address) stands on
// the left; To, Cc and Bcc on the right each list their recipients. The
// arrow buttons add the typed address, or else the address book's choice,
// to their line (an address a line holds already is not added twice);
// Remove takes the chosen recipient out of its line; a double click in the
// address book adds to To. A line the message does not show is disabled.
// OK leaves the lines as address list texts. User-interface thread only.
#pragma once

#include "platform/ui/wnd.h"

#include <array>
#include <string>
#include <vector>

class CQBX;

class CSelectRecipientsDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 5240;
    static constexpr UINT ID_BOOK = 5241, ID_ADDRESS = 5242, ID_REMOVE = 5243;
    // To, Cc, Bcc: their lists and their arrow buttons.
    static constexpr UINT ID_LIST_FIRST = 5244, ID_ADD_FIRST = 5247;
    enum Line { kTo, kCc, kBcc, kLines };

    struct Recipient {
        std::string name;
        std::string address;
    };

    CSelectRecipientsDlg(CQBX& doc, CWnd* parent);

    // The line's recipients from an address list text; a line not shown
    // takes none.
    void SetLine(Line line, const std::string& addressList, bool shown);
    // The line as an address list text ("name" <address>, joined by ", ").
    std::string GetLine(Line line) const;
    const std::vector<Recipient>& GetRecipients(Line line) const { return m_Lines[line]; }
    // The address book's entries, in their order on screen.
    const std::vector<Recipient>& GetBook() const { return m_Book; }

    BOOL OnInitDialog() override;
    // The buttons; the tests press them too.
    void OnAdd(Line line);
    void OnRemove();
    // The address book's choice into the line.
    void AddChosen(Line line);

    static void RegisterTemplate();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillLine(Line line);
    // The recipient chosen in one line's list clears the others' choice, so
    // that Remove knows which one is meant.
    void OnLineChosen(Line line);

    CQBX& m_Doc;
    std::vector<Recipient> m_Book;
    std::array<std::vector<Recipient>, kLines> m_Lines;
    std::array<bool, kLines> m_Shown{true, true, true};
};
