#pragma once
// Text helpers in the program's own sense: "numeric", "numeric value",
// the leading blank of a number turned into text, trimming.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keyloom {

// Removes surrounding blanks (spaces and tabs).
std::string Trim(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

// True when the text, after surrounding blanks, reads whole as a decimal
// number: an optional sign, digits with at most one point, an optional
// exponent ("12", "-5", "1.5", "1e3"). Empty text is not numeric.
bool IsNumeric(std::string_view text);

// The numeric value of a text: the longest leading part that reads as a
// number, after leading blanks; 0 when none ("12ab" is 12, "ab" is 0).
double NumericValue(std::string_view text);

// A whole number as text with the leading blank of a non-negative value
// (" 5", "-3"), and without it ("5").
std::string NumberWithBlank(long long value);
std::string NumberText(long long value);

// Parses a whole decimal number (optional sign, digits only) that fits in
// [lo, hi]; nullopt otherwise.
std::optional<long long> ParseWhole(std::string_view text, long long lo, long long hi);

}  // namespace keyloom
