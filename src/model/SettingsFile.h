#pragma once
// The settings file of a title (NAME.PLY inside NAME.PLY): text lines ending
// in CR LF, Latin-1 bytes.
//
// Line 1 holds the ten PieceSettings fields in their order, separated by
// commas without blanks; text fields in double quotes (tempo, savedDirectory,
// description, reservedFlag), numbers in plain decimal:
//   "60",2196,"/home/ann/Keyloom","","N",2090,9000,16,2000,2
// Every further line holds up to 13 item groups of 20 digits, one after the
// other; a line never mixes tracks. A group is one timing-table position:
// track (2), pitchCode (3), duration (8), velocity (3), barNumber (4), each
// in decimal padded on the left with "0" (a negative duration reads as
// "0000-123").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Piece.h"

namespace keyloom {

inline constexpr int kGroupsPerLine = 13;
inline constexpr int kGroupWidth = 20;

// One item group as read: the numeric values of its character ranges.
struct SettingsGroup {
    int track = 0;
    int pitchCode = 0;
    double duration = 0;  // ticks; StoreTiming makes it whole
    int velocity = 0;
    int barNumber = 0;
};

// Line 1 with its CR LF. A double quote inside a text field is written as an
// apostrophe, so that the line always reads back field by field.
std::string FormatSettingsLine1(const PieceSettings& settings);

// The 20 digits of one group. A value too wide for its field is limited to
// the nearest value that fits (Save never produces one from valid items).
std::string FormatItemGroup(int track, int pitchCode, int32_t duration, int velocity, int barNumber);

// The whole settings file of the piece: line 1 from piece.settings as it is
// (the caller sets savedDirectory), then the groups of tracks 1 to
// numberOfTracks, positions 1 to itemCount, 13 to a line. Only the positions
// the tables hold are written.
std::string BuildSettingsFile(const Piece& piece);

// What a settings file holds.
struct SettingsFileContent {
    bool hasLine1 = false;            // false for an empty file
    std::vector<std::string> fields;  // the fields of line 1, quotes removed
    // Line 1 as settings: text fields as read; numeric fields with their
    // numeric value (0 when missing or not a number; the caller gives fields
    // that read as 0 their stored defaults), limited to their type.
    PieceSettings settings;
    std::vector<SettingsGroup> groups;  // in file order
};

// Reads a settings file. Line 1 is split at the commas outside double
// quotes; a line break inside quotes belongs to the field, so line 1 may span
// several physical lines. Item lines are taken 20 characters at a time from
// their start (a shorter rest is ignored); lines may end in CR LF or LF.
SettingsFileContent ParseSettingsFile(std::string_view bytes);

// The ten fields of line 1 as settings (see SettingsFileContent::settings).
PieceSettings SettingsFromFields(const std::vector<std::string>& fields);

}  // namespace keyloom
