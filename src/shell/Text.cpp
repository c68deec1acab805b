/*
 * Trims, compares and converts text, and decides what counts as a number. One scanner measures the
 * leading number of a text; the numeric test asks whether it covers the whole trimmed text, while
 * the value function converts just that part. Whole numbers within a range take a stricter path of
 * their own.
 */
#include "shell/Text.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace keyloom {

// Only spaces and tabs go; a CR or LF stays. For all-blank text the first loop moves b up to e, so
// the result is empty.
std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return std::string(text.substr(b, e - b));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Equal lengths are required first, which lets the loop index both texts with one counter.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Only a to z change; other bytes, such as accented Latin-1 letters, pass through whatever the
// locale.
std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace {
// Length of the leading number in s (from position 0), 0 when none.
size_t NumberLength(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // Digits on either side of the point count, so "5." and ".5" are numbers, while "." and "+"
    // are not.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++expDigits;
        // An exponent counts only if it has a digit: "1e+5" has length 4, but "1e" has length 1
        // and leaves the "e" unread.
        if (expDigits > 0) i = j;
    }
    return i;
}
}  // namespace

bool IsNumeric(std::string_view text) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    return NumberLength(t) == t.size();
}

double NumericValue(std::string_view text) {
    std::string t = Trim(text);
    size_t n = NumberLength(t);
    if (n == 0) return 0.0;
    // Cutting the text first keeps strtod from accepting forms the scanner rejects: "0x10" is cut
    // to "0" and gives 0, not 16.
    return std::strtod(t.substr(0, n).c_str(), nullptr);
}

std::string NumberWithBlank(long long value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string NumberText(long long value) { return std::to_string(value); }

std::optional<long long> ParseWhole(std::string_view text, long long lo, long long hi) {
    std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // Eighteen digits always fit in a long long, so strtoll below cannot overflow. Leading zeros
    // count towards the limit.
    if (i == t.size() || t.size() - i > 18) return std::nullopt;
    for (size_t j = i; j < t.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(t[j]))) return std::nullopt;
    long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace keyloom
