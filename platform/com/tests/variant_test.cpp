// The variant's conversions as the system's variant support makes them:
// texts to numbers and back in the C locale, halves to the even number,
// out-of-range and non-numbers refused with the COM error.
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// One row of the conversion table. Rows that convert carry S_OK and rows that fail carry 0 merely
// as fillers, which the loop does not read.
struct TextToType {
    const char* text;
    VARTYPE type;
    bool converts;
    HRESULT error;       // when it does not
    double number;       // when it does
};

TEST(Variant, TextsBecomeNumbersOrAreRefused)
{
    const TextToType cases[] = {
        {"42", VT_I4, true, S_OK, 42},
        {" -7 ", VT_I4, true, S_OK, -7},
        {"+3", VT_I2, true, S_OK, 3},
        {"2.5", VT_I4, true, S_OK, 2},          // halves go to the even neighbour
        {"3.5", VT_I4, true, S_OK, 4},
        {"1.25", VT_R8, true, S_OK, 1.25},
        {"1e3", VT_R8, true, S_OK, 1000},
        {"40000", VT_I2, false, DISP_E_OVERFLOW, 0},
        {"-1", VT_UI4, false, DISP_E_OVERFLOW, 0},
        {"4x2", VT_I4, false, DISP_E_TYPEMISMATCH, 0},
        {"", VT_R8, false, DISP_E_TYPEMISMATCH, 0},
        {"1,5", VT_R8, false, DISP_E_TYPEMISMATCH, 0},
        {"nan", VT_R8, false, DISP_E_TYPEMISMATCH, 0},
    };
    for (const TextToType& c : cases) {
        SCOPED_TRACE(c.text);
        const _variant_t text(c.text);
        _variant_t value;
        if (c.converts) {
            ASSERT_NO_THROW(value.ChangeType(c.type, &text));
            EXPECT_EQ(value.vt, c.type);
            // For the integer rows this cast is a second conversion, from the integer type to
            // VT_R8, so it also checks that the stored number reads back.
            EXPECT_DOUBLE_EQ(static_cast<double>(value), c.number);
        } else {
            try {
                value.ChangeType(c.type, &text);
                // Reached only when ChangeType returned without throwing, which is a failure for
                // these rows.
                ADD_FAILURE() << "converted";
            } catch (const _com_error& error) {
                EXPECT_EQ(error.Error(), c.error);
            }
        }
    }
}

TEST(Variant, ValuesBecomeTexts)
{
    EXPECT_EQ(static_cast<std::string>(_variant_t(12345L)), "12345");
    // Reals are written with 15 significant digits; with 17 this text would be
    // 0.10000000000000001.
    EXPECT_EQ(static_cast<std::string>(_variant_t(0.1)), "0.1");
    EXPECT_EQ(static_cast<std::string>(_variant_t(-2.5)), "-2.5");
    // True becomes -1, the number that VARIANT_TRUE stands for, and not 1 or a word.
    EXPECT_EQ(static_cast<std::string>(_variant_t(true)), "-1");
    EXPECT_EQ(static_cast<std::string>(_variant_t(false)), "0");
    EXPECT_EQ(static_cast<std::string>(_variant_t()), "");
}

TEST(Variant, BooleansFromTextsAndNumbers)
{
    EXPECT_TRUE(static_cast<bool>(_variant_t("TRUE")));
    EXPECT_FALSE(static_cast<bool>(_variant_t(" false ")));
    // Not one of the two words, so it is read as a number, and any non-zero number is true.
    EXPECT_TRUE(static_cast<bool>(_variant_t("-1")));
    EXPECT_FALSE(static_cast<bool>(_variant_t(0.0)));
    EXPECT_TRUE(static_cast<bool>(_variant_t(7L)));
    // Neither true, false nor a number, so the conversion throws.
    EXPECT_THROW(static_cast<void>(static_cast<bool>(_variant_t("yes"))), _com_error);
    EXPECT_EQ(_variant_t(1L, VT_BOOL).vt, VT_BOOL);
}

TEST(Variant, EqualityNeedsTheSameTypeAndValue)
{
    EXPECT_EQ(_variant_t("a"), _variant_t(std::string("a")));
    // Comparison converts nothing: a text and a number differ even when they would read alike.
    EXPECT_NE(_variant_t("1"), _variant_t(1L));
    EXPECT_NE(_variant_t(1L), _variant_t(1.0));
    // With VT_BOOL the constructor stores VARIANT_TRUE for any non-zero long, the same as for a
    // bool.
    EXPECT_EQ(_variant_t(true), _variant_t(1L, VT_BOOL));
    EXPECT_NE(_variant_t(true), _variant_t(false));
    EXPECT_EQ(_variant_t(), _variant_t());
}

TEST(Variant, NullConvertsToNothingButNullAndEmpty)
{
    _variant_t null;
    // The variant starts empty, and empty is the only other type that can become null.
    null.ChangeType(VT_NULL);
    EXPECT_EQ(null.vt, VT_NULL);
    EXPECT_THROW(static_cast<void>(static_cast<long>(null)), _com_error);
    EXPECT_NO_THROW(null.ChangeType(VT_EMPTY));
    // Empty reads as 0, whereas null in the same cast throws.
    EXPECT_EQ(static_cast<long>(_variant_t()), 0);
}

}  // namespace
