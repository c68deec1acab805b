#include "model/SettingsFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/Text.h"

namespace keyloom {

namespace {

// ParseSettingsFile toggles at every double quote and knows no escape, hence the replacement. It
// is done on a copy, so the piece keeps its own text.
std::string Quoted(std::string text) {
    std::replace(text.begin(), text.end(), '"', '\'');
    return "\"" + text + "\"";
}

// Decimal text of `value` padded on the left with "0" to `width`, the value
// first limited to what `width` characters can hold.
std::string Padded(long long value, int width) {
    // The sign takes one character, so width 3 holds -99 to 999. Without the limit, the unsigned
    // subtraction below would wrap for a longer text.
    long long most = 1;
    for (int i = 0; i < width; ++i) most *= 10;
    const long long least = -(most / 10 - 1);
    value = std::clamp(value, least, most - 1);
    std::string text = std::to_string(value);
    return std::string(static_cast<size_t>(width) - text.size(), '0') + text;
}

template <typename T>
T NumberOf(const std::string& text) {
    // Halves go to even in the default rounding mode (2.5 gives 2). The limits are compared before
    // the cast because casting a double outside T's range is undefined; 40000 read as int16_t
    // gives 32767.
    const double v = std::nearbyint(NumericValue(text));
    if (!std::isfinite(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

int IntOf(std::string_view text) { return NumberOf<int>(std::string(text)); }

}  // namespace

std::string FormatSettingsLine1(const PieceSettings& s) {
    std::string line = Quoted(s.tempo);
    line += "," + std::to_string(s.activeSense);
    line += "," + Quoted(s.savedDirectory);
    line += "," + Quoted(s.description);
    line += "," + Quoted(s.reservedFlag);
    line += "," + std::to_string(s.delay);
    line += "," + std::to_string(s.tempoAdjustment);
    line += "," + std::to_string(s.numberOfTracks);
    line += "," + std::to_string(s.itemsPerTrack);
    line += "," + std::to_string(s.adjustmentFactor);
    return line + "\r\n";
}

// Track 1, pitch 60, duration 480, velocity 64 and bar 3 give "01060000004800640003".
std::string FormatItemGroup(int track, int pitchCode, int32_t duration, int velocity, int barNumber) {
    return Padded(track, 2) + Padded(pitchCode, 3) + Padded(duration, 8) + Padded(velocity, 3) +
           Padded(barNumber, 4);
}

std::string BuildSettingsFile(const Piece& piece) {
    std::string out = FormatSettingsLine1(piece.settings);
    if (!piece.tablesAllocated) return out;
    const int tracks = std::min<int>(piece.settings.numberOfTracks, piece.AllocatedTracks());
    for (int t = 1; t <= tracks; ++t) {
        // The settings may ask for more positions than the tables were sized for; Get would return
        // 0 there and the file would gain empty groups.
        const int count = std::min({static_cast<int>(piece.itemCount.Get(t)),
                                    static_cast<int>(piece.settings.itemsPerTrack), piece.AllocatedPositions()});
        int pending = 0;
        for (int p = 1; p <= count; ++p) {
            out += FormatItemGroup(t, piece.pitchCode.Get(t, p), piece.duration.Get(t, p), piece.velocity.Get(t, p),
                                   piece.barNumber.Get(t, p));
            // A track of 30 items gives lines of 13, 13 and 4 groups. The short line is closed
            // after the loop, so the next track starts a new one; with 26 items nothing is pending
            // and no blank line appears.
            if (++pending == kGroupsPerLine) {
                out += "\r\n";
                pending = 0;
            }
        }
        if (pending > 0) out += "\r\n";
    }
    return out;
}

PieceSettings SettingsFromFields(const std::vector<std::string>& f) {
    auto field = [&](size_t i) -> std::string { return i < f.size() ? f[i] : std::string(); };
    PieceSettings s;
    s.tempo = field(0);
    s.activeSense = NumberOf<int16_t>(field(1));
    s.savedDirectory = field(2);
    s.description = field(3);
    s.reservedFlag = field(4);
    s.delay = NumberOf<int16_t>(field(5));
    s.tempoAdjustment = NumberOf<int32_t>(field(6));
    s.numberOfTracks = NumberOf<int16_t>(field(7));
    s.itemsPerTrack = NumberOf<int16_t>(field(8));
    s.adjustmentFactor = NumberOf<int16_t>(field(9));
    return s;
}

SettingsFileContent ParseSettingsFile(std::string_view bytes) {
    SettingsFileContent content;
    size_t i = 0;
    if (!bytes.empty()) {
        content.hasLine1 = true;
        std::string field;
        bool quoted = false;
        for (; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (quoted) {
                field += c;
            } else if (c == ',') {
                content.fields.push_back(field);
                field.clear();
            } else if (c == '\n') {
                ++i;
                break;
            } else if (c == '\r') {
                if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
                ++i;
                break;
            } else {
                field += c;
            }
        }
        // The last field has no comma after it, so it is added here, also when the file ends
        // without a line break.
        content.fields.push_back(field);
        content.settings = SettingsFromFields(content.fields);
    }
    while (i < bytes.size()) {
        size_t end = bytes.find('\n', i);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(i, end - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        i = end + 1;
        for (size_t g = 0; g + kGroupWidth <= line.size(); g += kGroupWidth) {
            std::string_view group = line.substr(g, kGroupWidth);
            SettingsGroup s;
            s.track = IntOf(group.substr(0, 2));
            s.pitchCode = IntOf(group.substr(2, 3));
            s.duration = NumericValue(group.substr(5, 8));
            s.velocity = IntOf(group.substr(13, 3));
            s.barNumber = IntOf(group.substr(16, 4));
            content.groups.push_back(s);
        }
    }
    return content;
}

}  // namespace keyloom
