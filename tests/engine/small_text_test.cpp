#include "engine/small_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/game_buffers.h"

namespace {

TEST(fit_number_field, every_case_of_the_field)
{
    const struct {
        const char* line;
        int start, end;
        const char* fitted;
    } cases[] = {
        {"3.5", 0, 6, "   3.5"},                    // short: right-justified
        {"3.14159265", 0, 6, "3.1415"},             // decimals that do not fit are dropped
        {"12345.678", 0, 6, " 12345"},              // the point at the field's end goes with the decimals
        {"123456789.5", 0, 6, "1234E5"},            // nine integer digits
        {"1234567", 0, 6, "1234E3"},                // seven digits, no point
        {"12345678901234", 0, 6, "     !"},         // too many for an exponent of one digit
        {"123456", 0, 6, "123456"},                 // exactly the field
        {"AB", 4, 8, "AB"},                         // the line ends before the field
        {"TEMP: -3.25", 6, 12, "TEMP:  -3.25"},     // right-justified after a label
        {"X 1234567.5", 2, 5, "X 1E6"},             // a narrow field after a label
        {"X 12345", 2, 3, "X  "},                   // no room for an exponent: the overflow text, cut
        {"12345678901234567890", 0, 12, "     !!!!!!"},   // a field wider than the overflow text
    };
    for (const auto& c : cases) {
        std::strcpy(text_line, c.line);
        fit_number_field(static_cast<int16_t>(c.start), static_cast<int16_t>(c.end));
        EXPECT_STREQ(text_line, c.fitted) << c.line << " " << c.start << ".." << c.end;
    }
}

TEST(fit_number_field, a_label_line_is_cut_at_the_field_whatever_the_number)
{
    for (const char* number : {"3.5", "123456789012.75", "-0.000123"}) {
        std::string line = std::string(27, 'L') + number;
        line.resize(std::max<size_t>(line.size(), 40), '9');
        std::strcpy(text_line, line.c_str());
        fit_number_field(34, 34);
        EXPECT_EQ(std::strlen(text_line), 34u) << number;
        EXPECT_EQ(std::string(text_line, 27), std::string(27, 'L'));
    }
}

TEST(fit_number_field, never_writes_past_the_line)
{
    // Guards on both sides of the line show any stray write.
    std::memset(text_line, 'A', TEXT_LINE_BYTES - 1);
    text_line[TEXT_LINE_BYTES - 1] = 0;
    std::strcpy(text_line + 70, "1234567890");
    fit_number_field(75, 200);
    EXPECT_EQ(std::strlen(text_line), 80u);
    // The overflow text from position 78 would run to 88.
    std::strcpy(text_line, std::string(80, '1').c_str());
    fit_number_field(78, 79);
    EXPECT_STREQ(text_line + 76, "11 ");
    EXPECT_EQ(text_line[80], 0);
}

TEST(number_text, fifteen_significant_digits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.5, "3.5"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346e+15"},
        {1e-5, "1e-05"},
        {100.0, "100"},
        {-1.5e-300, "-1.5e-300"},
        {0.0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(number_text(c.value), c.text);
    // The longest text fits the buffer.
    EXPECT_EQ(std::strlen(number_text(-1.23456789012345e-300)), 22u);
}

TEST(small_text, draws_by_subtraction_and_restores_the_frame)
{
    allocate_engine_buffers();
    for (int i = 0; i < FRAME_BYTES; ++i)
        frame[i] = static_cast<uint8_t>(i * 13);
    const std::vector<uint8_t> before(frame, frame + FRAME_BYTES);
    draw_small_text(10, 20, 0, "A1", 100);
    // Glyph 'A' row 0 is 7 (three pixels), row 1 is 5 (left and right).
    const int at = 20 * 320 + 10;
    EXPECT_EQ(frame[at], static_cast<uint8_t>(100 - before[at]));
    EXPECT_EQ(frame[at + 2], static_cast<uint8_t>(100 - before[at + 2]));
    EXPECT_EQ(frame[at + 321], before[at + 321]);
    EXPECT_EQ(frame[at + 320], static_cast<uint8_t>(100 - before[at + 320]));
    // '1' at the next advance: row 0 is 3 (left and middle).
    EXPECT_EQ(frame[at + 4], static_cast<uint8_t>(100 - before[at + 4]));
    EXPECT_EQ(frame[at + 6], before[at + 6]);
    draw_small_text(10, 20, 0, "A1", 100);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), frame));
}

TEST(small_text, limit_and_codes_without_glyphs)
{
    allocate_engine_buffers();
    clear_frame(frame, 0);
    draw_small_text(0, 0, 3, "HHHHH", 50);
    auto column_lit = [](int x) { return frame[x] != 0; };
    EXPECT_TRUE(column_lit(8));      // third letter
    EXPECT_FALSE(column_lit(12));    // fourth not drawn
    clear_frame(frame, 0);
    draw_small_text(0, 0, 0, "HHHHH", 50);
    EXPECT_TRUE(column_lit(16));
    // Lower case, 127 and bytes above it have no glyph: nothing is drawn,
    // nothing outside the table is read.
    clear_frame(frame, 0);
    draw_small_text(0, 0, 0, "z\x7F\xC8\x01", 50);
    EXPECT_TRUE(std::all_of(frame, frame + 6 * 320, [](uint8_t b) { return b == 0; }));
}

TEST(small_text, finiteness_and_absolute_values)
{
    const long double big = LDBL_MAX;
    EXPECT_EQ(is_not_finite(big), 0);
    EXPECT_EQ(is_not_finite(-big), 0);
    EXPECT_EQ(is_not_finite(0.0L), 0);
    EXPECT_EQ(is_not_finite(std::numeric_limits<long double>::infinity()), 1);
    EXPECT_EQ(is_not_finite(-std::numeric_limits<long double>::infinity()), 1);
    EXPECT_EQ(is_not_finite(std::numeric_limits<long double>::quiet_NaN()), 1);
    EXPECT_EQ(is_not_finite(-std::numeric_limits<long double>::quiet_NaN()), 1);
    EXPECT_EQ(abs16(-5), 5);
    EXPECT_EQ(abs16(32767), 32767);
    EXPECT_EQ(abs16(-32768), -32768);
}

} // namespace
