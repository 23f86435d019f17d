// Messages and attachments over GMime. A message keeps its header fields in
// a GMimeMessage; the bodies are held as decoded text and the attachments as
// GMime parts, and the MIME structure is put together from them whenever the
// message is written anew.
#include "platform/mailwire/mailwire.h"

#include "platform/fsutil/fsutil.h"
#include "platform/mailwire/mime_p.h"
#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <map>
#include <mutex>
#include <random>
#include <unistd.h>

using mailwire::detail::CharsetToUtf8;
using mailwire::detail::EnsureGMime;
using mailwire::detail::kMaxMessageBytes;
using mailwire::detail::MakeBareFileName;
using mailwire::detail::ToCrLf;

namespace {

// A reference to a GObject, released at the end of its scope.
template <class T>
class GRef {
public:
    GRef() = default;
    // Takes over the reference the caller holds and adds none, which suits the results of GMime's
    // "new" functions. A borrowed pointer must go through Share, or the release at the end of the
    // scope would drop a reference that belongs to someone else.
    explicit GRef(T* adopted) : m_p(adopted) {}
    static GRef Share(T* p)
    {
        if (p)
            g_object_ref(p);
        return GRef(p);
    }
    GRef(GRef&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    GRef& operator=(GRef&& other) noexcept
    {
        // Without this test a self-assignment would release the object in Reset and then keep a
        // null pointer.
        if (this != &other) {
            Reset();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef() { Reset(); }

    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Reset()
    {
        if (m_p)
            g_object_unref(m_p);
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// Text that GLib allocated.
std::string TakeGString(char* text)
{
    // Takes ownership of the text and frees it, so the caller must not use the pointer afterwards.
    // Null gives an empty string, and g_free accepts null.
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// Null on either side counts as unequal, so a GMime getter's result can be passed in directly,
// even when the header or parameter is absent.
bool EqualsNoCase(const char* a, const char* b)
{
    return a && b && g_ascii_strcasecmp(a, b) == 0;
}

// Lowers ASCII letters only and ignores the locale, so the bytes of UTF-8 text stay as they are.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(g_ascii_tolower(c));
    return text;
}

// Header bytes that are not UTF-8 are read in the legacy code page. The
// options follow that setting; each thread keeps its own.
GMimeParserOptions* ParserOptions()
{
    struct Cached {
        GMimeParserOptions* options = nullptr;
        UINT codePage = 0;
        ~Cached()
        {
            if (options)
                g_mime_parser_options_free(options);
        }
    };
    // The returned pointer belongs to this thread's cache. It is freed when the thread ends or
    // when the same thread asks again after the legacy code page has changed, so callers use it at
    // once and don't store it.
    thread_local Cached cached;
    UINT codePage = GetLegacyCodePage();
    if (!cached.options || cached.codePage != codePage) {
        EnsureGMime();
        if (cached.options)
            g_mime_parser_options_free(cached.options);
        cached.options = g_mime_parser_options_new();
        cached.codePage = codePage;
        std::string legacy = "CP" + std::to_string(codePage);
        // UTF-8 comes first and the legacy page after it; code page 1252, for example, gives the
        // name "CP1252".
        const char* fallback[] = {"UTF-8", legacy.c_str(), nullptr};
        g_mime_parser_options_set_fallback_charsets(cached.options, fallback);
    }
    return cached.options;
}

// CR LF line ends; a BCC header is never written.
GMimeFormatOptions* WriteOptions()
{
    static GMimeFormatOptions* options = [] {
        EnsureGMime();
        GMimeFormatOptions* o = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
        g_mime_format_options_set_param_encoding_method(o, GMIME_PARAM_ENCODING_METHOD_RFC2231);
        // This hides the header in the written text only. The addresses stay in the message
        // object, where PrepareForSending still finds them for the envelope.
        g_mime_format_options_add_hidden_header(o, "Bcc");
        return o;
    }();
    return options;
}

// For attached messages, which keep every header they came with.
GMimeFormatOptions* CopyOptions()
{
    static GMimeFormatOptions* options = [] {
        EnsureGMime();
        GMimeFormatOptions* o = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
        return o;
    }();
    return options;
}

// Renders any MIME object to text. The byte array belongs to the memory stream, so it is copied
// into the string before the stream is released at the end of the scope.
std::string WriteObject(GMimeObject* object, GMimeFormatOptions* options = WriteOptions())
{
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, options, stream.get());
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(array->data), array->len);
}

// The whole of a stream from its start, read straight into the text; false
// when the stream cannot say how long it is or go back to its start.
bool ReadWholeStream(GMimeStream* stream, std::string& bytes)
{
    const gint64 length = g_mime_stream_length(stream);
    // The length is checked against the cap before the string is sized to it, and a negative
    // length means the stream can't tell. The reset comes last, so a refused stream has not been
    // moved.
    if (length < 0 || static_cast<std::uint64_t>(length) > kMaxMessageBytes || g_mime_stream_reset(stream) == -1)
        return false;
    bytes.resize(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = g_mime_stream_read(stream, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return false;
        // The stream ended sooner than its length promised. The resize after the loop then cuts
        // off the part of the string that was never filled.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    // Whatever the length did not count is read on to the end.
    char more[4096];
    for (;;) {
        const ssize_t n = g_mime_stream_read(stream, more, sizeof(more));
        // The test for a negative result must come first: cast to an unsigned size, -1 would turn
        // into a huge number. Adding before comparing keeps the text from growing past the cap.
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxMessageBytes)
            return false;
        if (n == 0)
            return true;
        bytes.append(more, static_cast<std::size_t>(n));
    }
}

// The content of a leaf part, decoded from its transfer encoding. Content
// in none (most received bodies) is read as it is, without a copy through
// a stream of its own.
std::string DecodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    switch (g_mime_data_wrapper_get_encoding(content)) {
    case GMIME_CONTENT_ENCODING_DEFAULT:
    case GMIME_CONTENT_ENCODING_7BIT:
    case GMIME_CONTENT_ENCODING_8BIT:
    case GMIME_CONTENT_ENCODING_BINARY:
        // These encodings leave the content as it stands, so the raw stream is already the answer.
        // When it can't be read whole this way, the code falls out of the switch and takes the
        // general route below, which lets GMime write the decoded content to a stream.
        if (GMimeStream* raw = g_mime_data_wrapper_get_stream(content)) {
            std::string bytes;
            if (ReadWholeStream(raw, bytes))
                return bytes;
        }
        break;
    default:
        break;
    }
    GRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(array->data), array->len);
}

// The memory stream copies the bytes and the wrapper takes its own reference to the stream, so
// both the argument and the local stream may go afterwards. The default encoding marks the bytes
// as already decoded; how they are sent is set separately on the part.
GRef<GMimeDataWrapper> WrapBytes(const std::string& bytes)
{
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    return GRef<GMimeDataWrapper>(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
}

std::string ContentTypeParameter(GMimeObject* object, const char* name)
{
    const char* value = g_mime_object_get_content_type_parameter(object, name);
    return value ? value : "";
}

// Header names are printable ASCII without blanks and colons.
bool IsValidHeaderName(const std::string& name)
{
    if (name.empty() || name.size() > 76)
        return false;
    for (unsigned char c : name) {
        // Reading the characters as unsigned puts bytes of UTF-8 at 0x80 and above, so they are
        // refused here along with blanks, control characters and the colon that would end the name
        // early.
        if (c <= 0x20 || c >= 0x7F || c == ':')
            return false;
    }
    return true;
}

// A header value on one line: line breaks and other control characters
// (except tabs) become blanks, so a value can never start a header of its own.
std::string OneLine(const std::string& value)
{
    std::string out = value;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        // Replaces one character by one blank, so "a\r\nBcc: b" becomes "a  Bcc: b" on a single
        // line. Bytes of 0x80 and above are left alone, which keeps UTF-8 text whole.
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            c = ' ';
    }
    return out;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

// A header value as callers read it: without the blanks that follow the colon.
std::string HeaderText(const char* value)
{
    std::string out = value ? value : "";
    size_t first = out.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : out.substr(first);
}

// Non-ASCII parameter values are written as UTF-8.
void SetParameterCharset(GMimeParamList* list, const char* name)
{
    // Does nothing when the list is null or holds no parameter of that name, so callers need not
    // check either.
    if (GMimeParam* param = list ? g_mime_param_list_get_parameter(list, name) : nullptr)
        g_mime_param_set_charset(param, "UTF-8");
}

void RemoveHeaders(GMimeObject* object, const char* name)
{
    // One call removes one field, and a message may carry the same header several times, so this
    // repeats until GMime finds no more.
    while (g_mime_object_remove_header(object, name)) {
    }
}

// Expects the name already in lower case; callers pass it through Lower first.
bool IsStructureHeader(const std::string& lowerName)
{
    return lowerName.rfind("content-", 0) == 0 || lowerName == "mime-version";
}

// Semicolons between addresses (as many programs write them) become commas;
// a semicolon that ends a group, or stands in quotes, brackets or comments,
// stays.
std::string NormalizeAddressSeparators(const std::string& text)
{
    std::string out = text;
    bool quoted = false;
    bool inGroup = false;
    int angle = 0;
    int comment = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (comment > 0) {
            if (c == '\\')
                ++i;
            else if (c == '(')
                ++comment;
            else if (c == ')')
                --comment;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++comment;
        } else if (c == '<') {
            ++angle;
        } else if (c == '>') {
            // Held at zero, so a stray ">" can't push the depth below it and stop later semicolons
            // from being recognised.
            angle = std::max(0, angle - 1);
        } else if (angle == 0 && c == ':') {
            inGroup = true;
        } else if (angle == 0 && c == ';') {
            if (inGroup)
                inGroup = false;
            else
                out[i] = ',';
        }
    }
    return out;
}

GRef<InternetAddressList> ParseAddresses(const std::string& text)
{
    InternetAddressList* list =
        internet_address_list_parse(ParserOptions(), NormalizeAddressSeparators(text).c_str());
    // The parser gives null for text without any address. An empty list takes its place, so
    // callers can ask for the length without a null check.
    return GRef<InternetAddressList>(list ? list : internet_address_list_new());
}

void CollectMailboxes(InternetAddressList* list, std::vector<std::string>& out)
{
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            // Members of a group are collected in place, at whatever depth, so the output is a
            // flat list in the order of the header.
            CollectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            // A mailbox without an address is kept as an empty entry rather than skipped.
            // PrepareForSending then refuses the message instead of quietly leaving out a
            // recipient.
            out.push_back(addr ? addr : "");
        }
    }
}

// An address that can go into an SMTP command as it stands.
bool IsSendableAddress(const std::string& address)
{
    if (address.empty() || address.size() > 320 || address.find('@') == std::string::npos)
        return false;
    // Blanks, control characters, angle brackets and separators would break the address out of its
    // place in the command. Bytes of 0x80 and above pass, so an address in UTF-8 is not refused
    // here.
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == ',' || c == ';')
            return false;
    }
    return true;
}

// Ties a header's spelling to GMime's address type. The same spelling in lower case is the key in
// Impl::givenAddresses, so lookups and changes must both go through these constants.
struct AddressField {
    const char* header;
    GMimeAddressType type;
};

constexpr AddressField kFrom{"From", GMIME_ADDRESS_TYPE_FROM};
constexpr AddressField kTo{"To", GMIME_ADDRESS_TYPE_TO};
constexpr AddressField kCc{"Cc", GMIME_ADDRESS_TYPE_CC};
constexpr AddressField kBcc{"Bcc", GMIME_ADDRESS_TYPE_BCC};
constexpr AddressField kReplyTo{"Reply-To", GMIME_ADDRESS_TYPE_REPLY_TO};

const AddressField* FindAddressField(const std::string& lowerName)
{
    for (const AddressField* field : {&kFrom, &kTo, &kCc, &kBcc, &kReplyTo}) {
        if (Lower(field->header) == lowerName)
            return field;
    }
    return nullptr;
}

std::uint64_t RandomNumber()
{
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    // Messages may be written on several threads at once, and drawing a number changes the
    // generator's state, so the one shared generator is used under a lock.
    std::lock_guard<std::mutex> lock(mutex);
    return random();
}

HRESULT ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::string data;
    // The caller's string is touched only on success. A folder is reported like a file that was
    // not found, and a file above the cap gives E_OUTOFMEMORY, the same answer Parse gives for too
    // many bytes.
    switch (const int error = fsutil::ReadFile(path, &data, kMaxMessageBytes)) {
    case 0:
        bytes = std::move(data);
        return S_OK;
    case EISDIR:
    case EINVAL:
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case EFBIG:
        return E_OUTOFMEMORY;
    default:
        return HRESULT_FROM_ERRNO(error);
    }
}

// Replaces the target whole: it is either the old file or the whole new one.
HRESULT WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    fsutil::SaveOptions options;
    options.newFileMode = 0666;   // what the user's umask gives a new file
    int error = fsutil::ReplaceFile(path, bytes, options);
    return error ? HRESULT_FROM_ERRNO(error) : S_OK;
}

// The type an attached file is sent as, by its extension.
std::pair<const char*, const char*> TypeForFileName(const std::string& name)
{
    static const std::map<std::string, std::pair<const char*, const char*>> types = {
        {"txt", {"text", "plain"}},         {"htm", {"text", "html"}},
        {"html", {"text", "html"}},         {"rtf", {"application", "rtf"}},
        {"jpg", {"image", "jpeg"}},         {"jpeg", {"image", "jpeg"}},
        {"png", {"image", "png"}},          {"gif", {"image", "gif"}},
        {"bmp", {"image", "bmp"}},          {"tif", {"image", "tiff"}},
        {"tiff", {"image", "tiff"}},        {"pdf", {"application", "pdf"}},
        {"zip", {"application", "zip"}},    {"doc", {"application", "msword"}},
        {"xls", {"application", "vnd.ms-excel"}},
        {"p7m", {"application", "pkcs7-mime"}},
    };
    // Only what follows the last dot counts, in any case: "Photo.JPG" gives image/jpeg, while
    // "a.tar.gz" looks up "gz" and ends as application/octet-stream. So does a name without a dot.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        auto it = types.find(Lower(name.substr(dot + 1)));
        if (it != types.end())
            return it->second;
    }
    return {"application", "octet-stream"};
}

// Where the header block of MIME text ends: the offset of its blank line (or
// of the end when there is none).
size_t HeaderBlockEnd(const std::string& bytes)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t eol = bytes.find('\n', pos);
        size_t lineEnd = eol == std::string::npos ? bytes.size() : eol;
        // Drops the CR of a CR LF, so a blank line is recognised with either line end. For "A:
        // 1\r\n\r\nbody" the first line takes 6 bytes, the next has no content, and the result is
        // 6: the block keeps the line end of its last header.
        size_t contentEnd = lineEnd > pos && bytes[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
        if (contentEnd == pos)
            return pos;
        if (eol == std::string::npos)
            return bytes.size();
        pos = eol + 1;
    }
    return bytes.size();
}

// The header block of received bytes as mail readers read it (Python's email
// package among them): it starts after any folded lines that no header
// stands before, and ends at the blank line or at the first line that is no
// header, which then starts the body. A message without a header line is
// all body.
struct HeaderScan {
    // All three are offsets into the scanned bytes, with begin <= end <= body. Between end and
    // body lies the blank line, if there is one; when text cuts the block short, end and body are
    // equal.
    size_t begin = 0;        // the first header line
    size_t end = 0;          // after the last header line
    size_t body = 0;         // where the body starts
    bool separated = true;   // a blank line ends the block (or the bytes end)
};

bool IsHeaderLine(std::string_view line)
{
    if (line.rfind("From ", 0) == 0)
        return true;   // the mailbox line some programs keep
    // Reads a name of printable ASCII, then optional blanks, then a colon. "Subject : x" therefore
    // counts as a header, "Hello world" does not because "w" stands where the colon should be, and
    // ": x" does not because its name is empty.
    size_t i = 0;
    while (i < line.size() && line[i] > 0x20 && line[i] < 0x7F && line[i] != ':')
        ++i;
    const size_t name = i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return name > 0 && i < line.size() && line[i] == ':';
}

// Walks the lines once and stops at the first blank line or line of text. For " stray\r\nSubject:
// x\r\n\r\nbody" the folded first line moves begin to 8, the header ends at 20 and the body starts
// at 22. For "Subject: x\nHello\n" both end and body are 11 and separated is false.
HeaderScan ScanHeaderBlock(std::string_view bytes)
{
    HeaderScan scan;
    bool any = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t eol = bytes.find('\n', pos);
        const size_t next = eol == std::string_view::npos ? bytes.size() : eol + 1;
        std::string_view line = bytes.substr(pos, next - pos);
        // When the line holds nothing but line breaks, find_last_not_of gives npos, and adding 1
        // wraps it to 0, so the content is empty.
        std::string_view content = line.substr(0, line.find_last_not_of("\r\n") + 1);
        if (line.find_first_not_of("\r\n") == std::string_view::npos) {
            scan.end = pos;
            scan.body = next;
            return scan;
        }
        const bool folded = line[0] == ' ' || line[0] == '\t';
        // No header has been seen yet, so this line continues nothing. Moving begin past it keeps
        // it out of the block, and since any stays false, further folded lines are skipped in the
        // same way.
        if (folded && !any) {
            scan.begin = next;
        } else if (!folded && !IsHeaderLine(content)) {
            scan.end = pos;
            scan.body = pos;
            scan.separated = false;
            return scan;
        }
        any = any || !folded;
        pos = next;
    }
    // The bytes ended inside the headers. That counts as separated, with an empty body, so such a
    // message is not treated as malformed for this reason.
    scan.end = scan.body = bytes.size();
    return scan;
}

// The bytes with every header of that name (and its folded lines) taken out
// of the header block.
std::string WithoutHeader(const std::string& bytes, const char* lowerName)
{
    size_t end = HeaderBlockEnd(bytes);
    std::string out;
    out.reserve(bytes.size());
    bool dropping = false;
    size_t pos = 0;
    while (pos < end) {
        size_t eol = bytes.find('\n', pos);
        size_t next = eol == std::string::npos || eol >= end ? end : eol + 1;
        std::string_view line(bytes.data() + pos, next - pos);
        bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (!folded) {
            size_t colon = line.find(':');
            std::string name = colon == std::string::npos ? std::string() : std::string(line.substr(0, colon));
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            dropping = Lower(name) == lowerName;
        }
        if (!dropping)
            out.append(line);
        pos = next;
    }
    // The blank line and the body are copied as they are, so a line of the body that looks like
    // the header stays.
    out.append(bytes, end, std::string::npos);
    return out;
}

std::string MakeMessageId(const std::string& sender)
{
    char id[40];
    // Two 64-bit numbers, each padded to 16 hexadecimal digits, make 32 characters, which fit with
    // the terminating zero.
    std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(RandomNumber()),
                  static_cast<unsigned long long>(RandomNumber()));
    std::string domain;
    size_t at = sender.rfind('@');
    if (at != std::string::npos)
        domain = sender.substr(at + 1);
    // The sender's domain is used only if it consists of letters, digits, dots and hyphens, so
    // nothing from a strange address gets into the header. An empty or other domain falls back to
    // a fixed one under the reserved top-level name "invalid".
    bool plain = !domain.empty() && std::all_of(domain.begin(), domain.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-';
    });
    return std::string(id) + "@" + (plain ? domain : std::string("quillbox.invalid"));
}

// Walks a MIME tree depth first without recursion (GMime nests parts up to
// about a thousand levels deep). The visitor answers whether to go into the
// children of a multipart.
template <class Visit>
void WalkParts(GMimeObject* root, Visit visit)
{
    std::vector<GMimeObject*> stack{root};
    while (!stack.empty()) {
        GMimeObject* object = stack.back();
        stack.pop_back();
        if (!object)
            continue;
        if (!visit(object))
            continue;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            // Pushed from last to first, so that popping takes the children in their order in the
            // message. The order of the attachments follows from this.
            for (int i = g_mime_multipart_get_count(multipart) - 1; i >= 0; --i)
                stack.push_back(g_mime_multipart_get_part(multipart, i));
        }
    }
}

bool IsAttachmentDisposition(GMimeObject* object)
{
    return EqualsNoCase(g_mime_object_get_disposition(object), "attachment");
}

// Strips blanks and angle brackets from both ends, so " <pic1@host> " gives "pic1@host". For "<>"
// first is 1 and last is 0, which makes the length 0 and the result empty.
std::string BareContentId(const char* id)
{
    std::string out = id ? id : "";
    size_t first = out.find_first_not_of(" \t<");
    size_t last = out.find_last_not_of(" \t>");
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

// The body of a subtype of text, chosen as mail readers (and Python's email
// package) choose it: the first such text part, depth first, that is not an
// attachment, looking into every part of a multipart except
// multipart/related, where only the root part (the one its "start" names,
// else the first) may hold it.
GMimeObject* FindBody(GMimeObject* root, const char* subtype)
{
    std::vector<GMimeObject*> stack{root};
    while (!stack.empty()) {
        GMimeObject* object = stack.back();
        stack.pop_back();
        // This passes over everything below an attached multipart as well, so text inside an
        // attachment is not taken for the message's own body.
        if (!object || IsAttachmentDisposition(object))
            continue;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        if (EqualsNoCase(g_mime_content_type_get_media_type(type), "text")) {
            if (EqualsNoCase(g_mime_content_type_get_media_subtype(type), subtype))
                return object;
            continue;
        }
        // An attached message is no multipart and its type is not text, so the search stops there
        // and does not look into the inner message.
        if (!GMIME_IS_MULTIPART(object))
            continue;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        int count = g_mime_multipart_get_count(multipart);
        if (!EqualsNoCase(g_mime_content_type_get_media_subtype(type), "related")) {
            for (int i = count - 1; i >= 0; --i)
                stack.push_back(g_mime_multipart_get_part(multipart, i));
            continue;
        }
        if (count == 0)
            continue;
        // The first part is the root unless "start" names another. A "start" that matches no part
        // leaves this choice in place, so a wrong identifier doesn't hide the body.
        GMimeObject* rootPart = g_mime_multipart_get_part(multipart, 0);
        std::string start = BareContentId(g_mime_content_type_get_parameter(type, "start"));
        if (!start.empty()) {
            for (int i = 0; i < count; ++i) {
                GMimeObject* part = g_mime_multipart_get_part(multipart, i);
                if (BareContentId(g_mime_object_get_content_id(part)) == start) {
                    rootPart = part;
                    break;
                }
            }
        }
        stack.push_back(rootPart);
    }
    return nullptr;
}

// A Content-Type value of the form type "/" subtype, each a token.
bool IsWellFormedContentType(const char* value)
{
    const auto isToken = [](unsigned char c) {
        // The lower bound also excludes the zero at the end of the text. The loops below stop
        // there because of it, and strchr, which would find its own terminator, is not asked about
        // it.
        return c > 0x20 && c < 0x7F && !std::strchr("()<>@,;:\\\"/[]?=", c);
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(value ? value : "");
    const auto skipBlanks = [&p] {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
    };
    skipBlanks();
    const unsigned char* type = p;
    while (isToken(*p))
        ++p;
    if (p == type)
        return false;
    // Blanks are allowed around the slash. "text/plain; charset=x" passes, since reading stops at
    // the semicolon with a subtype found; "text" and "text/" fail.
    skipBlanks();
    if (*p++ != '/')
        return false;
    skipBlanks();
    const unsigned char* subtype = p;
    while (isToken(*p))
        ++p;
    return p != subtype;
}

// A part whose Content-Type cannot be read is plain text (RFC 2045), its
// parameters kept.
void RepairContentTypes(GMimeObject* root)
{
    WalkParts(root, [](GMimeObject* object) {
        if (GMIME_IS_MULTIPART(object))
            return true;
        const char* value = g_mime_object_get_header(object, "Content-Type");
        // A part without the header is left as GMime read it. Only the two type names change, so a
        // charset parameter still serves when the text is decoded. Parse calls this before
        // FindBody, so a repaired part can become the plain body.
        if (GMIME_IS_PART(object) && value && !IsWellFormedContentType(value)) {
            GMimeContentType* type = g_mime_object_get_content_type(object);
            g_mime_content_type_set_media_type(type, "text");
            g_mime_content_type_set_media_subtype(type, "plain");
        }
        return false;
    });
}

// The message GMime could not construct: the header lines that could be
// read, and the rest as one plain text.
GRef<GMimeMessage> MakeUnparsedMessage(const std::string& bytes, const HeaderScan& scan)
{
    GRef<GMimeMessage> message(g_mime_message_new(TRUE));
    GMimeObject* object = GMIME_OBJECT(message.get());
    std::string_view headers(bytes.data() + scan.begin, scan.end - scan.begin);
    std::string name, value;
    // Ends the header being collected and adds it to the message. Headers that describe the MIME
    // structure are left out: they spoke of a structure that could not be built, and the new text
    // part brings its own.
    const auto flush = [&] {
        if (!name.empty() && !IsStructureHeader(Lower(name)) && IsValidHeaderName(name))
            g_mime_object_append_header(object, name.c_str(), OneLine(value).c_str(), nullptr);
        name.clear();
        value.clear();
    };
    for (size_t pos = 0; pos < headers.size();) {
        const size_t eol = headers.find('\n', pos);
        const size_t next = eol == std::string_view::npos ? headers.size() : eol + 1;
        std::string_view line = headers.substr(pos, next - pos);
        line = line.substr(0, line.find_last_not_of("\r\n") + 1);
        pos = next;
        // A folded line is added to the value with its leading blank, which keeps the words apart.
        // After a skipped line the name is empty, so what is collected here is thrown away at the
        // next flush.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            value.append(line);
            continue;
        }
        flush();
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.rfind("From ", 0) == 0)
            continue;
        // Blanks before the colon are not part of the name, so "Subject : x" gives "Subject". The
        // colon can't be at 0 here, because ScanHeaderBlock lets in only header lines that have a
        // name.
        name = std::string(line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1));
        value = std::string(line.substr(colon + 1));
    }
    flush();
    GMimeTextPart* body = g_mime_text_part_new_with_subtype("plain");
    g_mime_part_set_content(GMIME_PART(body), WrapBytes(bytes.substr(std::min(scan.body, bytes.size()))).get());
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(body));
    // The message took its own reference to the part, so the one from its creation is given back.
    g_object_unref(body);
    return message;
}

}  // namespace

// The state behind a message. The headers live in the GMime message, while the three body texts
// and the attachment collection decide what is written: Write builds new parts from them and
// replaces the MIME tree. Changing a part in the tree without them would be lost for a body.
struct CBRnMessage::Impl {
    GRef<GMimeMessage> message;
    // The bytes were not a well-formed message (ScanHeaderBlock).
    bool malformed = false;
    // The MIME text, when current: the loaded bytes, or the last writing.
    std::string bytes;
    // While this is false, bytes may still hold an older text, so readers call Write first.
    bool haveBytes = false;
    bool bytesLoaded = false;     // the bytes came from outside, not from writing
    bool bytesEightBit = false;   // a writing that let text go as 8-bit data
    std::string plain;
    std::string html;
    std::string rtf;
    std::string charset;
    // Address texts as the program gave them, by lower-case header name.
    std::map<std::string, std::string> givenAddresses;

    // A setter that alters the message must call this, or get_MimeString would go on giving the
    // earlier text. It also ends the special treatment of loaded bytes, so the next reading
    // renders the message anew.
    void Changed()
    {
        haveBytes = false;
        bytesLoaded = false;
    }
};

// The part is held by a reference of its own, so it outlives the MIME tree it was loaded from. The
// owner is borrowed: it can be neither copied nor moved, and it holds the collection this
// attachment is in.
struct CBRnAttachment::Impl {
    GRef<GMimeObject> part;
    CBRnMessage* owner = nullptr;

    void Changed();
};

namespace mailwire::detail {

struct MessageAccess::Internals {
    static void Changed(CBRnMessage& message) { message.m_pImpl->Changed(); }

    static std::unique_ptr<CBRnAttachment> Wrap(CBRnMessage& owner, GRef<GMimeObject> part)
    {
        auto impl = std::make_unique<CBRnAttachment::Impl>();
        impl->part = std::move(part);
        impl->owner = &owner;
        // make_unique can't reach the private constructor, so the object is made with new inside
        // this friend.
        return std::unique_ptr<CBRnAttachment>(new CBRnAttachment(std::move(impl)));
    }

    static GMimeObject* Part(const CBRnAttachment& attachment) { return attachment.m_pImpl->part.get(); }

    static std::string GetAddress(const CBRnMessage& message, const AddressField& field);
    static HRESULT PutAddress(CBRnMessage& message, const AddressField& field, const std::string& text);
    static void Write(CBRnMessage& message, bool eightBit);
    static GRef<GMimeObject> MakeTextPart(const char* subtype, const std::string& text, bool eightBit);
    static void SetLeafContent(CBRnAttachment& attachment, const std::string& bytes);
    // The message in the bytes and its parts other than the bodies.
    static HRESULT Parse(std::string bytes, bool keepBytes, std::unique_ptr<CBRnMessage::Impl>& impl,
                         std::vector<GMimeObject*>& leaves);
    static void WrapLeaves(CBRnMessage& message, const std::vector<GMimeObject*>& leaves);
};

}  // namespace mailwire::detail

using mailwire::detail::MessageAccess;
using Internals = mailwire::detail::MessageAccess::Internals;

void CBRnAttachment::Impl::Changed()
{
    Internals::Changed(*owner);
}

// ---------------------------------------------------------------- progress

void CMailTransferProgressBarGeneric::SetSubStepCount(long first, long count)
{
    m_nFirst = first;
    m_nCount = count < 0 ? 0 : count;
    // No position has been reported for the new range, so the first report moves the bar even if
    // it falls where the last message ended.
    m_nLastPos = -1;
}

void CMailTransferProgressBarGeneric::ReportBytes(std::uint64_t done, std::uint64_t total)
{
    // An unknown or empty size would divide by zero, so nothing is reported for it.
    if (total == 0)
        return;
    done = std::min(done, total);
    // For a range of 50 positions from 100, with 300 of 1200 bytes done, this gives 100 + 12, the
    // 12.5 being cut to a whole number. The product is made in floating point so that large sizes
    // can't overflow, and done is capped so the position stays within the range.
    long position = m_nFirst + static_cast<long>(static_cast<double>(m_nCount) * static_cast<double>(done) /
                                                 static_cast<double>(total));
    if (position != m_nLastPos) {
        m_nLastPos = position;
        SetPos(position);
    }
}

// ---------------------------------------------------------------- message

CBRnMessage::CBRnMessage() : m_pImpl(std::make_unique<Impl>()), m_attachments(*this)
{
    EnsureGMime();
    m_pImpl->message = GRef<GMimeMessage>(g_mime_message_new(TRUE));
}

CBRnMessage::CBRnMessage(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)), m_attachments(*this) {}

CBRnMessage::~CBRnMessage() = default;

namespace {

std::string FormatAddresses(InternetAddressList* list)
{
    return TakeGString(internet_address_list_to_string(list, nullptr, FALSE));
}

}  // namespace

std::string Internals::GetAddress(const CBRnMessage& message, const AddressField& field)
{
    const CBRnMessage::Impl& impl = *message.m_pImpl;
    // A text set by the program is given back as it was set, apart from control characters.
    // Otherwise the header's raw value is parsed and formatted, and if no address can be read from
    // it, its plain text is returned rather than nothing.
    auto given = impl.givenAddresses.find(Lower(field.header));
    if (given != impl.givenAddresses.end())
        return given->second;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(impl.message.get()));
    GMimeHeader* header = g_mime_header_list_get_header(headers, field.header);
    if (!header)
        return {};
    const char* raw = g_mime_header_get_raw_value(header);
    GRef<InternetAddressList> list = ParseAddresses(raw ? raw : "");
    if (internet_address_list_length(list.get()) > 0)
        return FormatAddresses(list.get());
    const char* value = g_mime_header_get_value(header);
    return value ? value : "";
}

HRESULT Internals::PutAddress(CBRnMessage& message, const AddressField& field, const std::string& text)
{
    CBRnMessage::Impl& impl = *message.m_pImpl;
    std::string clean = OneLine(text);
    // This list belongs to the message, so it is cleared and refilled in place and not released
    // here. Clearing it first makes the new text replace the old addresses instead of adding to
    // them.
    InternetAddressList* list = g_mime_message_get_addresses(impl.message.get(), field.type);
    internet_address_list_clear(list);
    std::string key = Lower(field.header);
    if (IsBlank(clean)) {
        impl.givenAddresses.erase(key);
        RemoveHeaders(GMIME_OBJECT(impl.message.get()), field.header);
    } else {
        // Text without a readable address is still accepted and remembered. The list then stays
        // empty or holds what could be read, and the check comes in PrepareForSending. The charset
        // is set on each address so that names beyond ASCII are encoded as UTF-8.
        GRef<InternetAddressList> parsed = ParseAddresses(clean);
        for (int i = 0; i < internet_address_list_length(parsed.get()); ++i)
            internet_address_set_charset(internet_address_list_get_address(parsed.get(), i), "utf-8");
        internet_address_list_append(list, parsed.get());
        impl.givenAddresses[key] = clean;
    }
    impl.Changed();
    return S_OK;
}

std::string CBRnMessage::get_From() const { return Internals::GetAddress(*this, kFrom); }
HRESULT CBRnMessage::put_From(const std::string& from) { return Internals::PutAddress(*this, kFrom, from); }
std::string CBRnMessage::get_To() const { return Internals::GetAddress(*this, kTo); }
HRESULT CBRnMessage::put_To(const std::string& to) { return Internals::PutAddress(*this, kTo, to); }
std::string CBRnMessage::get_CC() const { return Internals::GetAddress(*this, kCc); }
HRESULT CBRnMessage::put_CC(const std::string& cc) { return Internals::PutAddress(*this, kCc, cc); }
std::string CBRnMessage::get_BCC() const { return Internals::GetAddress(*this, kBcc); }
HRESULT CBRnMessage::put_BCC(const std::string& bcc) { return Internals::PutAddress(*this, kBcc, bcc); }
std::string CBRnMessage::get_ReplyTo() const { return Internals::GetAddress(*this, kReplyTo); }
HRESULT CBRnMessage::put_ReplyTo(const std::string& replyTo)
{
    return Internals::PutAddress(*this, kReplyTo, replyTo);
}

std::string CBRnMessage::get_Subject() const
{
    const char* subject = g_mime_message_get_subject(m_pImpl->message.get());
    return subject ? subject : "";
}

HRESULT CBRnMessage::put_Subject(const std::string& subject)
{
    g_mime_message_set_subject(m_pImpl->message.get(), OneLine(subject).c_str(), "utf-8");
    m_pImpl->Changed();
    return S_OK;
}

std::string CBRnMessage::get_Body() const { return m_pImpl->plain; }
std::string CBRnMessage::get_HtmlBody() const { return m_pImpl->html; }
std::string CBRnMessage::get_RtfBody() const { return m_pImpl->rtf; }
std::string CBRnMessage::get_Charset() const { return m_pImpl->charset; }
bool CBRnMessage::get_Malformed() const { return m_pImpl->malformed; }

HRESULT CBRnMessage::put_Body(const std::string& body)
{
    m_pImpl->plain = body;
    // The texts are held in UTF-8, so the charset a loaded message named no longer describes them.
    // This one value serves for the plain and the HTML body alike.
    m_pImpl->charset = "utf-8";
    m_pImpl->Changed();
    return S_OK;
}

HRESULT CBRnMessage::put_HtmlBody(const std::string& html)
{
    m_pImpl->html = html;
    m_pImpl->charset = "utf-8";
    m_pImpl->Changed();
    return S_OK;
}

std::string CBRnMessage::get_Headers()
{
    std::string mime;
    get_MimeString(mime);
    // Loaded bytes may start with stray folded lines or run into text without a blank line, so
    // they need the tolerant scan. A message that Write made has a regular block, for which the
    // blank line is enough.
    if (m_pImpl->bytesLoaded) {
        const HeaderScan scan = ScanHeaderBlock(mime);
        return ToCrLf(std::string_view(mime).substr(scan.begin, scan.end - scan.begin));
    }
    return ToCrLf(std::string_view(mime).substr(0, HeaderBlockEnd(mime)));
}

HRESULT CBRnMessage::get_MimeString(std::string& mime)
{
    // Writes only when nothing current is held. After a sending, the bytes that PrepareForSending
    // stored are current, so the caller gets what was sent.
    if (!m_pImpl->haveBytes)
        Internals::Write(*this, false);
    mime = m_pImpl->bytes;
    return S_OK;
}

long CBRnMessage::get_MessageSize()
{
    if (!m_pImpl->haveBytes)
        Internals::Write(*this, false);
    return static_cast<long>(m_pImpl->bytes.size());
}

std::string CBRnMessage::Get(const std::string& name) const
{
    GMimeObject* object = GMIME_OBJECT(m_pImpl->message.get());
    const char* value = g_mime_object_get_header(object, name.c_str());
    // The headers of the MIME structure belong to the top part, so they are looked up there when
    // the message itself has none of that name.
    if (!value && IsStructureHeader(Lower(name))) {
        if (GMimeObject* top = g_mime_message_get_mime_part(m_pImpl->message.get()))
            value = g_mime_object_get_header(top, name.c_str());
    }
    return HeaderText(value);
}

HRESULT CBRnMessage::Set(const std::string& name, const std::string& value, bool bKeepEmpty)
{
    if (!IsValidHeaderName(name))
        return E_INVALIDARG;
    std::string lower = Lower(name);
    // Refused because Write builds the structure anew and sets these headers itself.
    if (IsStructureHeader(lower))
        return E_INVALIDARG;
    // Addresses and the subject go through their own setters, which keep GMime's address lists and
    // the remembered texts in step with the header. bKeepEmpty plays no part on these two paths: a
    // blank address text removes the header.
    if (const AddressField* field = FindAddressField(lower))
        return Internals::PutAddress(*this, *field, value);
    if (lower == "subject")
        return put_Subject(value);
    std::string clean = OneLine(value);
    GMimeObject* object = GMIME_OBJECT(m_pImpl->message.get());
    if (IsBlank(clean) && !bKeepEmpty)
        RemoveHeaders(object, name.c_str());
    else
        g_mime_object_set_header(object, name.c_str(), IsBlank(clean) ? "" : clean.c_str(), "utf-8");
    m_pImpl->Changed();
    return S_OK;
}

HRESULT CBRnMessage::LoadFromFile(const std::string& path)
{
    std::string bytes;
    HRESULT hr = ReadWholeFile(path, bytes);
    if (FAILED(hr))
        return hr;
    return MessageAccess::Load(*this, std::move(bytes), true);
}

HRESULT Internals::Parse(std::string bytes, bool keepBytes, std::unique_ptr<CBRnMessage::Impl>& impl,
                         std::vector<GMimeObject*>& leaves)
{
    if (bytes.size() > kMaxMessageBytes)
        return E_OUTOFMEMORY;
    EnsureGMime();
    // What a sender wrote is filed whatever its form: a header block that
    // GMime would refuse, or read without its body, is handed over as mail
    // readers read it, and what GMime still cannot construct becomes the
    // headers that could be read and the rest as text.
    const HeaderScan scan = ScanHeaderBlock(bytes);
    const bool malformed = scan.begin != 0 || !scan.separated;
    std::string repaired;
    if (malformed) {
        // The added blank line takes the line end of the last header line, read from the character
        // before its LF. Without any header line it is a plain LF.
        const bool crlf = scan.end > scan.begin && scan.end >= 2 && bytes[scan.end - 2] == '\r';
        // Header block, blank line, rest: "Subject: x\nHello\n" is handed over as "Subject:
        // x\n\nHello\n". If a blank line was there, copying goes on from scan.end, so it comes
        // along and is not added twice.
        repaired = bytes.substr(scan.begin, scan.end - scan.begin);
        repaired += scan.separated ? "" : (crlf ? "\r\n" : "\n");
        repaired.append(bytes, scan.separated ? scan.end : scan.body, std::string::npos);
    }
    const std::string& input = malformed ? repaired : bytes;
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(input.data(), input.size()));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GRef<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), ParserOptions()));
    impl = std::make_unique<CBRnMessage::Impl>();
    impl->malformed = malformed || !parsed;
    // The scan's offsets count in the received bytes, so those are passed here and not the
    // repaired text.
    if (!parsed)
        parsed = MakeUnparsedMessage(bytes, scan);
    if (GMimeObject* top = g_mime_message_get_mime_part(parsed.get()))
        RepairContentTypes(top);

    GMimeObject* top = g_mime_message_get_mime_part(parsed.get());
    GMimeObject* bodies[3] = {};
    if (top) {
        bodies[0] = FindBody(top, "plain");
        bodies[1] = FindBody(top, "html");
        bodies[2] = FindBody(top, "rtf");
    }
    // The order matches bodies above. The plain and HTML texts are converted from the charset
    // their part names; the RTF has its transfer encoding undone and no more.
    std::string* texts[3] = {&impl->plain, &impl->html, &impl->rtf};
    for (int i = 0; i < 3; ++i) {
        if (!bodies[i] || !GMIME_IS_PART(bodies[i]))
            continue;
        std::string content = DecodedContent(GMIME_PART(bodies[i]));
        *texts[i] = i == 2 ? std::move(content)
                           : CharsetToUtf8(std::move(content), ContentTypeParameter(bodies[i], "charset"));
    }
    for (int i = 0; i < 2 && impl->charset.empty(); ++i) {
        if (bodies[i])
            impl->charset = ContentTypeParameter(bodies[i], "charset");
    }

    leaves.clear();
    if (top) {
        WalkParts(top, [&](GMimeObject* object) {
            if (GMIME_IS_MULTIPART(object))
                return true;
            // Every part that is neither a multipart nor one of the chosen bodies becomes an
            // attachment, so a second plain text, for example, is not lost. The pointers are
            // borrowed from the tree, which lives on in impl->message.
            if (std::find(std::begin(bodies), std::end(bodies), object) == std::end(bodies))
                leaves.push_back(object);
            return false;
        });
    }

    impl->message = std::move(parsed);
    // What is kept is the received bytes, not the repaired ones. Without keepBytes the message has
    // no current text, and the first reading of it writes one.
    if (keepBytes) {
        impl->bytes = std::move(bytes);
        impl->haveBytes = true;
        impl->bytesLoaded = true;
    }
    return S_OK;
}

void Internals::WrapLeaves(CBRnMessage& message, const std::vector<GMimeObject*>& leaves)
{
    // The attachment takes its own reference because Write replaces the message's MIME tree. With
    // a borrowed pointer, the part would go together with the old tree.
    for (GMimeObject* leaf : leaves)
        message.m_attachments.m_items.push_back(Wrap(message, GRef<GMimeObject>::Share(leaf)));
}

HRESULT MessageAccess::Load(CBRnMessage& message, std::string bytes, bool keepBytes)
{
    std::unique_ptr<CBRnMessage::Impl> impl;
    std::vector<GMimeObject*> leaves;
    HRESULT hr = Internals::Parse(std::move(bytes), keepBytes, impl, leaves);
    if (FAILED(hr))
        return hr;
    // Nothing in the message changes before parsing has succeeded, so a failed load leaves it as
    // it was. From here on, pointers that get_Item gave out earlier are invalid. The program's own
    // ID and file path are not touched.
    message.m_attachments.m_items.clear();
    message.m_pImpl = std::move(impl);
    Internals::WrapLeaves(message, leaves);
    return S_OK;
}

HRESULT MessageAccess::Load(std::unique_ptr<CBRnMessage>& message, std::string bytes, bool keepBytes)
{
    // Emptied first, so after a failure the caller holds null and not an earlier message.
    message.reset();
    std::unique_ptr<CBRnMessage::Impl> impl;
    std::vector<GMimeObject*> leaves;
    HRESULT hr = Internals::Parse(std::move(bytes), keepBytes, impl, leaves);
    if (FAILED(hr))
        return hr;
    message.reset(new CBRnMessage(std::move(impl)));
    Internals::WrapLeaves(*message, leaves);
    return S_OK;
}

GRef<GMimeObject> Internals::MakeTextPart(const char* subtype, const std::string& text, bool eightBit)
{
    // GMime writes LF as CR LF; a lone CR would otherwise stay a bare CR.
    std::string content;
    content.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            content.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            content.push_back(text[i]);
        }
    }
    bool ascii = std::all_of(content.begin(), content.end(), [](char c) { return (c & 0x80) == 0; });
    bool longLines = false;
    size_t lineStart = 0;
    // Runs one step past the end, so a last line without a line break is measured too. A line of
    // 990 bytes still counts as short, one of 991 does not.
    for (size_t i = 0; i <= content.size(); ++i) {
        if (i == content.size() || content[i] == '\n') {
            longLines = longLines || i - lineStart > 990;
            lineStart = i + 1;
        }
    }
    GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", ascii ? "us-ascii" : "utf-8");
    g_mime_part_set_content(GMIME_PART(part), WrapBytes(content).get());
    // Quoted-printable is the fallback because it can carry any text and breaks long lines. Short
    // ASCII lines go as 7-bit; short lines with other characters go as 8-bit only if the caller
    // allows it.
    GMimeContentEncoding encoding = GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    if (!longLines && ascii)
        encoding = GMIME_CONTENT_ENCODING_7BIT;
    else if (!longLines && eightBit)
        encoding = GMIME_CONTENT_ENCODING_8BIT;
    g_mime_part_set_content_encoding(GMIME_PART(part), encoding);
    return GRef<GMimeObject>(GMIME_OBJECT(part));
}

// Renders the message from its headers, body texts and attachments and stores the result as the
// current bytes. With all kinds present the nesting is mixed(alternative(plain, rtf, related(html,
// pictures)), files); a group that would hold a single part is mostly left out.
void Internals::Write(CBRnMessage& message, bool eightBit)
{
    CBRnMessage::Impl& impl = *message.m_pImpl;
    GMimeMessage* msg = impl.message.get();
    GMimeObject* object = GMIME_OBJECT(msg);

    GRef<GMimeObject> plain, html, rtf;
    if (!impl.plain.empty())
        plain = MakeTextPart("plain", impl.plain, eightBit);
    if (!impl.html.empty())
        html = MakeTextPart("html", impl.html, eightBit);
    if (!impl.rtf.empty()) {
        GMimeTextPart* part = g_mime_text_part_new_with_subtype("rtf");
        g_mime_part_set_content(GMIME_PART(part), WrapBytes(impl.rtf).get());
        g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_BASE64);
        rtf = GRef<GMimeObject>(GMIME_OBJECT(part));
    }

    std::vector<GMimeObject*> related, mixed;
    for (const auto& attachment : message.m_attachments.m_items) {
        GMimeObject* part = Internals::Part(*attachment);
        // An identifier matters only beside an HTML body that can link to it. Without one, the
        // part goes with the ordinary attachments, so it isn't dropped.
        if (html && !BareContentId(g_mime_object_get_content_id(part)).empty())
            related.push_back(part);
        else
            mixed.push_back(part);
    }

    if (html && !related.empty()) {
        GRef<GMimeObject> group(GMIME_OBJECT(g_mime_multipart_new_with_subtype("related")));
        g_mime_object_set_content_type_parameter(group.get(), "type", "text/html");
        // The HTML goes in first, because the first part of a related group is its root when no
        // "start" is given. FindBody reads it back by the same rule.
        g_mime_multipart_add(GMIME_MULTIPART(group.get()), html.get());
        for (GMimeObject* part : related)
            g_mime_multipart_add(GMIME_MULTIPART(group.get()), part);
        html = std::move(group);
    }
    std::vector<GMimeObject*> alternatives;
    // Mail readers show the last alternative they understand, so the forms go from the simplest to
    // the richest.
    for (GMimeObject* part : {plain.get(), rtf.get(), html.get()}) {
        if (part)
            alternatives.push_back(part);
    }
    GRef<GMimeObject> body;
    if (alternatives.size() > 1) {
        body = GRef<GMimeObject>(GMIME_OBJECT(g_mime_multipart_new_with_subtype("alternative")));
        for (GMimeObject* part : alternatives)
            g_mime_multipart_add(GMIME_MULTIPART(body.get()), part);
    } else if (alternatives.size() == 1) {
        body = GRef<GMimeObject>::Share(alternatives[0]);
    }

    GRef<GMimeObject> top;
    if (!body && mixed.size() == 1) {
        // A message that is one file (an S/MIME envelope, say) is that part.
        top = GRef<GMimeObject>::Share(mixed[0]);
    } else if (mixed.empty()) {
        // A message with neither body nor attachments still needs a part, so it gets an empty
        // plain text.
        top = body ? std::move(body) : MakeTextPart("plain", "", eightBit);
    } else {
        top = GRef<GMimeObject>(GMIME_OBJECT(g_mime_multipart_new_with_subtype("mixed")));
        if (body)
            g_mime_multipart_add(GMIME_MULTIPART(top.get()), body.get());
        for (GMimeObject* part : mixed)
            g_mime_multipart_add(GMIME_MULTIPART(top.get()), part);
    }
    g_mime_message_set_mime_part(msg, top.get());

    // What is added here stays in the message object. A second writing therefore keeps the same
    // date and Message-ID, and the message isn't taken for a different one.
    if (!g_mime_object_get_header(object, "Date")) {
        GDateTime* now = g_date_time_new_now_local();
        g_mime_message_set_date(msg, now);
        g_date_time_unref(now);
    }
    if (!g_mime_object_get_header(object, "Message-ID")) {
        std::vector<std::string> senders;
        CollectMailboxes(g_mime_message_get_from(msg), senders);
        std::string id = MakeMessageId(senders.empty() ? std::string() : senders.front());
        g_mime_message_set_message_id(msg, id.c_str());
    }
    if (!g_mime_object_get_header(object, "MIME-Version"))
        g_mime_object_set_header(object, "MIME-Version", "1.0", nullptr);

    std::string bytes = WriteObject(object);
    // The text ends in CR LF whatever the last part ended with, so that what follows it starts on
    // a line of its own.
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        bytes += "\r\n";
    impl.bytes = std::move(bytes);
    impl.haveBytes = true;
    impl.bytesLoaded = false;
    impl.bytesEightBit = eightBit;
}

HRESULT MessageAccess::PrepareForSending(CBRnMessage& message, bool eightBit, std::string& bytes,
                                         Envelope& envelope, std::string& error)
{
    CBRnMessage::Impl& impl = *message.m_pImpl;
    GMimeMessage* msg = impl.message.get();
    // Fills the envelope and gives the bytes to send. The addresses are checked before anything is
    // written, and bytes is assigned only at the end, so on failure it keeps its earlier value and
    // error says why.
    envelope = {};
    std::vector<std::string> senders;
    CollectMailboxes(g_mime_message_get_from(msg), senders);
    // Where From names several addresses, the first one becomes the envelope's sender.
    if (senders.empty() || !IsSendableAddress(senders.front())) {
        error = senders.empty() ? "The message has no sender address."
                                : "The sender address \"" + senders.front() + "\" is not valid.";
        return E_INVALIDARG;
    }
    envelope.sender = senders.front();
    std::vector<std::string> recipients;
    for (GMimeAddressType type : {GMIME_ADDRESS_TYPE_TO, GMIME_ADDRESS_TYPE_CC, GMIME_ADDRESS_TYPE_BCC})
        CollectMailboxes(g_mime_message_get_addresses(msg, type), recipients);
    for (const std::string& recipient : recipients) {
        if (!IsSendableAddress(recipient)) {
            error = "The recipient address \"" + recipient + "\" is not valid.";
            return E_INVALIDARG;
        }
        bool seen = std::any_of(envelope.recipients.begin(), envelope.recipients.end(),
                                [&](const std::string& r) { return g_ascii_strcasecmp(r.c_str(), recipient.c_str()) == 0; });
        if (!seen)
            envelope.recipients.push_back(recipient);
    }
    if (envelope.recipients.empty()) {
        error = "The message has no recipients.";
        return E_INVALIDARG;
    }
    // A text written earlier serves again only if it was made with the same choice about 8-bit
    // data. Loaded bytes are not rendered anew, which keeps a signed message intact.
    if (!impl.haveBytes || (!impl.bytesLoaded && impl.bytesEightBit != eightBit))
        Internals::Write(message, eightBit);
    if (impl.bytesLoaded) {
        // Bytes from outside go out as they are, but without a BCC header and
        // with the line ends that SMTP requires.
        impl.bytes = ToCrLf(WithoutHeader(impl.bytes, "bcc"));
    }
    bytes = impl.bytes;
    return S_OK;
}

// ---------------------------------------------------------------- attachments

CBRnAttachmentCollection::~CBRnAttachmentCollection() = default;

long CBRnAttachmentCollection::get_Count() const
{
    return static_cast<long>(m_items.size());
}

CBRnAttachment* CBRnAttachmentCollection::get_Item(long index) const
{
    // The range is checked before 1 is taken off, since an index of 0 would otherwise turn into a
    // huge unsigned number.
    if (index < 1 || index > get_Count())
        return nullptr;
    return m_items[static_cast<size_t>(index - 1)].get();
}

CBRnAttachment& CBRnAttachmentCollection::NewItem()
{
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    g_mime_part_set_content(part, WrapBytes(std::string()).get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    m_items.push_back(Internals::Wrap(m_rOwner, GRef<GMimeObject>(GMIME_OBJECT(part))));
    m_rOwner.m_pImpl->Changed();
    // The collection holds pointers to its items, so this reference stays good when more are
    // added. It ends with Clear, with loading another message or with the owner.
    return *m_items.back();
}

void CBRnAttachmentCollection::Clear()
{
    m_items.clear();
    m_rOwner.m_pImpl->Changed();
}

CBRnAttachment::CBRnAttachment(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}

CBRnAttachment::~CBRnAttachment() = default;

std::string CBRnAttachment::Get(const std::string& name) const
{
    GMimeObject* part = m_pImpl->part.get();
    if (Lower(name) == "content-id")
        return BareContentId(g_mime_object_get_content_id(part));
    return HeaderText(g_mime_object_get_header(part, name.c_str()));
}

// Unlike the message's own Set, this accepts the Content headers, because a part describes itself
// through them. A Content-Type goes to put_ContentType, where an empty value is refused and does
// not remove the header.
HRESULT CBRnAttachment::Set(const std::string& name, const std::string& value)
{
    if (!IsValidHeaderName(name))
        return E_INVALIDARG;
    std::string lower = Lower(name);
    if (lower == "content-type")
        return put_ContentType(value);
    GMimeObject* part = m_pImpl->part.get();
    std::string clean = OneLine(value);
    if (lower == "content-id") {
        // With or without brackets, "<pic1>" and "pic1" end up as the same bare identifier, and
        // GMime adds the brackets when it writes the header. An identifier that is empty once
        // stripped removes the header.
        std::string id = BareContentId(clean.c_str());
        if (id.empty())
            RemoveHeaders(part, "Content-Id");
        else
            g_mime_object_set_content_id(part, id.c_str());
    } else if (IsBlank(clean)) {
        RemoveHeaders(part, name.c_str());
    } else {
        g_mime_object_set_header(part, name.c_str(), clean.c_str(), "utf-8");
        if (lower == "content-disposition") {
            GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part);
            SetParameterCharset(disposition ? g_mime_content_disposition_get_parameters(disposition) : nullptr,
                                "filename");
        }
    }
    m_pImpl->Changed();
    return S_OK;
}

std::string CBRnAttachment::get_ContentType() const
{
    const char* type = g_mime_content_type_get_media_type(g_mime_object_get_content_type(m_pImpl->part.get()));
    return Lower(type ? type : "");
}

std::string CBRnAttachment::get_ContentSubType() const
{
    const char* subtype =
        g_mime_content_type_get_media_subtype(g_mime_object_get_content_type(m_pImpl->part.get()));
    return Lower(subtype ? subtype : "");
}

HRESULT CBRnAttachment::put_ContentType(const std::string& value)
{
    std::string clean = OneLine(value);
    GRef<GMimeContentType> type(g_mime_content_type_parse(ParserOptions(), clean.c_str()));
    // The slash is looked for in the given text itself, so "image" alone is refused whatever type
    // the parser makes of it. The part is changed only after all checks have passed.
    if (!type || clean.find('/') == std::string::npos)
        return E_INVALIDARG;
    const char* major = g_mime_content_type_get_media_type(type.get());
    const char* minor = g_mime_content_type_get_media_subtype(type.get());
    if (!major || !*major || !minor || !*minor)
        return E_INVALIDARG;
    g_mime_object_set_content_type(m_pImpl->part.get(), type.get());
    m_pImpl->Changed();
    return S_OK;
}

std::string CBRnAttachment::get_FileName() const
{
    GMimeObject* part = m_pImpl->part.get();
    const char* name = nullptr;
    // An attached message is not a GMimePart, so its name is read from the parameters directly:
    // the disposition's "filename" first, the type's "name" after it.
    if (GMIME_IS_PART(part)) {
        name = g_mime_part_get_filename(GMIME_PART(part));
    } else {
        name = g_mime_object_get_content_disposition_parameter(part, "filename");
        if (!name)
            name = g_mime_object_get_content_type_parameter(part, "name");
    }
    if (!name)
        return {};
    // A name that still holds encoded words (RFC 2047 inside quotes, as some
    // programs write it) is decoded here.
    std::string decoded = TakeGString(g_mime_utils_header_decode_text(ParserOptions(), name));
    // Comes after the decoding, so a folder part that only shows once the encoded words are read
    // is dropped too.
    return MakeBareFileName(decoded);
}

HRESULT CBRnAttachment::put_FileName(const std::string& name)
{
    std::string bare = MakeBareFileName(name);
    GMimeObject* part = m_pImpl->part.get();
    if (bare.empty())
        return E_INVALIDARG;
    // An existing disposition is kept, so naming an inline picture doesn't turn it into an
    // ordinary attachment.
    if (!g_mime_object_get_content_disposition(part))
        g_mime_object_set_disposition(part, "attachment");
    g_mime_object_set_content_disposition_parameter(part, "filename", bare.c_str());
    // The name is written a second time here for mail readers that look only at the Content-Type.
    g_mime_object_set_content_type_parameter(part, "name", bare.c_str());
    SetParameterCharset(g_mime_content_disposition_get_parameters(g_mime_object_get_content_disposition(part)),
                        "filename");
    SetParameterCharset(g_mime_content_type_get_parameters(g_mime_object_get_content_type(part)), "name");
    m_pImpl->Changed();
    return S_OK;
}

void Internals::SetLeafContent(CBRnAttachment& attachment, const std::string& bytes)
{
    CBRnAttachment::Impl& impl = *attachment.m_pImpl;
    GMimeObject* part = impl.part.get();
    if (!GMIME_IS_PART(part)) {
        // An attached message that gets new content becomes a plain part of
        // the same type and headers.
        GMimePart* replacement = g_mime_part_new();
        g_mime_object_set_content_type(GMIME_OBJECT(replacement), g_mime_object_get_content_type(part));
        if (GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part))
            g_mime_object_set_content_disposition(GMIME_OBJECT(replacement), disposition);
        // The assignment releases the attachment's reference to the old part, so type and
        // disposition are copied before it and the local pointer is read again after it.
        impl.part = GRef<GMimeObject>(GMIME_OBJECT(replacement));
        part = impl.part.get();
    }
    g_mime_part_set_content(GMIME_PART(part), WrapBytes(bytes).get());
    // Base64 carries any bytes unchanged, so the content needs no look at its line ends or
    // characters. The coding is done when the message is written.
    g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_BASE64);
    impl.Changed();
}

HRESULT CBRnAttachment::LoadFromFile(const std::string& path)
{
    std::string bytes;
    HRESULT hr = ReadWholeFile(path, bytes);
    if (FAILED(hr))
        return hr;
    // The order matters. Setting the content may put a new part in place of the old one, so it
    // goes first. The type comes next, as it brings fresh parameters, and the name last, since
    // put_FileName adds one of those parameters.
    Internals::SetLeafContent(*this, bytes);
    std::string name = MakeBareFileName(path);
    auto [major, minor] = TypeForFileName(name);
    GRef<GMimeContentType> type(g_mime_content_type_new(major, minor));
    g_mime_object_set_content_type(m_pImpl->part.get(), type.get());
    if (!name.empty())
        put_FileName(name);
    return S_OK;
}

HRESULT CBRnAttachment::LoadFromStream(std::istream& stream)
{
    std::string bytes;
    char buffer[65536];
    while (stream) {
        stream.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the stream's fail state, so gcount decides
        // how much to take. The cap is checked after each block, which limits the excess to one
        // buffer.
        bytes.append(buffer, static_cast<size_t>(stream.gcount()));
        if (bytes.size() > kMaxMessageBytes)
            return E_OUTOFMEMORY;
    }
    // Reaching the end also sets the fail state, so only bad tells a real read error. In either
    // failure the attachment still has its old content.
    if (stream.bad())
        return E_FAIL;
    Internals::SetLeafContent(*this, bytes);
    return S_OK;
}

// The content as a file would hold it. A leaf part is decoded; an attached message is written out
// with CopyOptions, so its Bcc header, if it has one, is kept. Any other kind of part gives an
// empty text.
static std::string AttachmentBytes(GMimeObject* part)
{
    if (GMIME_IS_PART(part))
        return DecodedContent(GMIME_PART(part));
    if (GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        return inner ? WriteObject(GMIME_OBJECT(inner), CopyOptions()) : std::string();
    }
    return {};
}

HRESULT CBRnAttachment::SaveToFile(const std::string& path) const
{
    if (path.empty())
        return E_INVALIDARG;
    return WriteFileReplacing(path, AttachmentBytes(m_pImpl->part.get()));
}

HRESULT CBRnAttachment::GetAttachedMessage(std::unique_ptr<CBRnMessage>& message) const
{
    message.reset();
    // Only the major type is asked for, so a delivery report of type message/delivery-status is
    // read in the same way. The result is built from a copy of the bytes: changes to it do not
    // reach this attachment, and it may outlive it.
    if (get_ContentType() != "message")
        return E_INVALIDARG;
    return MessageAccess::Load(message, AttachmentBytes(m_pImpl->part.get()), true);
}
