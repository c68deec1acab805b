/*
 * Converts numbers to and from the big-endian and 7-bit encodings, working on raw bytes only.
 */
#include "midifile/MidiBytes.h"

namespace keyloom {

std::string BigEndianBytes(uint32_t value, int n) {
    std::string out;
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

std::optional<std::string> EncodeVariableLength(int64_t value) {
    if (value < 0 || value > kMaxVariableLength) return std::nullopt;
    // The groups of 7 bits, least significant first, then written the other way.
    unsigned char groups[4];
    int n = 0;
    auto v = static_cast<uint32_t>(value);
    // Runs at least once, so 0 gives one byte. The limit of 28 bits keeps n within the four
    // groups. 480 gives the groups 60 and 03 (hex), written as 83 60.
    do {
        groups[n++] = static_cast<unsigned char>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    std::string out;
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<char>(groups[i] | (i > 0 ? 0x80 : 0x00)));
    return out;
}

std::optional<DecodedLength> DecodeVariableLength(std::string_view bytes, size_t position) {
    DecodedLength d;
    for (size_t i = 0; i < 4; ++i) {
        if (position + i >= bytes.size()) return std::nullopt;
        const auto b = static_cast<unsigned char>(bytes[position + i]);
        // Each byte shifts the earlier ones up by 7 bits: 83 60 gives 3 * 128 + 96 = 480.
        d.value = (d.value << 7) | (b & 0x7Fu);
        if ((b & 0x80) == 0) {
            d.length = i + 1;
            return d;
        }
    }
    return std::nullopt;
}

}  // namespace keyloom
