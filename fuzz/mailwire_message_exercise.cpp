/*
 * Loads the bytes as a message, reads its fields and attachments, then changes the subject, writes
 * the message out and reads that text again. It ends by preparing the changed message for sending.
 * Nothing is reported back: a fault shows only as a crash, a hang or a sanitizer's finding.
 */
#include "fuzz/mailwire_message_exercise.h"

#include "platform/mailwire/mime_p.h"

#include <string>

namespace {

void ReadAll(CBRnMessage& message, int depth)
{
    (void)message.get_From();
    (void)message.get_To();
    (void)message.get_CC();
    (void)message.get_BCC();
    (void)message.get_ReplyTo();
    (void)message.get_Subject();
    (void)message.get_Body();
    (void)message.get_HtmlBody();
    (void)message.get_RtfBody();
    (void)message.get_Charset();
    (void)message.get_Headers();
    (void)message.Get("date");
    (void)message.Get("content-type");
    CBRnAttachmentCollection& attachments = message.get_Attachments();
    // The collection counts from 1, so the last valid index is the count itself.
    for (long i = 1; i <= attachments.get_Count(); ++i) {
        CBRnAttachment& attachment = *attachments.get_Item(i);
        (void)attachment.get_ContentType();
        (void)attachment.get_ContentSubType();
        (void)attachment.get_FileName();
        (void)attachment.Get("content-id");
        (void)attachment.Get("content-disposition");
        std::unique_ptr<CBRnMessage> inner;
        // The depth is tested first, so a message at depth 3 has its attachments read but not
        // opened as messages. This bounds the recursion for deeply nested input.
        if (depth < 3 && SUCCEEDED(attachment.GetAttachedMessage(inner)))
            ReadAll(*inner, depth + 1);
    }
}

}  // namespace

void ExerciseMessageBytes(const std::uint8_t* data, std::size_t size)
{
    CBRnMessage message;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (FAILED(mailwire::detail::MessageAccess::Load(message, bytes, true)))
        return;
    ReadAll(message, 0);
    std::string mime;
    message.get_MimeString(mime);

    // Written anew after a change, the message must read again.
    message.put_Subject(message.get_Subject() + " (changed)");
    message.get_MimeString(mime);
    CBRnMessage again;
    // A failed reload is passed over without a signal.
    if (SUCCEEDED(mailwire::detail::MessageAccess::Load(again, mime, true)))
        ReadAll(again, 0);
    std::string sendable, error;
    mailwire::detail::MessageAccess::Envelope envelope;
    mailwire::detail::MessageAccess::PrepareForSending(message, size % 2 == 0, sendable, envelope, error);
}
