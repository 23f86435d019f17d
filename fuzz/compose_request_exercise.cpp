#include "fuzz/compose_request_exercise.h"

#include "servers/sendto/HandOver.h"
#include "servers/sendto/MailtoRequest.h"
#include "servers/sendto/SendTo.h"

#include <string>

bool ExerciseComposeRequest(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const auto texts = sendtolib::ParseFrame(bytes)) {
        if (sendtolib::FormatFrame(*texts) != bytes)
            return false;
    }
    sendtolib::ParseListing(bytes);
    const auto request = sendtolib::ParseMailto(bytes);
    if (!request)
        return true;
    // What the mail library's escaping writes reads back, as long as the
    // texts hold no "%" (which that escaping leaves as it is).
    if (request->subject.find('%') != std::string::npos || request->body.find('%') != std::string::npos)
        return true;
    sendtolib::MapiMessage message;
    message.subject = request->subject;
    message.noteText = request->body;
    const auto again = sendtolib::ParseMailto(sendtolib::MakeMailtoText(message));
    return again && again->subject == request->subject && again->body == request->body;
}
