/*
 * Keeps one correspondent of the document: names, title, addresses, standard texts and passwords,
 * in a mail container that takes in messages by address. Names, addresses, the index of the
 * default and the switches are stored as common extra data, while the other texts and the
 * encryption info come with LoadContent, so their accessors load first. Passwords take a route of
 * their own: a save to a lasting data file hands them to the desktop's secret store, or to the
 * session's, and writes blanks, and EnsureSecrets fetches them on first use after a load.
 * m_bSecretsPending marks passwords still to be fetched, m_bSecretsChanged those to be stored at
 * the next save.
 */
#include "corestore/mail/DeliveryNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/MailEvent_p.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/Raise_p.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/mail/MailText_p.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/StringUtils.h"
#include "platform/secretstore/secretstore.h"
#include "platform/ui/prompt.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char kSource[] = "DeliveryNode";
// Only the starting word of a new node; Copy and the loading methods replace it.
constexpr unsigned long kNewDeliveryFlags = 0x9000001;
constexpr kinds::KindRange kDeliveryChildren[] = {{1, 2}, {4, 12}, {25, 27}, {37, 37}, {41, 53}, {55, 58}};
// SetName compares whole words with these, case and full stop included: "Dr." is taken as a title,
// "Dr" and "dr." stay part of the name.
const char* const kTitles[] = {"Dr.", "Miss", "Mr.", "Mrs.", "Ms.", "Prof."};

// The stripped ends of an address entry.
constexpr char kLeftStrip[] = ",;<\"' ";
// Differs from the left set only in the angle bracket, so "<a@b>;" is cut down to "a@b".
constexpr char kRightStrip[] = ",;>\"' ";

// Cuts each end by its own set of characters. The two searches can cross: with the address sets,
// "<>" gives first = 1 and last = 0, which counts as empty, as does a text made up of stripped
// characters.
std::string Strip(const std::string& text, const char* pLeft, const char* pRight)
{
    std::size_t first = text.find_first_not_of(pLeft);
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(pRight);
    if (last == std::string::npos || last < first)
        return {};
    return text.substr(first, last - first + 1);
}

std::string TrimWhite(const std::string& text)
{
    return Strip(text, " \t\r\n\v\f", " \t\r\n\v\f");
}

// The first character in its upper-case form.
std::string Capitalized(const std::string& name)
{
    if (name.empty())
        return name;
    std::size_t n = 1;
    // Steps over UTF-8 continuation bytes (10xxxxxx), so that a first letter of several bytes is
    // converted whole. For "é", C3 A9, n becomes 2; stopping at 1 would hand half a character to
    // MakeUpperText.
    while (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        ++n;
    return MakeUpperText(name.substr(0, n)) + name.substr(n);
}

// The secrets of a delivery kept together in the store, each text with '%'
// and line feeds escaped, one a line.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // The percent sign has to be escaped as well, or a password that contains the characters
        // "%0A" would come back as a line feed. It is kept as "%250A" and read back as "%0A".
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// Reverses Escape in one pass from the left, so a '%' just restored is not read again as the start
// of another sequence. A '%' followed by anything else is kept as it stands.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else if (text.compare(i, 3, "%0A") == 0) {
            out += '\n';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Every lookup, store and clear goes through these attributes. A change to one of them would leave
// the secrets stored so far out of reach. The identifier is used instead of the name, so renaming
// a delivery does not lose its passwords.
secretstore::Attributes SecretKey(const CQBXID& id)
{
    return {{"application", "quillbox"}, {"kind", "delivery"}, {"item", id.GetIDString()}};
}

// The one test for both directions: SaveSecrets uses the store only for such a file, and
// LoadContent expects secrets there only for such a file. The two must agree, or passwords would
// be left out of a stream and not looked for afterwards. Null gives false.
bool IsDataFileOfTheProgram(const CSaveLoad* pSaveLoad)
{
    return pSaveLoad && pSaveLoad->IsFile() && !pSaveLoad->IsTemporary();
}

}  // namespace

// --- Construction ----------------------------------------------------------------------------

CDeliveryNode::CDeliveryNode()
{
    Initialize();
}

CDeliveryNode::CDeliveryNode(const CQBXID& id) : CEmailContainer(id)
{
    Initialize();
}

CDeliveryNode::CDeliveryNode(const CDeliveryNode& other) : CEmailContainer(other)
{
    Initialize();
    // Copy reads the members of the source directly, so its content must be loaded first and its
    // secrets fetched second. LoadContent is what raises m_bSecretsPending; in the other order
    // EnsureSecrets could find nothing to do.
    other.MakeSureLoaded_Const();
    other.EnsureSecrets();
    Copy(other);
}

CDeliveryNode::~CDeliveryNode()
{
    ui::ClearSecret(m_csAutoEncryptPassword);
}

void CDeliveryNode::Initialize()
{
    m_nDefaultAddress = -1;
    // The addresses report to a separate owner and not to this node, so that OnContentChanged
    // below does not take a change of address for a change of the secrets.
    m_Addresses.SetOwner(&m_AddressOwner);
    m_EncryptionInfo.SetOwner(this);
    m_Flags.SetOwner(this);
    m_Flags = kNewDeliveryFlags;
    CGridHeader& header = GetGridHeader();
    CHoldReports hold(header);
    header.CreateDefaultEMailGridHeader();
}

// Requires a source that is loaded and has its secrets fetched; both callers see to that.
void CDeliveryNode::Copy(const CDeliveryNode& other)
{
    CHoldReports holdAddresses(m_Addresses);
    CHoldReports holdInfo(m_EncryptionInfo);
    m_csFirstName = other.m_csFirstName;
    m_csLastName = other.m_csLastName;
    m_csAutoEncryptPassword = other.m_csAutoEncryptPassword;
    m_csGreetingText = other.m_csGreetingText;
    m_csEndingText = other.m_csEndingText;
    m_csNotes = other.m_csNotes;
    m_EncryptionInfo = other.m_EncryptionInfo;
    m_Addresses.Copy(other.m_Addresses);
    // The default is carried over by its text and looked up again in the copied list. The index is
    // reset first, so that SetDefaultAddress compares with "no default" and not with an index that
    // belonged to the old list.
    const std::string* pDefault = other.GetDefaultAddress();
    m_nDefaultAddress = -1;
    if (pDefault)
        SetDefaultAddress(pDefault->c_str());
    m_csMailAccount = other.m_csMailAccount;
    m_csTitle = other.m_csTitle;
    m_Flags = other.m_Flags.GetFlags();
    // The copied passwords have to be stored under this node's own identifier at the next save.
    // Clearing the pending flag keeps a later EnsureSecrets from replacing them with what the
    // store holds for this node.
    m_bSecretsChanged = true;
    m_bSecretsPending = false;
}

bool CDeliveryNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::InRanges(type, kDeliveryChildren, static_cast<int>(std::size(kDeliveryChildren)));
}

// --- Texts -------------------------------------------------------------------------------------

void CDeliveryNode::SetText(std::string& member, const std::string& text, bool bLoad)
{
    // Texts that belong to the content are loaded before they are compared and set, since a later
    // load would write the stored text over the new one. The names pass false because they come
    // with the common extra data, not with LoadContent.
    if (bLoad)
        MakeSureLoaded();
    // Setting the same text again reports nothing, so it does not mark the secrets as changed
    // either.
    if (member == text)
        return;
    member = text;
    OnContentChanged(QN_ITEM_SETTINGS, nullptr);
}

std::string CDeliveryNode::GetGreetingText() const
{
    MakeSureLoaded_Const();
    return m_csGreetingText;
}

void CDeliveryNode::SetGreetingText(const std::string& text)
{
    SetText(m_csGreetingText, text, true);
}

std::string CDeliveryNode::GetEndingText() const
{
    MakeSureLoaded_Const();
    return m_csEndingText;
}

void CDeliveryNode::SetEndingText(const std::string& text)
{
    SetText(m_csEndingText, text, true);
}

std::string CDeliveryNode::GetNotes() const
{
    MakeSureLoaded_Const();
    return m_csNotes;
}

void CDeliveryNode::SetNotes(const std::string& text)
{
    SetText(m_csNotes, text, true);
}

std::string CDeliveryNode::GetMailAccount() const
{
    MakeSureLoaded_Const();
    return m_csMailAccount;
}

void CDeliveryNode::SetMailAccount(const std::string& text)
{
    SetText(m_csMailAccount, text, true);
}

std::string CDeliveryNode::GetTitle() const
{
    MakeSureLoaded_Const();
    return m_csTitle;
}

void CDeliveryNode::SetTitle(const std::string& text)
{
    SetText(m_csTitle, text, true);
}

std::string CDeliveryNode::GetAutoEncryptPassword() const
{
    MakeSureLoaded_Const();
    // Has to follow the load, which decides whether there are secrets to fetch.
    EnsureSecrets();
    return m_csAutoEncryptPassword;
}

void CDeliveryNode::SetAutoEncryptPassword(const std::string& text)
{
    EnsureSecrets();
    SetText(m_csAutoEncryptPassword, text, true);
}

// The caller gets a reference it can write through, so stored passwords must be in place
// beforehand; a fetch after the caller's change would overwrite it.
CEncryptionInfo& CDeliveryNode::GetEncryptionInfo()
{
    MakeSureLoaded();
    EnsureSecrets();
    return m_EncryptionInfo;
}

const CEncryptionInfo& CDeliveryNode::GetEncryptionInfo() const
{
    MakeSureLoaded_Const();
    EnsureSecrets();
    return m_EncryptionInfo;
}

// --- Secrets ------------------------------------------------------------------------------------

void CDeliveryNode::EnsureSecrets() const
{
    if (!m_bSecretsPending)
        return;
    // Lowered before the lookup, so the stores are asked once per load even when they hold nothing
    // for this delivery.
    m_bSecretsPending = false;
    std::optional<std::string> found = secretstore::GetSecretStore().Lookup(SecretKey(GetID()));
    if (!found)
        found = secretstore::GetSessionStore().Lookup(SecretKey(GetID()));
    if (!found)
        return;
    auto* pThis = const_cast<CDeliveryNode*>(this);
    std::string fields[4];
    std::size_t start = 0;
    // Splits the bundle in the order in which SecretBundle joins it: the auto-encrypt password,
    // the QB password, the PGP passphrase and the signing passphrase. Lines are cut before they
    // are unescaped, so a line feed inside a password does not divide it. If there are fewer than
    // four lines, the remaining fields stay empty.
    for (int i = 0; i < 4; ++i) {
        std::size_t end = found->find('\n', start);
        fields[i] = Unescape(found->substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    ui::ClearSecret(*found);
    // Fetching is not a change by the user. The reports of the encryption info are held, and the
    // password is assigned directly instead of through SetText, whose report would mark the
    // secrets as changed.
    CHoldReports hold(pThis->m_EncryptionInfo);
    pThis->m_csAutoEncryptPassword = fields[0];
    pThis->m_EncryptionInfo.SetQBPassword(fields[1]);
    pThis->m_EncryptionInfo.SetPGPPassphrase(fields[2]);
    pThis->m_EncryptionInfo.SetPGPSigningPassphrase(fields[3]);
    for (std::string& field : fields)
        ui::ClearSecret(field);
}

// True tells SaveContent to write blanks in place of the secrets; false means the stores were not
// used. True does not promise that the desktop's store has them: they may be in the session's
// store only.
bool CDeliveryNode::SaveSecrets(const CSaveLoad* pSaveLoad)
{
    if (!IsDataFileOfTheProgram(pSaveLoad) || pSaveLoad->GetConfidentialMode())
        return false;
    // Without this, passwords not yet fetched would look empty below, and the stored ones would be
    // cleared.
    EnsureSecrets();
    const secretstore::Attributes key = SecretKey(GetID());
    secretstore::ISecretStore& desktop = secretstore::GetSecretStore();
    secretstore::CMemorySecretStore& session = secretstore::GetSessionStore();
    const bool bDesktop = desktop.IsAvailable();
    // Kept for the session while the store did not answer; now it does.
    if (bDesktop) {
        if (std::optional<std::string> kept = session.Lookup(key)) {
            ui::ClearSecret(*kept);
            m_bSecretsChanged = true;
        }
    }
    if (!m_bSecretsChanged)
        return true;
    // With no password left, the entry is removed instead of storing a bundle of blank lines. If
    // an available desktop store fails to clear it, m_bSecretsChanged stays set and the next save
    // tries again.
    const bool bEmpty = m_csAutoEncryptPassword.empty() && m_EncryptionInfo.GetQBPasswordRaw().empty() &&
                        m_EncryptionInfo.GetPGPPassphrase().empty() && m_EncryptionInfo.GetPGPSigningPassphrase().empty();
    if (bEmpty) {
        session.Clear(key);
        if (!bDesktop || desktop.Clear(key))
            m_bSecretsChanged = false;
        return true;
    }
    std::string bundle = SecretBundle();
    const bool bStored =
        bDesktop && desktop.Store(key, "Quillbox: passwords of the delivery " + GetName(), bundle);
    // What the desktop's store did not take lives as long as the process,
    // never in the file.
    if (bStored)
        session.Clear(key);
    else
        session.Store(key, std::string(), bundle);
    ui::ClearSecret(bundle);
    // A store that refused them is asked again at the next save.
    m_bSecretsChanged = bDesktop && !bStored;
    return true;
}

std::string CDeliveryNode::SecretBundle() const
{
    // Must keep the order that EnsureSecrets reads. The passwords "p%1", "", "x" and "" give
    // "p%251", an empty line, "x" and an empty last line; the separators stay even around empty
    // fields, so positions do not shift.
    return Escape(m_csAutoEncryptPassword) + "\n" + Escape(m_EncryptionInfo.GetQBPasswordRaw()) + "\n" +
           Escape(m_EncryptionInfo.GetPGPPassphrase()) + "\n" + Escape(m_EncryptionInfo.GetPGPSigningPassphrase());
}

// Asks about the desktop's store only; the session's store does not count, as its contents end
// with the process.
bool CDeliveryNode::CanKeepSecrets()
{
    return secretstore::GetSecretStore().IsAvailable();
}

// --- Names and addresses --------------------------------------------------------------------------

void CDeliveryNode::SetFirstName(const std::string& text)
{
    SetText(m_csFirstName, text, false);
}

void CDeliveryNode::SetLastName(const std::string& text)
{
    SetText(m_csLastName, text, false);
}

std::string CDeliveryNode::GetName() const
{
    // The blank depends on the first name alone: "Ann" and "Lee" give "Ann Lee", no first name
    // gives "Lee", and "Ann" without a last name gives "Ann " with the blank at its end. Exact
    // comparisons with the result have to allow for that.
    std::string name = m_csFirstName;
    if (!name.empty())
        name += ' ';
    return name + m_csLastName;
}

void CDeliveryNode::SetName(const char* pName)
{
    if (!pName)
        return;
    std::string s = pName;
    std::size_t p = s.find(' ');
    // Traced for "Dr. Ann Lee": p is 3 and the word "Dr." is a known title, so it goes to
    // SetTitle, s becomes "Ann Lee" and p is searched again, as the old position belonged to the
    // uncut text.
    if (p != std::string::npos && p > 1) {
        const std::string word = s.substr(0, p);
        if (std::find(std::begin(kTitles), std::end(kTitles), word) != std::end(kTitles)) {
            SetTitle(word);
            s = s.substr(p + 1);
            p = s.find(' ');
        }
    }
    // A first word that ends in a comma or semicolon is a last name: "Lee, Ann" has p = 4, which
    // gives "Ann" as first and "Lee" as last name.
    if (p != std::string::npos && p >= 1 && (s[p - 1] == ',' || s[p - 1] == ';')) {
        SetFirstName(s.substr(p + 1));
        SetLastName(s.substr(0, p - 1));
    } else if (p != std::string::npos) {
        // Takes the first and the last word: "Ann Mary Lee" gives "Ann" and "Lee", and the middle
        // word goes into neither name.
        SetFirstName(s.substr(0, p));
        SetLastName(s.substr(s.rfind(' ') + 1));
    } else {
        // A single word becomes the first name, an address only up to its "@"; the last name is
        // not touched.
        std::size_t at = s.find('@');
        SetFirstName(at == std::string::npos ? s : s.substr(0, at));
    }
    CapitalizeNames();
}

void CDeliveryNode::CapitalizeNames()
{
    for (std::string* pName : {&m_csFirstName, &m_csLastName}) {
        // A name that holds an "@" is taken as an address and keeps its case.
        if (pName->empty() || pName->find('@') != std::string::npos)
            continue;
        std::string capitalized = Capitalized(*pName);
        if (capitalized != *pName)
            SetText(*pName, capitalized, false);
    }
}

bool CDeliveryNode::AddAddress(const std::string& text)
{
    // Added at the end, so the index of the default address stays right.
    m_Addresses.AddTail(text);
    // A single entry does not report itself; the item still has to be saved.
    SetDirty(true, true, true);
    return true;
}

void CDeliveryNode::SetAddresses(const CStringList& addresses)
{
    if (m_Addresses.GetStrings() == addresses)
        return;
    const std::string* pDefault = GetDefaultAddress();
    // A copy of the text is needed, because pDefault points into the list that is about to be
    // replaced.
    const std::string defaultText = pDefault ? *pDefault : std::string();
    CStringListContent replacement;
    for (const std::string& address : addresses)
        replacement.AddTail(address);
    {
        // The default is in place before anyone hears of the change.
        CHoldReports hold(m_Addresses);
        m_Addresses.Copy(replacement);
        m_nDefaultAddress = -1;
        // The default follows its text to the new position: with "a@x" and "b@x" and the second as
        // default, setting "b@x" and "c@x" moves the index from 1 to 0. If the text is gone from
        // the list, there is no default.
        if (!defaultText.empty())
            if (std::optional<CStringList::const_iterator> found = FindAddress(defaultText))
                m_nDefaultAddress = static_cast<int>(std::distance(m_Addresses.GetStrings().begin(), *found));
    }
    // One report for the whole replacement, sent after the hold has ended.
    m_Addresses.NotifyOwner(QN_CHANGED, nullptr);
}

std::optional<CStringList::const_iterator> CDeliveryNode::FindAddress(const std::string& text) const
{
    const CStringList& list = m_Addresses.GetStrings();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Only the stored entry is stripped, so the text must come in bare. The entry "<A@B>," is
        // found for "a@b". The first match wins, and the iterator is good only as long as the list
        // is not changed.
        if (EqualsNoCase(Strip(*it, kLeftStrip, kRightStrip), text))
            return it;
    }
    return std::nullopt;
}

const std::string* CDeliveryNode::GetDefaultAddress() const
{
    // An index outside the list counts as no default. The pointer returned leads into the list, so
    // it must not be kept across a change of the addresses.
    if (m_nDefaultAddress < 0 || m_nDefaultAddress >= m_Addresses.GetCount())
        return nullptr;
    return &*std::next(m_Addresses.GetStrings().begin(), m_nDefaultAddress);
}

int CDeliveryNode::GetDefaultAddressIndex() const
{
    return GetDefaultAddress() ? m_nDefaultAddress : -1;
}

void CDeliveryNode::SetDefaultAddress(const char* pText)
{
    int nIndex = -1;
    // Null or an empty text takes the default away without removing an address. An address not yet
    // in the list is added at its end and becomes the default.
    if (pText && *pText) {
        const std::string text = TrimWhite(pText);
        std::optional<CStringList::const_iterator> found = FindAddress(text);
        if (!found) {
            m_Addresses.AddTail(text);
            nIndex = m_Addresses.GetCount() - 1;
        } else {
            nIndex = static_cast<int>(std::distance(m_Addresses.GetStrings().begin(), *found));
        }
    }
    // Choosing the present default again does not mark the item as changed.
    if (nIndex == GetDefaultAddressIndex())
        return;
    m_nDefaultAddress = nIndex;
    SetDirty(true, true, true);
}

std::string CDeliveryNode::GetDefaultAddressWithName() const
{
    std::string n = GetTitle();
    if (!n.empty())
        n += ' ';
    n += m_csFirstName + ' ';
    if (!m_csLastName.empty())
        n += m_csLastName + ' ';
    // These characters have a meaning of their own in an address header and would upset the quotes
    // and angle brackets put around the parts below.
    n.erase(std::remove_if(n.begin(), n.end(), [](char c) { return c == '<' || c == '>' || c == '"' || c == '\''; }),
            n.end());
    // A display name with a comma, full stop or semicolon must be quoted in a mail header. "Dr."
    // "Ann" "Lee" thus becomes "Dr. Ann Lee" in quotes, while "Ann Lee" stays bare. The blank at
    // the end is cut first so that the closing quote follows the name directly.
    if (n.find_first_of(",.;") != std::string::npos) {
        n.erase(n.find_last_not_of(' ') + 1);
        n = "\"" + n + "\" ";
    }
    const std::string* pDefault = GetDefaultAddress();
    return n + "<" + GetMailAddress(pDefault ? *pDefault : std::string()) + ">";
}

// --- Switches -------------------------------------------------------------------------------------

void CDeliveryNode::SetDeliveryFlag(unsigned long flag, bool on)
{
    if (on)
        m_Flags.SetFlagOn(flag);
    else
        m_Flags.SetFlagOff(flag);
}

void CDeliveryNode::SetStoredDeliveryFlags(unsigned long word)
{
    CHoldReports hold(m_Flags);
    // The group's bits are set here as well as in SaveCommonExtraData, so they are on after a load
    // whatever the stored word says.
    m_Flags = word | kDeliveryFlagsGroup;
}

// --- Mail container ----------------------------------------------------------------------------------

bool CDeliveryNode::AcceptMessage(const CMessage* pMessage, bool bFromOnly)
{
    if (!pMessage)
        return false;
    if (bFromOnly) {
        std::string first, second, address;
        CMessage::ParseFromField(pMessage->GetFrom(), first, second, address);
        return !address.empty() && ContainAddress(address);
    }
    std::vector<std::string> addresses;
    pMessage->GetAddresses(addresses, true);
    for (const std::string& address : addresses) {
        if (ContainAddress(address))
            return true;
    }
    return false;
}

// May change the caller's pointer. With automatic joining, a new message is merged into the first
// unread one of the same type and the same To, CC and BCC, compared without case, provided neither
// is encrypted. pMessage then points to the old message and the result is false, so false with a
// changed pointer means "joined". A caller that still needs the message it passed must keep its
// own pointer to it.
bool CDeliveryNode::PutMessage(CMessage*& pMessage)
{
    if (!pMessage)
        return false;
    MakeSureLoaded();
    if (IsAutoJoinEmail()) {
        CNodeCollection& children = GetChildren(ChildrenCollectionIdxByDefault());
        for (long i = 0; i < children.GetCount(); ++i) {
            auto* pOld = dynamic_cast<CEmailNode*>(children.GetNode(i));
            if (!pOld || pOld->IsWasRead() || pOld->GetNodeType() != pMessage->GetNodeType())
                continue;
            if (!EqualsNoCase(pOld->GetTo(), pMessage->GetTo()) || !EqualsNoCase(pOld->GetCC(), pMessage->GetCC()) ||
                !EqualsNoCase(pOld->GetBCC(), pMessage->GetBCC()))
                continue;
            if (pOld->IsEncrypted() || pMessage->IsEncrypted())
                continue;
            pOld->Join(*pMessage);
            pMessage = pOld;
            return false;
        }
    }
    return CEmailContainer::PutMessage(pMessage);
}

// --- Item behaviour ------------------------------------------------------------------------------------

void CDeliveryNode::SetIsEncrypted(bool on)
{
    const bool bWas = IsEncrypted();
    CEmailContainer::SetIsEncrypted(on);
    // Compared after the base class has acted, so the messages are touched only if the state did
    // change.
    if (bWas == IsEncrypted())
        return;
    for (int i = 0; i < GetChildrenCount(0); ++i) {
        auto* pMessage = dynamic_cast<CMessage*>(GetNode(i, 0));
        // Only outgoing messages that are neither sent nor encrypted follow the switch; incoming,
        // sent and already encrypted ones stay as they are.
        if (pMessage && !pMessage->IsEncrypted() && !pMessage->IsWasSent() && !pMessage->IsIncoming())
            pMessage->SetAutoEncrypted(on);
    }
}

void CDeliveryNode::SetCaption(const std::string& caption)
{
    CEmailContainer::SetCaption(caption);
    // The caption supplies the name only while both names are empty, so a later change of caption
    // does not overwrite names already set.
    if (!caption.empty() && m_csFirstName.empty() && m_csLastName.empty())
        SetName(caption.c_str());
}

void CDeliveryNode::CollectEMails(CStringSet& out) const
{
    CEmailContainer::CollectEMails(out);
    // Addresses go in as stored, brackets and case included; the set drops exact duplicates only,
    // so "A@b" and "a@b" both stay.
    for (const std::string& address : m_Addresses.GetStrings())
        out.insert(address);
}

bool CDeliveryNode::CanCopyNodeData(const CNode& source)
{
    const NODETYPE type = source.GetNodeType();
    return CEmailContainer::CanCopyNodeData(source) && (type == NT_TOPIC || type == NT_DELIVERY);
}

bool CDeliveryNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    if (!CanCopyNodeData(source) || !CEmailContainer::CopyNodeData(source, pOptions))
        return false;
    if (const auto* pDelivery = dynamic_cast<const CDeliveryNode*>(&source)) {
        // The same preparation as in the copy constructor: Copy needs the source loaded, then its
        // secrets fetched.
        pDelivery->MakeSureLoaded_Const();
        pDelivery->EnsureSecrets();
        Copy(*pDelivery);
    } else if (IsLooksLikeEmailAddress(GetCaption().c_str())) {
        // Reached for a topic, which has no address list to copy. The caption is this node's own,
        // read after the base class has done its copying.
        SetDefaultAddress(GetCaption().c_str());
    }
    return true;
}

FillingType CDeliveryNode::CanFillFrom(const CNode& source)
{
    const NODETYPE type = source.GetNodeType();
    return type == NT_TOPIC || type == NT_DELIVERY ? FT_FULL : FT_NONE;
}

bool CDeliveryNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    // Each step is checked by RaiseUnless and there is no false result. The order matters on
    // failure: when AppendChildren fails, the data has already been copied.
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kSource);
    corestore::RaiseUnless(dynamic_cast<const CElement*>(&source) != nullptr, "NULL != pSrc", kSource);
    corestore::RaiseUnless(CopyNodeData(source, nullptr), "bRes", kSource);
    corestore::RaiseUnless(AppendChildren(source, nullptr), "bRes", kSource);
    return true;
}

namespace {

// The comparisons that IsDataEqual and IsSimilarTo share, the mail accounts
// compared as given.
bool SameContact(const CDeliveryNode& a, const CDeliveryNode& b, const std::string& accountA,
                 const std::string& accountB)
{
    // The getters load both deliveries and fetch their passwords, so a comparison can read the
    // content and ask the secret store.
    if (a.GetGreetingText() != b.GetGreetingText() || a.GetEndingText() != b.GetEndingText() ||
        a.GetNotes() != b.GetNotes() || accountA != accountB || a.GetTitle() != b.GetTitle() ||
        a.GetAutoEncryptPassword() != b.GetAutoEncryptPassword() || a.GetFirstName() != b.GetFirstName() ||
        a.GetLastName() != b.GetLastName() || a.GetEncryptionInfo() != b.GetEncryptionInfo() ||
        a.GetAddresses() != b.GetAddresses() || a.GetDeliveryFlagsDWORD() != b.GetDeliveryFlagsDWORD())
        return false;
    if (a.GetAddresses().IsEmpty())
        return true;
    const std::string* pA = a.GetDefaultAddress();
    const std::string* pB = b.GetDefaultAddress();
    // Defaults are compared by text without case. The first test leaves either two nulls or two
    // valid pointers, which makes reading *pB after checking pA alone sound.
    if ((pA == nullptr) != (pB == nullptr) || (pA && !EqualsNoCase(*pA, *pB)))
        return false;
    if (a.GetAddresses().GetCount() != b.GetAddresses().GetCount())
        return false;
    const CStringList& other = b.GetAddresses().GetStrings();
    for (const std::string& address : a.GetAddresses().GetStrings()) {
        if (std::find(other.begin(), other.end(), address) == other.end())
            return false;
    }
    return true;
}

}  // namespace

bool CDeliveryNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CEmailContainer::IsDataEqual(pOther, bDeep))
        return false;
    const auto* pDelivery = dynamic_cast<const CDeliveryNode*>(pOther);
    return pDelivery && SameContact(*this, *pDelivery, GetMailAccount(), pDelivery->GetMailAccount());
}

bool CDeliveryNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    // Starts from CElement, so the comparison that CEmailContainer adds for IsDataEqual is not
    // made here.
    if (!CElement::IsSimilarTo(pOther, bDeep, bStrict))
        return false;
    const auto* pDelivery = dynamic_cast<const CDeliveryNode*>(pOther);
    if (!pDelivery)
        return false;
    if (bStrict && GetDeliveryFlagsDWORD() != pDelivery->GetDeliveryFlagsDWORD())
        return false;
    // An empty account name stands for "Default": "" and "Default" are alike here but differ in
    // IsDataEqual.
    auto account = [](const std::string& name) { return name.empty() ? std::string("Default") : name; };
    return SameContact(*this, *pDelivery, account(GetMailAccount()), account(pDelivery->GetMailAccount()));
}

std::string CDeliveryNode::GetTextForDisplayCaption(bool) const
{
    std::string caption = GetCaption();
    if (caption.empty()) {
        caption = m_csFirstName;
        if (!m_csFirstName.empty() && !m_csLastName.empty())
            caption += ' ';
        caption += m_csLastName;
    }
    CQBX* pQBX = GetQBX();
    CQBXContext* pContext = pQBX ? pQBX->GetContextManager().FindDefaultContext() : nullptr;
    // A context that shows the delivery expanded lists its messages.
    if (pContext && pContext->IsNodeExpanded(GetID()))
        return caption;
    if (!pContext)
        corestore::Assert("pContext != NULL", kSource, __LINE__);
    const CNodeCollection& children = GetChildren(ChildrenCollectionIdxByDefault());
    // A collapsed delivery with exactly one message shows its subject: "Ann Lee" with a message
    // "Lunch" reads "Ann Lee - (Lunch)". With none or several, or with an empty subject, the
    // caption stays bare.
    if (children.GetCount() == 1) {
        const auto* pMessage = dynamic_cast<const CMessage*>(children.GetNode(0));
        if (pMessage && !pMessage->GetSubject().empty())
            caption += " - (" + pMessage->GetSubject() + ")";
    }
    return caption;
}

std::string CDeliveryNode::GetBodyForSearch()
{
    const std::string* pDefault = GetDefaultAddress();
    // The ";" after each field keeps the end of one from running into the next and giving a false
    // match. Passwords, greeting and ending texts are left out.
    std::string body = GetTitle() + ";" + m_csFirstName + ";" + m_csLastName + ";" + (pDefault ? *pDefault : "") + ";" +
                       GetNotes() + ";" + GetSoundFile() + ";" + GetMailAccount() + ";";
    for (const std::string& address : m_Addresses.GetStrings())
        body += address + ";";
    return body;
}

unsigned CDeliveryNode::GetMemSizeEstimateV() const
{
    return CEmailContainer::GetMemSizeEstimateV() +
           static_cast<unsigned>(m_csGreetingText.size() + m_csEndingText.size() + m_csNotes.size() +
                                 m_csMailAccount.size() + m_csTitle.size() + m_csAutoEncryptPassword.size() +
                                 m_csFirstName.size() + m_csLastName.size()) +
           m_EncryptionInfo.GetMemSizeEstimate(false) + m_Addresses.GetMemSizeEstimate(false);
}

unsigned CDeliveryNode::GetDiskSizeEstimateV() const
{
    // Covers what SaveCommonExtraData writes, which is known without loading; the content is
    // counted in GetContentDiskSize.
    return CElement::GetDiskSizeEstimateV() + 24 + mailitems::StoredSize(m_csLastName) +
           mailitems::StoredSize(m_csFirstName) + m_Addresses.GetDiskSizeEstimate();
}

unsigned CDeliveryNode::GetContentDiskSize() const
{
    unsigned n = CEmailContainer::GetContentDiskSize();
    // Before the load these members do not hold the stored texts, so their sizes would say nothing
    // about the file; only the base class's figure is given then.
    if (IsFullyLoaded()) {
        for (const std::string* pText : {&m_csAutoEncryptPassword, &m_csTitle, &m_csMailAccount, &m_csNotes,
                                         &m_csEndingText, &m_csGreetingText})
            n += mailitems::StoredSize(*pText);
        n += m_EncryptionInfo.GetDiskSizeEstimate();
    }
    return n;
}

// --- Storage -----------------------------------------------------------------------------------------------

void CDeliveryNode::SaveContent(CQBXStreamHelper& sh)
{
    CEmailContainer::SaveContent(sh);
    sh << m_csGreetingText << m_csEndingText << m_csNotes << m_csMailAccount << m_csTitle;
    // A copy made to leave confidential content out never holds a secret.
    const CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    // The confidential mode is tested first, so such a copy does not touch the stores at all. In
    // both cases the blank fields are still written, because LoadContent reads the same sequence
    // from every stream.
    if ((pSaveLoad && pSaveLoad->GetConfidentialMode()) || SaveSecrets(pSaveLoad)) {
        // The passwords are blanked in a copy; the node itself goes on using its own after the
        // save.
        CEncryptionInfo withoutSecrets(m_EncryptionInfo);
        withoutSecrets.SetQBPassword(std::string());
        withoutSecrets.SetPGPPassphrase(std::string());
        withoutSecrets.SetPGPSigningPassphrase(std::string());
        sh << std::string();
        withoutSecrets.Save(sh);
    } else {
        // Reached for a stream that is not a lasting data file. It has to carry the passwords
        // itself, as LoadContent does not look in the store for such a stream.
        sh << m_csAutoEncryptPassword;
        m_EncryptionInfo.Save(sh);
    }
}

void CDeliveryNode::LoadContent(CQBXStreamHelper& sh)
{
    CEmailContainer::LoadContent(sh);
    // The order is that of SaveContent and must change together with it.
    sh >> m_csGreetingText >> m_csEndingText >> m_csNotes >> m_csMailAccount >> m_csTitle >> m_csAutoEncryptPassword;
    m_EncryptionInfo.Load(sh);
    const bool bNoSecrets = m_csAutoEncryptPassword.empty() && m_EncryptionInfo.GetQBPasswordRaw().empty() &&
                            m_EncryptionInfo.GetPGPPassphrase().empty() &&
                            m_EncryptionInfo.GetPGPSigningPassphrase().empty();
    // Secrets read from the file go to the store at the next save; a file
    // without any may have them in the store.
    m_bSecretsChanged = !bNoSecrets;
    // Only noted here; the store is asked when a password is first needed, so opening a document
    // does not query it for each delivery.
    m_bSecretsPending = bNoSecrets && IsDataFileOfTheProgram(sh.GetSaveLoad());
}

void CDeliveryNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    // The casts fix the stored width at 32 bits, whatever size unsigned long has on the platform.
    sh << static_cast<std::uint32_t>(m_Flags.GetFlags() | kDeliveryFlagsGroup) << m_csFirstName << m_csLastName;
    m_Addresses.Save(sh);
    sh << static_cast<std::int32_t>(GetDefaultAddressIndex());
}

void CDeliveryNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    std::uint32_t flags = 0;
    std::int32_t nDefault = -1;
    {
        CHoldReports hold(m_Addresses);
        // Read straight into the members, since SetText would report a change that the user did
        // not make.
        sh >> flags >> m_csFirstName >> m_csLastName;
        m_Addresses.Load(sh);
        sh >> nDefault;
    }
    SetStoredDeliveryFlags(flags);
    // Checked only after the addresses are in, against their actual number: an index of 3 with
    // three addresses becomes -1.
    m_nDefaultAddress = nDefault >= 0 && nDefault < m_Addresses.GetCount() ? nDefault : -1;
}

// Sets the same state as LoadCommonExtraData, but from values already read. The default is found
// or added as in SetDefaultAddress, though without marking the item as changed.
void CDeliveryNode::SetStoredExtraData(unsigned long flags, const std::string& first, const std::string& last,
                                       const std::vector<std::string>& addresses, const std::string* pDefault)
{
    SetStoredDeliveryFlags(flags);
    m_csFirstName = first;
    m_csLastName = last;
    CHoldReports hold(m_Addresses);
    m_Addresses.RemoveAll();
    for (const std::string& address : addresses)
        m_Addresses.AddTail(address);
    m_nDefaultAddress = -1;
    if (pDefault && !pDefault->empty()) {
        const std::string text = TrimWhite(*pDefault);
        std::optional<CStringList::const_iterator> found = FindAddress(text);
        if (!found) {
            m_Addresses.AddTail(text);
            m_nDefaultAddress = m_Addresses.GetCount() - 1;
        } else {
            m_nDefaultAddress = static_cast<int>(std::distance(m_Addresses.GetStrings().begin(), *found));
        }
    }
}

void CDeliveryNode::OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    // SetText reports every text this way, so even a new greeting causes the passwords to be
    // stored again at the next save. That costs one extra write, while a missed change would lose
    // a password.
    if (notification == QN_ITEM_SETTINGS)
        m_bSecretsChanged = true;
    CEmailContainer::OnContentChanged(notification, pNtf);
}

void CDeliveryNode::CAddressOwner::OnContentChanged(QBX_NOTIFICATION, QBXNtf*)
{
    // The qualified call passes by the override above, so an edited address is reported as a
    // change of settings without sending the passwords to the store again.
    m_pDelivery->CEmailContainer::OnContentChanged(QN_ITEM_SETTINGS, nullptr);
}
