/*
 * Assembles a MIDI file as one byte string and recovers settings from the start of an earlier one.
 * BuildMidFile goes through the tracks in ascending order, puts the conductor chunk before the
 * first that holds items and gets one chunk from TrackChunk for each such track. A single
 * PedalState passes through those calls, so a pedal pressed on one track can be released on a
 * later one. ExportSettingsFromBytes relies on the fixed event sizes at the start of
 * ConductorChunk, so the two must change together. A duration that can't be encoded ends the build
 * with an error instead of a partial file.
 */
#include "midifile/MidFile.h"

#include <algorithm>
#include <cstdio>

#include "midifile/MidiBytes.h"
#include "playback/Performance.h"
#include "shell/FileUtil.h"

namespace keyloom {

namespace {

// A data byte of a channel message: never a status byte.
char Data(int v) { return static_cast<char>(std::clamp(v, 0, 127)); }

void AppendBytes(std::string& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(static_cast<char>(b & 0xFF));
}

// A meta event with a text: 00 FF type len text.
void AppendTextEvent(std::string& out, int type, const std::string& text) {
    AppendBytes(out, {0x00, 0xFF, type});
    // A text longer than a length field can carry is cut there (it would
    // need 256 MB of typing).
    const std::string body = text.substr(0, static_cast<size_t>(kMaxVariableLength));
    // The dereference relies on the cut above: a body within the limit has an encoding.
    out += *EncodeVariableLength(static_cast<int64_t>(body.size()));
    out += body;
}

// The length counts the data only, not the eight bytes of the tag and the length field.
std::string Chunk(const std::string& data) {
    return "MTrk" + BigEndianBytes(static_cast<uint32_t>(data.size()), 4) + data;
}

// The item position on track k of the slot that became event p (the
// copy for export keeps every slot with a value, markers taking none).
int ItemOfEvent(const Piece& piece, int k, int p) {
    const int positions = PreparedPositions(piece);
    int event = 0;
    for (int j = 1; j <= positions; ++j) {
        const int pitch = piece.pitchCode.Get(k, j);
        if (pitch <= kPitchSoft && (pitch != 0 || piece.duration.Get(k, j) != 0 || piece.velocity.Get(k, j) != 0)) {
            if (++event == p) return j;
        }
    }
    return p;
}

// Positions count from 1. Position 0 is tested first because subtracting 1 from an unsigned 0
// would wrap.
int ByteAt(std::string_view bytes, size_t position1) {
    return position1 >= 1 && position1 <= bytes.size() ? static_cast<unsigned char>(bytes[position1 - 1]) : 0;
}

}  // namespace

std::string MidFilePath(const Piece& piece) { return JoinPath(piece.titleDirectory, piece.titleName + ".MID"); }

ExportSettings ExportSettingsFromBytes(std::string_view firstBytes, ExportSettings s) {
    const std::string_view b = firstBytes.substr(0, std::min(firstBytes.size(), kReadBackBytes));
    // The default 4500 is stored as 11 94, which reads back as 17 * 256 + 148.
    if (ByteAt(b, 13) != 0 || ByteAt(b, 14) != 0) s.exportDivision = ByteAt(b, 13) * 256 + ByteAt(b, 14);
    if (ByteAt(b, 30) != 0) s.exportVolume = ByteAt(b, 30);
    if (ByteAt(b, 34) != 0) s.exportReverb = ByteAt(b, 34);
    // No test for 0 here, since a stored 0 is patch 1. A file that ends before byte 37 therefore
    // gives patch 1 too.
    s.exportPatch = ByteAt(b, 37) + 1;
    s.exportCopyright.clear();
    if (b.size() >= 47 && ByteAt(b, 45) == 0x00 && ByteAt(b, 46) == 0xFF && ByteAt(b, 47) == 0x02) {
        if (auto len = DecodeVariableLength(b, 47)) {  // byte 48, 0-based 47
            const size_t start = 47 + len->length;
            if (start < b.size()) s.exportCopyright = std::string(b.substr(start, len->value));
        }
    }
    return s;
}

ExportSettings ReadBackExportSettings(const std::string& path) {
    ExportSettings defaults;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return defaults;
    char buf[kReadBackBytes];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || n == 0) return defaults;
    return ExportSettingsFromBytes(std::string_view(buf, n), defaults);
}

std::string TempoEventBytes(int32_t tempoAdjustment) {
    if (tempoAdjustment < 20000) return std::string("\x07\xA1\x20", 3);  // 500000 us per quarter note
    if (tempoAdjustment < 45000) return std::string("\x05\x09\x10", 3);  // 330000 us
    return std::string("\x03\xD0\x90", 3);                               // 250000 us
}

std::string ConductorChunk(const ExportSettings& s, const ExportTexts& texts, int32_t tempoAdjustment) {
    std::string d;
    AppendBytes(d, {0x00, 0xB0, 0x79, 0x00});
    // The brace list keeps the leading zero byte; a plain string literal would end there.
    d += std::string{'\x00', '\xB0', '\x07', Data(s.exportVolume)};
    d += std::string{'\x00', '\xB0', '\x5B', Data(s.exportReverb)};
    d += std::string{'\x00', '\xC0', Data(s.exportPatch - 1)};
    AppendBytes(d, {0x00, 0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41});
    if (!texts.copyright.empty()) AppendTextEvent(d, 0x02, texts.copyright);
    if (!texts.description.empty()) AppendTextEvent(d, 0x01, texts.description);
    AppendTextEvent(d, 0x01, kCreatedByText);
    AppendBytes(d, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    AppendBytes(d, {0x00, 0xFF, 0x51, 0x03});
    d += TempoEventBytes(tempoAdjustment);
    AppendBytes(d, {0x00, 0xFF, 0x2F, 0x00});
    return Chunk(d);
}

std::string UnwritableItemText(const UnwritableItem& u) {
    return "Item " + std::to_string(u.item) + " on Track " + std::to_string(u.track) +
           " is too long or negative to be written to a MIDI file";
}

// Each fragment ends with the delta time of whatever follows, so the chunk opens with a single 00
// and the end event needs no delta of its own. A lone note 3C with velocity 64 (hex) lasting 480
// ticks gives 00 90 3C 64 83 60, then 90 3C 00 00, then FF 2F 00.
std::expected<std::string, UnwritableItem> TrackChunk(const Piece& piece, int k, PedalState& pedals) {
    std::string d;
    d.push_back('\x00');
    bool pendingNoteOff = false;
    int previousPitch = 0;
    // playEnd is exclusive, and the column count caps it so that p stays inside the table.
    const int end = std::min<int>(piece.playEnd.Get(k), piece.performancePitch.columns());
    for (int p = 1; p < end; ++p) {
        const int pitch = piece.performancePitch.Get(k, p);
        const int velocity = piece.performanceVelocity.Get(k, p);
        // The previous note's duration is already written as a delta, so its end, a note-on with
        // velocity 0, goes out before anything else at this point.
        if (pendingNoteOff) {
            d += std::string{'\x90', Data(previousPitch), '\x00', '\x00'};
            pendingNoteOff = false;
        }
        if (pitch < kPitchSustain) {
            auto delta = EncodeVariableLength(piece.performanceDuration.Get(k, p));
            if (!delta) return std::unexpected(UnwritableItem{k, ItemOfEvent(piece, k, p)});
            d += std::string{'\x90', Data(pitch), Data(velocity)};
            d += *delta;
            pendingNoteOff = true;
            previousPitch = pitch;
        } else if (pitch == kPitchSustain || pitch == kPitchSoft) {
            const char controller = pitch == kPitchSustain ? '\x40' : '\x43';
            bool& down = pitch == kPitchSustain ? pedals.sustainDown : pedals.softDown;
            // A pedal already down is released before it is pressed again, both at the same tick.
            // Velocity 0 only releases, and writes nothing when the pedal is up.
            if (down) {
                d += std::string{'\xB0', controller, '\x00', '\x00'};
                down = false;
            }
            if (velocity != 0) {
                d += std::string{'\xB0', controller, Data(velocity), '\x00'};
                down = true;
            }
        }
    }
    if (pendingNoteOff) d += std::string{'\x90', Data(previousPitch), '\x00', '\x00'};
    // The pedal may have been left down by an earlier track, which is why the shared state is
    // tested and not this track's events.
    if (k == 16 && pedals.sustainDown) d += std::string{'\xB0', '\x40', '\x00', '\x00'};
    if (k == 15 && pedals.softDown) d += std::string{'\xB0', '\x43', '\x00', '\x00'};
    AppendBytes(d, {0xFF, 0x2F, 0x00});
    return Chunk(d);
}

std::expected<std::string, UnwritableItem> BuildMidFile(const Piece& piece, const ExportSettings& s,
                                                        const ExportTexts& texts) {
    const int tracks = PreparedTracks(piece);
    // The track count put here only holds the place of the two bytes at offset 10, after the
    // 8-byte chunk head and the format number.
    std::string file = "MThd" + BigEndianBytes(6, 4) + BigEndianBytes(1, 2) +
                       BigEndianBytes(static_cast<uint32_t>(piece.settings.numberOfTracks), 2) +
                       BigEndianBytes(static_cast<uint32_t>(s.exportDivision), 2);
    int chunks = 0;
    PedalState pedals;
    for (int k = 1; k <= tracks; ++k) {
        // If no track has items, no conductor chunk is written either and the count becomes 0.
        if (piece.itemCount.Get(k) == 0) continue;
        if (chunks == 0) {
            file += ConductorChunk(s, texts, piece.settings.tempoAdjustment);
            ++chunks;
        }
        auto chunk = TrackChunk(piece, k, pedals);
        if (!chunk) return std::unexpected(chunk.error());
        file += *chunk;
        ++chunks;
    }
    // The count of the chunks actually written, at offset 10.
    file.replace(10, 2, BigEndianBytes(static_cast<uint32_t>(chunks), 2));
    file.append(kEndPaddingBytes, '\x1A');
    return file;
}

}  // namespace keyloom
