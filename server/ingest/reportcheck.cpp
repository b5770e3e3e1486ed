// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "reportcheck.h"

using namespace mirelo::server;

namespace {

/*! One pass over the body that checks the JSON grammar and copies every token without the
 *  white space around it. It allocates nothing but the copy and recurses no deeper than
 *  the depth bound, so a hostile body costs no more than its length.
 */
class ReportScanner
{
public:
    explicit ReportScanner(std::string_view text)
        : text(text)
    {
        // Each input byte is copied at most once, so the copy never outgrows this reservation.
        out.reserve(text.size());
    }

    // Good for one call per scanner, since success moves the copy out and the position is never
    // reset.
    CheckedReport scan()
    {
        skipSpace();
        // An empty body ends up here too, as peek() then gives '\0'. Checking the brace first
        // limits the top level to objects, though value() would take any JSON value.
        if (peek() != '{')
            return fail("the report is not a JSON object");
        if (!value(0))
            return {{}, error};
        skipSpace();
        if (at != text.size())
            return fail("the report has text after its end");
        return {std::move(out), {}};
    }

private:
    CheckedReport fail(std::string message)
    {
        error = std::move(message);
        return {{}, error};
    }
    // Returns false so that a caller can refuse and return in one statement. The position counts
    // from 0 in the body as sent, white space included, not in the copy.
    bool refuse(const char *message)
    {
        if (error.empty())
            error = std::string("the report is not valid JSON: ") + message + " at byte " + std::to_string(at);
        return false;
    }

    // The end of the text and a real NUL byte look the same here. Outside strings neither fits the
    // grammar, so both are refused; string() has to tell them apart itself.
    char peek() const { return at < text.size() ? text[at] : '\0'; }
    void skipSpace()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    // Needs a character left to read: callers first match one with peek(), which no end of text
    // can satisfy.
    void take() { out += text[at++]; }

    bool value(int depth)
    {
        skipSpace();
        switch (peek()) {
        case '{':
            return container(depth, '}');
        case '[':
            return container(depth, ']');
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    bool container(int depth, char close)
    {
        // depth is the number of containers around this one. With a bound of 32, the 32nd level
        // arrives with depth 31 and passes, and the 33rd arrives with 32 and is refused before the
        // recursion goes further.
        if (depth + 1 > maximumReportDepth) {
            error = "the report nests deeper than " + std::to_string(maximumReportDepth) + " levels";
            return false;
        }
        const bool object = close == '}';
        take();
        skipSpace();
        // Only an empty container may close here. After a comma the loop demands another member or
        // value, so "[1,]" is refused at its "]".
        if (peek() == close) {
            take();
            return true;
        }
        while (true) {
            if (object) {
                skipSpace();
                if (peek() != '"')
                    return refuse("a member name was expected");
                if (!string())
                    return false;
                skipSpace();
                if (peek() != ':')
                    return refuse("\":\" was expected");
                take();
            }
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (peek() == ',') {
                take();
                continue;
            }
            if (peek() == close) {
                take();
                return true;
            }
            return refuse(object ? "\",\" or \"}\" was expected" : "\",\" or \"]\" was expected");
        }
    }

    bool literal(std::string_view word)
    {
        // substr() stops at the end of the text, so a word cut short simply compares unequal. What
        // follows the word is left to the caller: in "[truex]" the container finds "x" where it
        // wants a comma or a bracket.
        if (text.substr(at, word.size()) != word)
            return refuse("an unknown word");
        out += word;
        at += word.size();
        return true;
    }

    bool digits()
    {
        const size_t start = at;
        while (peek() >= '0' && peek() <= '9')
            take();
        return at > start;
    }

    bool number()
    {
        if (peek() == '-')
            take();
        // A leading zero ends the integer part. For "01" this takes the "0" and succeeds, and the
        // container then refuses the "1" as neither a comma nor its closing character. Digits are
        // copied, never converted, so no number can overflow or lose precision.
        if (peek() == '0') {
            take();
        } else if (!digits()) {
            return refuse("a value was expected");
        }
        if (peek() == '.') {
            take();
            if (!digits())
                return refuse("digits were expected after \".\"");
        }
        if (peek() == 'e' || peek() == 'E') {
            take();
            if (peek() == '+' || peek() == '-')
                take();
            if (!digits())
                return refuse("digits were expected in the exponent");
        }
        return true;
    }

    static bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }
    static bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // Strings must be valid UTF-8 (no overlong forms, no surrogates), as the databases require.
    bool utf8Sequence()
    {
        // Reads past the end give 0, which is no continuation byte, so a sequence cut off by the
        // end of the body is refused in the loop below.
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(at + i < text.size() ? text[at + i] : 0); };
        const unsigned char lead = byte(0);
        size_t length;
        // The range allowed for the second byte; later bytes always have 0x80 to 0xbf. Narrowing
        // it is enough to rule out bad code points: after 0xe0, a second byte below 0xa0 would
        // encode something that fits in two bytes, and after 0xed, one above 0x9f would be a
        // surrogate. 0xf0 and 0xf4 likewise exclude overlong forms and values above U+10FFFF.
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0;
            if (lead == 0xed)
                high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0)
                low = 0x90;
            if (lead == 0xf4)
                high = 0x8f;
        } else {
            return refuse("invalid UTF-8");
        }
        for (size_t i = 1; i < length; ++i) {
            const unsigned char c = byte(i);
            if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xbf))
                return refuse("invalid UTF-8");
        }
        out.append(text.substr(at, length));
        at += length;
        return true;
    }

    bool string()
    {
        take();
        while (true) {
            // The plain characters that make up most of a string are copied in one run.
            const size_t run = at;
            while (at < text.size() && isPlain(static_cast<unsigned char>(text[at])))
                ++at;
            out.append(text.substr(run, at - run));
            const char c = peek();
            // Must come before the control character check, which would otherwise take the '\0'
            // that peek() gives at the end for a byte of the string.
            if (at >= text.size())
                return refuse("a string is not closed");
            if (c == '"') {
                take();
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return refuse("a control character in a string");
            if (c == '\\') {
                // Escapes are checked but not decoded: the copy keeps the backslash and what
                // follows as sent, so an escaped line break cannot split the one-line result.
                take();
                const char escaped = peek();
                if (escaped == 'u') {
                    take();
                    for (int i = 0; i < 4; ++i) {
                        if (!isHex(peek()))
                            return refuse("a \\u escape needs four hexadecimal digits");
                        take();
                    }
                } else if (escaped == '"' || escaped == '\\' || escaped == '/' || escaped == 'b' || escaped == 'f'
                           || escaped == 'n' || escaped == 'r' || escaped == 't') {
                    take();
                } else {
                    return refuse("an unknown escape");
                }
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                if (!utf8Sequence())
                    return false;
            } else {
                take();
            }
        }
    }

    // A view of the caller's body, which has to outlive the scan.
    std::string_view text;
    // The next byte to read, never beyond text.size(); everything before it has been checked, and
    // copied unless it was white space between tokens.
    size_t at = 0;
    std::string out;
    std::string error;
};

} // namespace

CheckedReport mirelo::server::checkReport(std::string_view body)
{
    return ReportScanner(body).scan();
}
