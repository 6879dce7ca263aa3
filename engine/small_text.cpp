/*
 * Draws text in a 3x5 bitmap font, formats numbers, and fits the number at the end of the shared
 * text_line into a fixed-width field. draw_small_text moves a pen four pixels per character and
 * combines each lit pixel with the frame by subtraction. number_text formats into
 * number_text_buffer, which every call overwrites. fit_number_field edits text_line in place.
 * Depending on the room it has, it right-justifies the text, cuts its fraction, marks an overlong
 * integer part with E and a digit, or writes an overflow pattern.
 */
#include "engine/small_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/frame.h"

// Codes 91 to 97 are drawing elements (corners, a pointer, bars, an
// underline) rather than characters.
const std::array<uint8_t, SMALL_FONT_GLYPHS * 5> small_font = {
    0, 0, 0, 0, 0, /* 32 */ 2, 2, 2, 0, 2, /* 33 */ 5, 0, 0, 0, 0, /* 34 */ 0, 0, 3, 5, 5, /* 35 */
    2, 2, 6, 2, 2, /* 36 */ 1, 4, 2, 1, 4, /* 37 */ 0, 0, 2, 0, 0, /* 38 */ 0, 2, 2, 0, 0, /* 39 */
    4, 2, 2, 2, 4, /* 40 */ 1, 2, 2, 2, 1, /* 41 */ 0, 0, 7, 2, 2, /* 42 */ 0, 2, 7, 2, 0, /* 43 */
    0, 0, 0, 2, 1, /* 44 */ 0, 0, 7, 0, 0, /* 45 */ 0, 0, 0, 0, 2, /* 46 */ 0, 4, 2, 1, 0, /* 47 */
    7, 5, 5, 5, 7, /* 48 */ 3, 2, 2, 2, 7, /* 49 */ 7, 4, 7, 1, 7, /* 50 */ 7, 4, 6, 4, 7, /* 51 */
    4, 6, 5, 7, 4, /* 52 */ 7, 1, 7, 4, 7, /* 53 */ 7, 1, 7, 5, 7, /* 54 */ 7, 4, 4, 4, 4, /* 55 */
    7, 5, 7, 5, 7, /* 56 */ 7, 5, 7, 4, 4, /* 57 */ 0, 2, 0, 2, 0, /* 58 */ 0, 2, 0, 2, 1, /* 59 */
    4, 2, 1, 2, 4, /* 60 */ 0, 7, 0, 7, 0, /* 61 */ 1, 2, 4, 2, 1, /* 62 */ 7, 4, 6, 0, 2, /* 63 */
    0, 2, 0, 0, 0, /* 64 */ 7, 5, 7, 5, 5, /* 65 */ 7, 5, 3, 5, 7, /* 66 */ 7, 1, 1, 1, 7, /* 67 */
    3, 5, 5, 5, 3, /* 68 */ 7, 1, 3, 1, 7, /* 69 */ 7, 1, 3, 1, 1, /* 70 */ 7, 1, 5, 5, 7, /* 71 */
    5, 5, 7, 5, 5, /* 72 */ 2, 2, 2, 2, 2, /* 73 */ 4, 4, 4, 5, 7, /* 74 */ 5, 5, 3, 5, 5, /* 75 */
    1, 1, 1, 1, 7, /* 76 */ 7, 7, 5, 5, 5, /* 77 */ 5, 7, 7, 5, 5, /* 78 */ 7, 5, 5, 5, 7, /* 79 */
    7, 5, 7, 1, 1, /* 80 */ 7, 5, 5, 1, 5, /* 81 */ 7, 5, 3, 5, 5, /* 82 */ 7, 1, 7, 4, 7, /* 83 */
    7, 2, 2, 2, 2, /* 84 */ 5, 5, 5, 5, 7, /* 85 */ 5, 5, 5, 5, 2, /* 86 */ 5, 5, 7, 7, 5, /* 87 */
    5, 5, 2, 5, 5, /* 88 */ 5, 5, 7, 2, 2, /* 89 */ 7, 4, 2, 1, 7, /* 90 */ 0, 0, 6, 2, 2, /* 91 */
    1, 3, 7, 3, 1, /* 92 */ 2, 2, 6, 0, 0, /* 93 */ 2, 2, 2, 2, 2, /* 94 */ 0, 0, 0, 0, 7, /* 95 */
    1, 2, 0, 0, 0, /* 96 */ 0, 0, 0, 2, 2, /* 97 */
};

char number_text_buffer[24];
char text_line[TEXT_LINE_BYTES];

void draw_small_text(int16_t x, int16_t y, int16_t limit, const char* text, uint8_t colour)
{
    // The pen is a linear frame offset, row times FRAME_WIDTH plus column, so moving one character
    // to the right only adds to it.
    int32_t pen = static_cast<int32_t>(y) * FRAME_WIDTH + x;
    for (int16_t drawn = 0; *text && (limit == 0 || drawn < limit); ++text, ++drawn) {
        // The byte goes through int8_t, so bytes above 127 turn negative, fall outside the glyph
        // range and leave a gap.
        const int code = static_cast<int8_t>(*text);
        // Codes without a glyph leave a gap.
        if (code >= SMALL_FONT_FIRST && code < SMALL_FONT_FIRST + SMALL_FONT_GLYPHS) {
            // Each glyph is five consecutive row bytes. For example, 'A' (65) starts at (65 - 32)
            // * 5 = 165.
            const uint8_t* glyph = &small_font[static_cast<size_t>(code - SMALL_FONT_FIRST) * 5];
            for (int row = 0; row < 5; ++row)
                for (int k = 0; k < 3; ++k) {
                    // Bit k of a row byte is column k, so the glyph spans columns pen..pen+2.
                    const int32_t at = pen + row * FRAME_WIDTH + k;
                    // No clipping (callers keep their text on screen), but a stray
                    // position never writes outside the frame block.
                    if ((glyph[row] >> k & 1) && at >= 0 && at < static_cast<int32_t>(FRAME_BUFFER_BYTES))
                        frame[at] = static_cast<uint8_t>(colour - frame[at]);
                }
        }
        // Three glyph columns plus one blank column. Characters without a glyph advance the pen
        // just the same.
        pen += 4;
    }
}

const char* number_text(double value)
{
    // The library's gcvt with fifteen digits is %.15g.
    std::snprintf(number_text_buffer, sizeof number_text_buffer, "%.15g", value);
    // The result is the shared buffer, so a caller that needs two numbers at once must copy the
    // first before asking for the second.
    return number_text_buffer;
}

namespace {

// Right-justifies text_line[start..length-1] so that it ends at end - 1.
void right_justify(int start, int end, int length)
{
    // Example: start 0, end 6 and "12.5" (length 4) give shift 2. The text moves two places right,
    // two spaces fill the front, and the terminator goes at 6. memmove is needed because the two
    // ranges overlap.
    const int shift = end - length;
    std::memmove(text_line + start + shift, text_line + start, static_cast<size_t>(length - start));
    std::memset(text_line + start, ' ', static_cast<size_t>(shift));
    text_line[end] = 0;
}

} // namespace

void fit_number_field(int16_t start_in, int16_t end_in)
{
    // The terminator can go no farther than the line's last byte.
    const int end = end_in > TEXT_LINE_BYTES - 1 ? TEXT_LINE_BYTES - 1 : end_in;
    const int start = start_in < 0 ? 0 : start_in;
    if (end < 0)
        return;
    // A forced terminator in the last byte keeps strlen inside the line.
    text_line[TEXT_LINE_BYTES - 1] = 0;
    const int length = static_cast<int>(std::strlen(text_line));
    // When the text is shorter than the field's end it is right-justified, but only if it reaches
    // the field's start; otherwise it is left as it is.
    if (length < end) {
        if (length >= start)
            right_justify(start, end, length);
        return;
    }
    if (length == end)
        return;
    // point stays at length when the number has no '.' at or after start, so an integer counts as
    // all integer part.
    int point = length;
    for (int i = length - 1; i >= start; --i)
        if (text_line[i] == '.') {
            point = i;
            break;
        }
    // Example: field 0..4 (end 5) and "1234.56" put the point at 4 = end - 1. The point and
    // fraction are dropped, leaving "1234", which becomes " 1234".
    if (point == end - 1) {
        text_line[point] = 0;
        if (point >= start)
            right_justify(start, end, point);
        return;
    }
    // The integer part, the point and at least one fraction digit fit, so the fraction is cut at
    // the field's end. Example: end 5 turns "12.345" into "12.34".
    if (point < end - 1) {
        text_line[end] = 0;
        return;
    }
    // The integer part runs past the field. excess counts the digits from end - 2 up to the point,
    // which the E and its digit replace. Example: start 0, end 6 and "12345678" (point 8) give
    // excess 4, which yields "1234E4".
    const int excess = point - end + 2;
    // The pattern is used when the exponent needs two digits or the field is too narrow for even
    // the two marker characters.
    if (excess >= 10 || end - 2 < start) {
        // Written with its terminator, which a field wider than the text
        // then keeps.
        const char overflow[] = "     !!!!!!";
        // Copying stops before the line's last byte, which keeps the terminator set above.
        for (int i = 0; i < static_cast<int>(sizeof overflow) && start + i < TEXT_LINE_BYTES - 1; ++i)
            text_line[start + i] = overflow[i];
    } else {
        // excess is 2..9 here: one digit.
        text_line[end - 2] = 'E';
        text_line[end - 1] = static_cast<char>('0' + excess);
    }
    // The terminator at end cuts the overflow pattern or the shortened number at the field's edge.
    text_line[end] = 0;
}

// Returns 1 for infinities and NaN.
int16_t is_not_finite(long double value) { return std::isfinite(value) ? 0 : 1; }

int16_t abs16(int16_t value) { return value < 0 ? static_cast<int16_t>(-static_cast<int32_t>(value)) : value; }
