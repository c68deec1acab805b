#pragma once
// The Standard MIDI File (format 1) that the export writes from the
// performance copy, and the read-back of the settings a previous export left
// in its file. Texts are Latin-1 bytes; byte strings are std::string.
//
// File layout: the 14-byte header "MThd" 00 00 00 06 00 01, the number of
// chunks, the division; the conductor chunk (controllers, program, the
// sequencer-specific event, the copyright and description texts, the fixed
// text, time signature, tempo); one chunk per track that holds items; ten
// bytes 1A.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "model/Piece.h"

namespace keyloom {

// The settings of one export: defaults, then what the previous file holds,
// then the options dialog.
struct ExportSettings {
    int exportDivision = 4500;  // ticks per quarter note, written in the header ("Adjust Tempo")
    int exportPatch = 1;        // 1 to 128; written as program number exportPatch - 1
    int exportVolume = 127;     // 0 to 127, controller 7
    int exportReverb = 32;      // 0 to 127, controller 91
    std::string exportCopyright;  // the copyright text found in the previous file
    bool operator==(const ExportSettings&) const = default;
};

// The two texts of the conductor chunk that the dialog gives; an empty text
// writes no event.
struct ExportTexts {
    std::string copyright;    // FF 02
    std::string description;  // FF 01, before the fixed text
};

inline constexpr const char* kCreatedByText = "This file was created using the program 'Keyloom' by Tarvolen";
inline constexpr size_t kReadBackBytes = 200;
inline constexpr int kEndPaddingBytes = 10;  // bytes 1A after the last chunk

// The .MID file of the title: NAME.MID in the title directory.
std::string MidFilePath(const Piece& piece);

// `settings` overridden by the first bytes of a previous file (positions
// counted from 1): the division from bytes 13-14 when not both 0, the volume
// from byte 30 and the reverb from byte 34 when not 0, the patch from byte 37
// plus one, and the copyright from the FF 02 event at byte 45 (its length at
// byte 48), as far as it lies within the bytes given; the copyright is
// emptied when there is none. A byte past the end reads as 0.
ExportSettings ExportSettingsFromBytes(std::string_view firstBytes, ExportSettings settings = {});

// The defaults overridden by the first 200 bytes of the file at `path`; a
// missing or unreadable file gives the defaults.
ExportSettings ReadBackExportSettings(const std::string& path);

// The three bytes of the set-tempo event chosen by the title's Tempo
// Adjustment: below 20000 07 A1 20, to 44999 05 09 10, above 03 D0 90.
std::string TempoEventBytes(int32_t tempoAdjustment);

// The whole conductor chunk ("MTrk", length, data).
std::string ConductorChunk(const ExportSettings& settings, const ExportTexts& texts, int32_t tempoAdjustment);

// The pedal state shared by all track chunks of one file.
struct PedalState {
    bool sustainDown = false;
    bool softDown = false;
};

// A note or rest whose duration a delta time cannot carry (negative, or
// 268435456 ticks and more). `item` is the item's position on its track as
// the user numbers it (markers before it counted).
struct UnwritableItem {
    int track = 0;
    int item = 0;
};

// "Item 12 on Track 3 is too long or negative to be written to a MIDI file"
std::string UnwritableItemText(const UnwritableItem& u);

// The chunk of track k from the performance copy, events 1 up to (not
// including) playEnd of k.
std::expected<std::string, UnwritableItem> TrackChunk(const Piece& piece, int k, PedalState& pedals);

// The whole file: header, the conductor chunk before the first track that
// has items, a chunk for every such track, the chunk count, the ten 1A bytes.
std::expected<std::string, UnwritableItem> BuildMidFile(const Piece& piece, const ExportSettings& settings,
                                                        const ExportTexts& texts);

}  // namespace keyloom
