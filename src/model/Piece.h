#pragma once
// The open title in memory: its settings, the timing table computed from its
// item records, the per-track counters, the work tables of playing and
// export, and the flags of the open title. Owned by the program and passed
// to operations by reference.
#include <cstdint>
#include <string>

#include "model/Table.h"

namespace keyloom {

class UiPort;

// Widths of the six fields of an item record, in characters.
inline constexpr int kNoteNameWidth = 5;
inline constexpr int kOctaveWidth = 1;
inline constexpr int kNoteValueWidth = 10;
inline constexpr int kAdjustmentWidth = 4;
inline constexpr int kDynamicsWidth = 3;
inline constexpr int kBarWidth = 4;
inline constexpr int kItemRecordSize = 27;

// One typed item as six texts (Latin-1 bytes), without padding in memory.
struct ItemRecord {
    std::string noteName;
    std::string octave;
    std::string noteValue;
    std::string adjustment;
    std::string dynamics;
    std::string bar;
    bool operator==(const ItemRecord&) const = default;
};

// Pitch codes of the item kinds that are not notes.
inline constexpr int kPitchRest = 0;
inline constexpr int kPitchSustain = 128;
inline constexpr int kPitchSoft = 129;
inline constexpr int kPitchTempo = 130;
inline constexpr int kPitchLocation = 131;

inline constexpr int kMaxTracks = 16;
// itemPointer is 16-bit and runs to itemsPerTrack + 1.
inline constexpr int kMaxItemsPerTrack = 32766;
inline constexpr int kLocationsPerTrack = 50;

// Line 1 of the settings file, in its order.
struct PieceSettings {
    std::string tempo = "60";     // quarter notes per minute, 1 to 999
    int16_t activeSense = 2196;   // ticks between Active Sensing messages
    std::string savedDirectory;   // the data directory when last saved
    std::string description;
    std::string reservedFlag = "N";
    int16_t delay = 2090;         // microseconds of pause after every event
    int32_t tempoAdjustment = 9000;  // ticks per second of music at tempo 60
    int16_t numberOfTracks = 16;
    int16_t itemsPerTrack = 2000;
    int16_t adjustmentFactor = 2;  // multiplier of numeric adjustments, 1 to 30
    bool operator==(const PieceSettings&) const = default;
};

// The six stored defaults of new titles (profile section "KLX").
struct SettingDefaults {
    int16_t itemsPerTrack = 2000;
    int16_t numberOfTracks = 16;
    int16_t adjustmentFactor = 2;
    int16_t delay = 2090;
    int16_t activeSense = 2196;
    int32_t tempoAdjustment = 9000;
};

// The item computed for StoreTiming: its length as a real number of ticks.
struct ComputedItem {
    double ticks = 0;
    int pitchCode = 0;
    int velocity = 0;
    int barNumber = 0;
};

struct Piece {
    PieceSettings settings;
    SettingDefaults defaults;

    // The title: its name, the directory NAME.PLY and the settings file in it.
    std::string titleName;
    std::string titleDirectory;
    std::string settingsPath;

    // Timing table, [track 0..numberOfTracks][position 0..itemsPerTrack].
    Table2<int16_t> pitchCode;
    Table2<int32_t> duration;
    Table2<int16_t> velocity;
    Table2<int16_t> barNumber;
    // Per track 0..numberOfTracks.
    Table1<int16_t> itemCount;
    Table1<int16_t> itemPointer;

    // Range tables of the edit dialogs: [track][repeat 0..4].
    Table2<int16_t> rangeStart;
    Table2<int16_t> rangeEnd;

    // Work tables of playing and export.
    Table1<int32_t> trackTotal;
    Table2<int16_t> locationTable;  // [track][location 0..50]: the position of each marker
    Table1<int16_t> playEnd;
    Table1<int16_t> fullEnd;
    Table2<int16_t> performancePitch;
    Table2<int32_t> performanceDuration;
    Table2<int16_t> performanceVelocity;
    Table1<int16_t> playPosition;
    Table1<int32_t> countdown;

    // Flags of the open title.
    bool titleOpen = false;
    bool unsavedChanges = false;
    bool capacityReached = false;
    bool recalcMayBeNeeded = false;
    bool tablesAllocated = false;
    std::string preparedFlag;     // "yes" once the performance copy is in balance
    std::string trackSelection;   // one "1"/"0" per track, left by the track selection dialog
    std::string suppressionMask;  // one "1" (sounds) / "0" (suppressed) per track

    int currentTrack = 1;
    // The name of the running menu command ("mnuFilRecalc", "btnAccept", ...),
    // which dialogs and operations read to choose their captions and steps.
    std::string currentOperation;

    // The number of tracks the tables were sized for (0 before the first allocation).
    int AllocatedTracks() const { return itemCount.size() > 0 ? itemCount.size() - 1 : 0; }
    int AllocatedPositions() const { return pitchCode.columns() > 0 ? pitchCode.columns() - 1 : 0; }
};

// Sizes and clears every per-title table for the current numberOfTracks and
// itemsPerTrack; itemCount 0 and itemPointer 1 on every track; empties
// preparedFlag and shows 0 for every track. A size that the tables cannot
// hold (tracks outside 1 to 16, items per track outside 1 to 32766) or memory
// that runs out shows the Out of Memory message and leaves the title without
// tables. Returns whether the tables exist.
bool AllocateTimingTable(Piece& piece, UiPort& ui);

// Stores `item` at itemPointer of the current track, rounding its ticks to
// whole ticks (halves upwards), and advances the pointer. When the pointer
// passes itemsPerTrack it shows the capacity message and raises
// capacityReached; a length that does not fit 32 bits is reported as an error
// and also raises it.
void StoreTiming(Piece& piece, UiPort& ui, const ComputedItem& item);

// The capacity message for a track.
std::string CapacityMessage(int track);
inline constexpr const char* kCapacityTitle = "Space Limitation";
inline constexpr const char* kOutOfMemoryText = "Reduce the number of items and/or tracks under Miscellaneous";
inline constexpr const char* kOutOfMemoryTitle = "Out of Memory Error";

// Grows the four timing-table columns to the current itemsPerTrack, keeping
// their contents (Set Parameters with an unchanged number of tracks).
void GrowTimingColumns(Piece& piece);

// A text of n characters, all "1".
std::string AllTracks(int n);

}  // namespace keyloom
