/*
 * Turns fuzz bytes into texts and runs them through the filter rule parser or the address readers.
 * No expected results are stored: each check compares one answer with another or with a bound
 * taken from the input. Both entry points split their input with the same helper, so a zero byte
 * is the only separator a corpus file needs.
 */
#include "fuzz/mail_exercise.h"

#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/FilterRuleParser.h"
#include "plaintools/StringUtils.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Begins with one empty piece, so front() is valid even for empty input. Zero bytes at the ends or
// side by side give empty pieces: "a", 0, 0, "b" becomes "a", "" and "b".
std::vector<std::string> Pieces(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    return pieces;
}

// Uses a fresh parser for the second run, so that nothing left over in the first object can make
// the two answers agree.
bool Evaluates(const std::string& rule, const std::vector<std::string>& texts)
{
    CFilterRuleParser first(rule, texts);
    const bool bAnswer = first.Evaluate();
    if (first.GetStopPosition() > rule.size())
        return false;
    if (first.GetProgram().size() > first.GetTokens().size())
        return false;
    CFilterRuleParser second(rule, texts);
    return second.Evaluate() == bAnswer;
}

}  // namespace

bool ExerciseFilterRule(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> pieces = Pieces(data, size);
    const std::string rule = pieces.front();
    // Without a zero byte in the input this list is empty, and the rule is evaluated over no text
    // at all.
    std::vector<std::string> texts(pieces.begin() + 1, pieces.end());
    if (!Evaluates(rule, texts))
        return false;
    // The filter window's check: the same answer twice, and a rule it takes
    // is read by the mailer as a whole.
    const std::string fault = CFilterRuleParser::Check(rule);
    if (fault != CFilterRuleParser::Check(rule))
        return false;
    if (fault.empty()) {
        CFilterRuleParser whole(rule, {"text"});
        whole.Evaluate();
        if (whole.HasIgnoredTokens())
            return false;
    }
    std::vector<std::string> upper;
    for (const std::string& text : texts)
        upper.push_back(MakeUpperText(text));
    // This answer is not compared with the one for the original case; the upper-cased run only has
    // to agree with itself.
    return Evaluates(MakeUpperText(rule), upper);
}

bool ExerciseMailAddresses(const std::uint8_t* data, std::size_t size)
{
    // These objects serve all the pieces in turn, so the delivery keeps gathering addresses from
    // one text to the next.
    CEmailNode message(NT_EMAIL);
    CDeliveryNode delivery;
    CDeliveryList noDeliveries;
    for (const std::string& text : Pieces(data, size)) {
        message.SetTo(text);
        message.SetCC(text);
        std::vector<std::string> addresses;
        message.GetAddresses(addresses, false);
        std::string first, second, address;
        CMessage::ParseFromField(text, first, second, address);
        for (const std::string& found : addresses) {
            if (found.empty())
                return false;
            delivery.AddAddress(found);
        }
        // An entry is found by its text without the marks at its two ends,
        // so only an address without such marks must find itself.
        for (const std::string& found : addresses) {
            // front() and back() rely on the loop above having turned away empty addresses. strchr
            // would also match a zero character, but Pieces leaves none in a text.
            const bool bMarkedEnds = std::strchr(",;<>\"' ", found.front()) || std::strchr(",;<>\"' ", found.back());
            if (!bMarkedEnds && !delivery.ContainAddress(found))
                return false;
        }
        delivery.ContainAddress(text);
        CDeliveryItemList list;
        list.FillFrom(text, noDeliveries);
        for (const auto& pItem : list) {
            if (pItem->GetEmail().empty())
                return false;
        }
        std::string references;
        list.CopyTo(references);
        delivery.SetName(text.c_str());
        delivery.SetDefaultAddress(text.c_str());
        delivery.GetDefaultAddressWithName();
    }
    return true;
}
