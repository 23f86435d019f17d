/*
 * Holds a row's drawing commands, each with its value in a variant read through getters that give
 * a neutral result for another kind. The array's add methods append a command and return its
 * index. An icon belongs to one command at a time, so the destructor and both move operations see
 * to it that its handle is destroyed once.
 */
#include "selector/DrawCmd.h"

#include "foundation/QBXException.h"

#include <stdexcept>

CDrawCmd::~CDrawCmd()
{
    if (auto* p = std::get_if<OwnedIcon>(&m_value); p && p->icon)
        DestroyIcon(p->icon);
}

CDrawCmd::CDrawCmd(CDrawCmd&& other) noexcept
    : startX(other.startX), endX(other.endX), cmdCode(other.cmdCode), m_value(std::move(other.m_value))
{
    // Moving the variant only copies the handle, so the source must let go of it; otherwise
    // growing the vector would destroy an icon still in use.
    if (auto* p = std::get_if<OwnedIcon>(&other.m_value))
        p->icon = nullptr;
}

CDrawCmd& CDrawCmd::operator=(CDrawCmd&& other) noexcept
{
    if (this != &other) {
        // The icon held so far is destroyed before the new value overwrites its handle.
        if (auto* p = std::get_if<OwnedIcon>(&m_value); p && p->icon)
            DestroyIcon(p->icon);
        startX = other.startX;
        endX = other.endX;
        cmdCode = other.cmdCode;
        m_value = std::move(other.m_value);
        if (auto* p = std::get_if<OwnedIcon>(&other.m_value))
            p->icon = nullptr;
    }
    return *this;
}

long CDrawCmd::GetValue() const
{
    if (const long* p = std::get_if<long>(&m_value))
        return *p;
    return 0;
}

CDrawCmd::Pair CDrawCmd::GetPair() const
{
    if (const Pair* p = std::get_if<Pair>(&m_value))
        return *p;
    // A whole number is cut to 16 bits and becomes the length: 40 gives {40, 0}, while a text
    // gives {0, 0}.
    return {static_cast<std::int16_t>(GetValue()), 0};
}

const std::string& CDrawCmd::GetText() const
{
    static const std::string kEmpty;
    const std::string* p = std::get_if<std::string>(&m_value);
    return p ? *p : kEmpty;
}

HICON CDrawCmd::GetIcon() const
{
    const OwnedIcon* p = std::get_if<OwnedIcon>(&m_value);
    return p ? p->icon : nullptr;
}

int CDrawCmdArray::Add(CDrawCmd::Code code, long value)
{
    m_cmds.emplace_back(code, value);
    return GetSize() - 1;
}

int CDrawCmdArray::Add(CDrawCmd::Code code, std::int16_t length, std::uint16_t second)
{
    m_cmds.emplace_back(code, CDrawCmd::Pair{length, second});
    return GetSize() - 1;
}

int CDrawCmdArray::AddIcon(HICON icon)
{
    m_cmds.emplace_back(CDrawCmd::DCC_ICON, CDrawCmd::OwnedIcon{icon});
    return GetSize() - 1;
}

int CDrawCmdArray::AddText(CDrawCmd::Code code, const std::string& text)
{
    if (!CDrawCmd::IsTextCode(code))
        CQBXException::RaiseError(
            "cmdCode == CDrawCmd::DCC_STRING || cmdCode == CDrawCmd::DCC_LABEL || cmdCode == CDrawCmd::DCC_HOTSPOT",
            nullptr, "SelectorItem", __LINE__);
    m_cmds.emplace_back(code, text);
    return GetSize() - 1;
}

void CDrawCmdArray::RemoveAll()
{
    // Clearing destroys the commands and with them their icons; the reserve lets the next twelve
    // be added without moving any.
    m_cmds.clear();
    m_cmds.reserve(12);
}

CDrawCmd& CDrawCmdArray::operator[](int i)
{
    if (i < 0 || i >= GetSize())
        throw std::invalid_argument("draw command index out of range");
    return m_cmds[static_cast<std::size_t>(i)];
}

const CDrawCmd& CDrawCmdArray::operator[](int i) const
{
    if (i < 0 || i >= GetSize())
        throw std::invalid_argument("draw command index out of range");
    return m_cmds[static_cast<std::size_t>(i)];
}
