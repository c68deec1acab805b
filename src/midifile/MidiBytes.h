#pragma once
// The byte encodings of a Standard MIDI File: big-endian numbers and the
// variable-length quantities of delta times and meta-event lengths. Byte
// strings are std::string holding raw bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keyloom {

// The largest value a variable-length quantity of four bytes can carry.
inline constexpr int64_t kMaxVariableLength = 0x0FFFFFFF;  // 268435455

// `value` as n bytes (n = 2 or 4), most significant first; the value is taken
// modulo 256^n.
std::string BigEndianBytes(uint32_t value, int n);

// The variable-length quantity of a value from 0 to 268435455: one to four
// bytes of 7 bits, the high bit set on every byte but the last. nullopt for a
// negative value or one of 268435456 and more, which it cannot carry.
std::optional<std::string> EncodeVariableLength(int64_t value);

struct DecodedLength {
    uint32_t value = 0;
    size_t length = 0;  // bytes taken
};

// Reads a variable-length quantity starting at `position` (0-based) of
// `bytes`. nullopt when the bytes end before its last byte or when it runs
// to more than four bytes.
std::optional<DecodedLength> DecodeVariableLength(std::string_view bytes, size_t position);

}  // namespace keyloom
