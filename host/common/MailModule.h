// The mail module: the mailer behind qbx's mail commands, in a library of
// its own that qbx opens only when it receives or sends, so that its other
// commands load neither GMime nor GLib nor the TLS library. The desktop
// program links the mailer itself. Main thread only.
#pragma once

#include <functional>
#include <string>

class CEmailNode;
class CQBX;
class CQBXFrame;
class CQBXID;
class CQBXMailAccount;
class CQBXMailAccountCollection;

namespace qbxhost {

// The mailer of one open data file, as the mail commands drive it; its
// calls are the mailer's own. While it lives, a sender's request for a
// confirmation is answered with nothing: asking is the user's to do.
class IQbxMailer {
public:
    virtual ~IQbxMailer() = default;
    // Told of each message filed, on this thread.
    virtual void SetFiledListener(std::function<void(const std::string& line)> listener) = 0;
    // The save that must hold received mail before any server deletes it.
    virtual void SetSaveOfReceivedMail(std::function<bool()> save) = 0;
    virtual void ProcessUnsavedLogs() = 0;
    virtual void ReceiveMessages(CQBXMailAccount* pAccount) = 0;
    virtual void ReceiveAll(CQBXMailAccountCollection* pAccounts, bool bLocalMail) = 0;
    // Sends through the item's own account and moves it to the sent items;
    // false when it cannot be queued.
    virtual bool SendMailMessage(CEmailNode& item) = 0;
    virtual void SendNode(const CQBXID& id) = 0;
    virtual bool IsRestoringMessages() const = 0;
    virtual bool IsReceivingMessages() const = 0;
    virtual bool IsTransferringMessages() const = 0;
    virtual bool HasTasks() const = 0;
    virtual bool HasTransferFailed() const = 0;
};

// A mailer of the document, its frame set and its data kept in the folder;
// the caller deletes it.
using MakeMailerEntry = IQbxMailer* (*)(CQBX* pDocument, CQBXFrame* pFrame, const std::string& dataFolder);

constexpr const char* kMailModule = "libqbxmail.so";
constexpr const char* kMailEntry = "qbx_make_mailer";

// The module's entry; null, with why, when it is missing or answers none.
MakeMailerEntry LoadMailModule(std::string& why);

}  // namespace qbxhost
