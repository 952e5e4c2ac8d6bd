/*
 * Checks how remote values turn from text into typed readings and back, and how a JSON body
 * becomes a map of names to text. The reading tests feed tables of strings to the Read functions,
 * where an empty optional means the text was refused. The formatting tests go the other way and
 * need the exact value back. The document tests expect ParseDocument to give either values or an
 * error, with one bad entry costing the whole body.
 */
#include "platform/remoteconfig/RemoteDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "platform/remoteconfig/GermanLocale.h"
#include "platform/remoteconfig/RemoteConfigService.h"

namespace tw::remote {
namespace {

TEST(RemoteReadings, BooleansIntegersAndNumbersNeedTheWholeText) {
    struct Bool {
        const char* text;
        std::optional<bool> value;
    };
    // The type is spelled out because nested braces alone give the loop nothing to deduce. Case is
    // ignored, but a stray space or an extra letter refuses the text, and so do "1" and "0".
    for (const Bool& c : std::initializer_list<Bool>{{"true", true},
                                                     {"TRUE", true},
                                                     {"fAlSe", false},
                                                     {"False", false},
                                                     {"", std::nullopt},
                                                     {"1", std::nullopt},
                                                     {"0", std::nullopt},
                                                     {"yes", std::nullopt},
                                                     {"t", std::nullopt},
                                                     {" true", std::nullopt},
                                                     {"true ", std::nullopt},
                                                     {"truee", std::nullopt}})
        EXPECT_EQ(ReadBoolean(c.text), c.value) << '"' << c.text << '"';

    struct Int {
        const char* text;
        std::optional<int64_t> value;
    };
    // 4294967299 is 2^32 + 3, so a reading squeezed through 32 bits would come back as 3. Both
    // 64-bit limits are accepted, and one past the maximum is refused, not clamped or wrapped.
    for (const Int& c :
         std::initializer_list<Int>{{"0", 0},
                                    {"-42", -42},
                                    {"007", 7},
                                    {"4294967299", 4294967299},
                                    {"9223372036854775807", std::numeric_limits<int64_t>::max()},
                                    {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                                    {"9223372036854775808", std::nullopt},
                                    {"", std::nullopt},
                                    {" 5", std::nullopt},
                                    {"5 ", std::nullopt},
                                    {"+5", std::nullopt},
                                    {"12.5", std::nullopt},
                                    {"0x10", std::nullopt},
                                    {"1e3", std::nullopt},
                                    {"-", std::nullopt},
                                    {"5\n", std::nullopt}})
        EXPECT_EQ(ReadInteger(c.text), c.value) << '"' << c.text << '"';

    struct Num {
        const char* text;
        std::optional<double> value;
    };
    // "inf", "nan" and "0x10" are refused although strtod would take them. The largest double
    // passes, while 1e400 is out of range and gives nothing instead of infinity.
    for (const Num& c :
         std::initializer_list<Num>{{"2.5", 2.5},
                                    {"-0.004", -0.004},
                                    {"15", 15.0},
                                    {"1e3", 1000.0},
                                    {"1.7976931348623157e308", 1.7976931348623157e308},
                                    {"2,5", std::nullopt},
                                    {"", std::nullopt},
                                    {" 1", std::nullopt},
                                    {"1 ", std::nullopt},
                                    {"+1", std::nullopt},
                                    {"0x10", std::nullopt},
                                    {"inf", std::nullopt},
                                    {"nan", std::nullopt},
                                    {"1e400", std::nullopt},
                                    {"1.5.2", std::nullopt}})
        EXPECT_EQ(ReadDouble(c.text), c.value) << '"' << c.text << '"';
}

TEST(RemoteReadings, NumbersAndDefaultsRoundTripThroughTheirText) {
    // Compared for exact equality, so the text must carry enough digits: 0.1f widened to double is
    // about 0.10000000149, not 0.1, and 4.9e-324 is the smallest double above zero.
    for (double v :
         {0.1, 1.0 / 3.0, 5.0, -0.004, 1e300, 4.9e-324, 123456789.125, static_cast<double>(0.1f)}) {
        std::string text = FormatDouble(v);
        EXPECT_EQ(ReadDouble(text), v) << text;
    }
    EXPECT_EQ(FormatDouble(15.0), "15");
    EXPECT_EQ(FormatDouble(0.1), "0.1");
    EXPECT_EQ(DefaultText(RemoteDefault(std::string("7b"))), "7b");
    EXPECT_EQ(DefaultText(RemoteDefault(true)), "true");
    EXPECT_EQ(DefaultText(RemoteDefault(int64_t{-3})), "-3");
    EXPECT_EQ(DefaultText(RemoteDefault(2.25)), "2.25");
}

TEST(RemoteReadings, AGermanLocaleChangesNoNumber) {
    test::GermanLocale german;
    // Without the locale in force the checks below would pass and prove nothing, so the test is
    // skipped.
    if (!german.ok()) GTEST_SKIP() << german.why();
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    ASSERT_STREQ(printed, "2,5");  // the locale is really in force

    EXPECT_EQ(ReadDouble("2.5"), 2.5);
    EXPECT_EQ(ReadDouble("2,5"), std::nullopt);
    EXPECT_EQ(FormatDouble(1234.5), "1234.5");
    EXPECT_EQ(DefaultText(RemoteDefault(1.5)), "1.5");
    // Bare numbers are turned into text, while the quoted "0.5" is text already. A decimal comma
    // or a thousands mark in 1000000 would show up here.
    Document doc = ParseDocument(R"({"a": 7.25, "b": "0.5", "c": 1000000})");
    ASSERT_TRUE(doc.values) << doc.error;
    EXPECT_EQ(*doc.values, (Values{{"a", "7.25"}, {"b", "0.5"}, {"c", "1000000"}}));
}

TEST(RemoteDocument, ScalarsBecomeTextAndAnythingElseRefusesTheWholeDocument) {
    Document full = ParseDocument(
        R"({"t": "7", "n": 4294967299, "f": 0.1, "b": true, "neg": -3, "big": 18446744073709551615,
            "e": 1e2, "s": "", "u": "\u00e9"})");
    ASSERT_TRUE(full.values) << full.error;
    EXPECT_EQ(*full.values, (Values{{"t", "7"},
                                    {"n", "4294967299"},
                                    {"f", "0.1"},
                                    {"b", "true"},
                                    {"neg", "-3"},
                                    {"big", "18446744073709551615"},
                                    {"e", "100"},
                                    {"s", ""},
                                    {"u", "\xc3\xa9"}}));
    Document empty = ParseDocument("{}");
    ASSERT_TRUE(empty.values);
    EXPECT_TRUE(empty.values->empty());

    // The wrapping takes 9 bytes, 7 before the filler and 2 after, so the body lands exactly on
    // the limit, which is still accepted. The last bad case adds one space to it and is refused.
    std::string padded = "{\"a\": \"" + std::string(kMaxDocumentBytes - 9, 'x') + "\"}";
    ASSERT_EQ(padded.size(), kMaxDocumentBytes);
    EXPECT_TRUE(ParseDocument(padded).values);

    struct Bad {
        std::string body;
        const char* error;
    };
    // SECRET marks content that must not turn up in an error message. Key names may be quoted
    // there, with a control character shown as a question mark.
    const Bad bad[] = {
        {"", "not JSON"},
        {"<html>SECRET</html>", "not JSON"},
        {R"({"a": "SECRET")", "cut short"},
        {R"({"a": "1"} {"b": "2"})", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"("SECRET")", "not a JSON object"},
        {"5", "not a JSON object"},
        {R"({"a": "SECRET", "b": null})", "\"b\": null"},
        {R"({"a": [1]})", "\"a\": an array"},
        {R"({"a": {"b": 1}})", "\"a\": an object"},
        {R"({"a": 1e400})", "syntax error at byte"},
        {"{\"a\": \"\xff\"}", "not JSON"},
        {R"({"bad\u0001key": null})", "\"bad?key\": null"},
        {padded + " ", "larger than 65536 bytes"},
    };
    for (const Bad& c : bad) {
        Document doc = ParseDocument(c.body);
        EXPECT_FALSE(doc.values) << c.body.substr(0, 60);
        EXPECT_NE(doc.error.find(c.error), std::string::npos) << doc.error;
        EXPECT_EQ(doc.error.find("SECRET"), std::string::npos) << doc.error;
    }
}

}  // namespace
}  // namespace tw::remote
