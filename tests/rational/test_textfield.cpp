// Field scanning and the syntax tests of the text readers: tables of the
// field rules, which the polynomial, matrix and complex readers expose.
#include <gtest/gtest.h>

#include "floating/TextField.h"

namespace {

// Each row gives a text, its delimiter, the expected field count and the expected fields in order,
// numbered from 1; "a,," and "," show that the fields are whatever the table lists, not a plain
// split on every delimiter.
TEST(TextField, CountAndGetFields) {
    // The fields vector may run past the count to probe missing fields: for "1,2,3" the fourth
    // entry expects an empty result.
    struct Case { const char* text; const char* delim; int count; std::vector<const char*> fields; };
    const Case cases[] = {
        {"", ",", 1, {""}},
        {"1,2,", ",", 3, {"1", "2", ""}},
        {"1,,2", ",", 3, {"1", "", "2"}},
        {"a,,", ",", 2, {"a", ","}},
        {",", ",", 1, {","}},
        {",5", ",", 2, {"", "5"}},
        {"1,2,3", ",", 3, {"1", "2", "3", ""}},  // field 4 does not exist
        {" 1 , 2 ", ",", 2, {" 1 ", " 2 "}},     // blanks belong to the fields
        {"1;2,3;4", ";", 3, {"1", "2,3", "4"}},
        {"ab--cd--", "--", 3, {"ab", "cd", ""}},
        {"x--", "--", 2, {"x", ""}},
        {"x-", "--", 1, {"x-"}},
        {"a\0,b", ",", 1, {"a"}},               // the text ends at its NUL
    };
    for (const Case& c : cases) {
        // The view takes its length from strlen, so the "a\0,b" literal reaches the functions as
        // just "a".
        const std::string_view text(c.text, std::string_view(c.text).size());
        // Failures are labelled with the text and the delimiter, because one loop runs every row.
        SCOPED_TRACE(std::string(c.text) + " delim " + c.delim);
        EXPECT_EQ(kv::countFields(text, c.delim), c.count);
        // Index i checks field number i + 1.
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(kv::getField(text, c.delim, static_cast<int>(i) + 1), c.fields[i]) << "field " << i + 1;
    }
    // Contrast with "1,2,3", where a number past the count gives the empty string.
    EXPECT_EQ(kv::getField("abc", ",", 5), "abc");  // one field: every number gives it
    // Numbers below 1 give the empty string, even when the text has fields.
    EXPECT_EQ(kv::getField("1,2", ",", 0), "");
    EXPECT_EQ(kv::getField("abc", ",", -1), "");
    // p starts at 99, so the check below shows that the match position was written: in "a-b--c"
    // the "--" starts at index 3.
    std::size_t p = 99;
    EXPECT_TRUE(kv::findText("a-b--c", "--", 0, p));
    EXPECT_EQ(p, 3u);
    // From index 4 only "-c" is left, so there is no "--" to find.
    EXPECT_FALSE(kv::findText("a-b--c", "--", 4, p));
    // Searching for NUL finds nothing; the end of the view is not a match.
    EXPECT_FALSE(kv::findChar("abc", '\0', 0, p));
}

// The four flags are the expected answers of the integer, decimal, real and fraction tests. In
// every row the accepted tests form a tail of that order: "1 2" fails only the integer test, and
// "3/4" passes only the fraction test.
TEST(TextField, SyntaxTests) {
    struct Case { const char* text; bool integer, decimal, real, fraction; };
    const Case cases[] = {
        {"12", true, true, true, true},       {"-", true, true, true, true},  // a lone sign passes all
        {"+", true, true, true, true},      {"1 2", false, true, true, true},
        {"+1.5", false, true, true, true},    {".5", false, true, true, true},
        {"5.", false, true, true, true},      {"-.", false, true, true, true},
        {".", false, false, false, false},    {"1.2.3", false, false, false, false},
        {"1.-5", false, false, false, false}, {" 1 . 5 ", false, true, true, true},
        {"1.5E-3", false, false, true, true}, {"1.5 E 3", false, false, true, true},
        {"2e10", false, false, true, true},   {"e5", false, false, false, false},
        {"1e", false, false, false, false},   {"1e2e3", false, false, false, false},
        {"3/4", false, false, false, true},   {"1.5e2/7", false, false, false, true},
        {"1/2/3", false, false, false, false}, {"/4", false, false, false, false},
        {"3/", false, false, false, false},   {"", false, false, false, false},
        {"1\t", false, false, false, false},  // only the space is a blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text goes through all four tests, so one row pins down the whole nesting for that
        // text.
        EXPECT_EQ(kv::isIntegerText(c.text), c.integer);
        EXPECT_EQ(kv::isDecimalText(c.text), c.decimal);
        EXPECT_EQ(kv::isRealText(c.text), c.real);
        EXPECT_EQ(kv::isFractionText(c.text), c.fraction);
    }
}

// a and b start as "?", so each row also checks what a failing call leaves in them. "1/2/3" and ""
// reset them to 0 and 1, while "x/2" keeps the numerator's text.
TEST(TextField, SplitFractionAndComplexTexts) {
    struct Case { const char* text; bool ok; const char* a; const char* b; };
    // A whole number gets the denominator "1". Blanks are trimmed, so " 3 / -4 " splits into "3"
    // and "-4".
    const Case fractions[] = {
        {"7", true, "7", "1"},           {" 3 / -4 ", true, "3", "-4"}, {"1/2/3", false, "0", "1"},
        {"", false, "0", "1"},           {"x/2", false, "x", "1"},      {"1/x", false, "1", "x"},
    };
    for (const Case& c : fractions) {
        std::string a = "?", b = "?";
        EXPECT_EQ(kv::splitFractionText(c.text, a, b), c.ok) << c.text;
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
    }
    // A bare real part gets the imaginary part "0/1". The exponent's plus sign is dropped ("1e+2"
    // gives "1e2"). On failure the parts read before the error stay in place: "(1, 2/0.5e)" keeps
    // its second part.
    const Case complexes[] = {
        {"(1/2, -3/4)", true, "1/2", "-3/4"}, {"5", true, "5", "0/1"},   {"(1e+2,3)", true, "1e2", "3"},
        {"1,2,3", false, "0/1", "0/1"},       {"()", false, "0/1", "0/1"}, {"(a, 2)", false, "a", "0/1"},
        {"(1, 2/0.5e)", false, "1", "2/0.5e"},
    };
    for (const Case& c : complexes) {
        std::string a = "?", b = "?";
        EXPECT_EQ(kv::splitComplexText(c.text, a, b), c.ok) << c.text;
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
    }
}

} // namespace
