// The mail encryptor's readers: the own armour (any text, any password)
// decrypts or leaves the text as it was; letters read back what they wrote;
// the body finder puts back exactly what it found; the S/MIME reader takes
// any bytes, and so does the splitter of PGP/MIME signed messages; a
// clear-signed text (or HTML body) that no PGP can check keeps every byte,
// never reading as checked.
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/texts/MsgData.h"
#include "postoffice/Encryptor.h"
#include "postoffice/HTMLText.h"
#include "postoffice/SMime.h"
#include "postoffice/SignedMime.h"
#include "servers/cipherhost/Cipherhost.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool registered = (RegisterCipherhostClasses(), true);
    (void)registered;
    if (size == 0)
        return 0;
    // The first byte: how much of the rest is the password (at most 24).
    const size_t passwordLength = std::min<size_t>(data[0] % 25, size - 1);
    const std::string password(reinterpret_cast<const char*>(data + 1), passwordLength);
    const std::string text(reinterpret_cast<const char*>(data + 1 + passwordLength), size - 1 - passwordLength);

    CEncryptor encryptor;
    CEncryptionInfo settings;
    settings.SetEncryptionType(CEncryptionInfo::ET_QB);
    settings.SetQBPassword(password);
    for (bool bHTML : {false, true}) {
        std::string work = text;
        bool bRTF = false;
        if (!encryptor.Decrypt(work, settings, bRTF, bHTML) && work != text)
            std::abort();   // a failure changes nothing
    }

    std::vector<unsigned char> bytes(text.begin(), text.end());
    std::string letters;
    CEncryptor::Convert256To32(bytes.data(), bytes.size(), letters);
    std::vector<unsigned char> back;
    CEncryptor::Convert32To256(letters, back);
    if (back != bytes)
        std::abort();

    CHTMLText page;
    page.SetHTML(text);
    page.SetHTMLBody(page.GetHTMLBody());
    if (page.GetHTML() != text)
        std::abort();

    CSMime::DecryptSMIMEString(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // Whatever the bytes claim, only a signature that checks out is good.
    const CSMime::SignatureCheck check = CSMime::CheckSignature(text);
    if (check.status == "good" && check.signer == "Unknown")
        std::abort();

    // The text's first line is taken for the Content-Type value; the parts
    // found lie inside the text.
    const std::string type = text.substr(0, text.find('\n'));
    signedmime::Parts parts;
    if (signedmime::Split(type, text, parts) &&
        (parts.content.size() > 2 * text.size() || parts.signature.size() > text.size()))
        std::abort();

    std::string checked = text;
    if (encryptor.VerifySigned(checked) != CEncryptor::IsTextSigned_PGP(text) ||
        checked.compare(0, text.size(), text) != 0 ||
        (checked.size() > text.size() &&
         checked.find("Status: not checked (PGP is not available)\r\n", text.size()) == std::string::npos))
        std::abort();

    // The same in an HTML body: the page stays and says it was not checked.
    CMsgData body;
    body.SetHTMLData(text.c_str(), false);
    if (encryptor.VerifySigned(body)) {
        std::string html;
        body.GetHTMLData(html);
        if (html.find("not checked (PGP is not available)") == std::string::npos)
            std::abort();
    }
    return 0;
}
