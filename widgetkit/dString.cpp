/*
 * Keeps its own copies of the caller's texts, with null text and extra stored as empty strings.
 */
#include "widgetkit/dString.h"

#include "platform/ui/prompt.h"

CdString::CdString(UINT templateId, const std::string& prompt, const std::string& initial, const char* text,
                   int option, CWnd* parent, unsigned number, const char* extra)
    : CFixPosDialog(templateId, parent),
      m_strPrompt(prompt),
      m_strAnswer(initial),
      m_strText(text ? text : ""),
      m_strExtra(extra ? extra : ""),
      m_nOption(option),
      m_nNumber(number)
{
}

CdString::~CdString()
{
    // An answer the caller never cleared is overwritten here at the latest.
    ClearString();
}

void CdString::ClearString()
{
    ui::ClearSecret(m_strAnswer);
}
