// CHTMLText: an HTML text whose body element's content can be taken out and
// put back, for bodies that are extended, encrypted or decrypted. A text
// without a body element counts as all body.
#pragma once

#include <string>

class CHTMLText {
public:
    void SetHTML(const std::string& html) { m_sHTML = html; }
    const std::string& GetHTML() const { return m_sHTML; }
    // What stands between the body's start tag and its end tag; the whole
    // text when either is missing.
    std::string GetHTMLBody() const;
    // Replaces that content (the whole text when there is no body element).
    void SetHTMLBody(const std::string& body);

protected:
    // The position after the body's start tag; 0 when there is none.
    size_t GetBodyBegin() const;
    // The position of the body's end tag; the length when there is none.
    size_t GetBodyEnd() const;

private:
    std::string m_sHTML;
};
