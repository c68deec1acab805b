// The Standard MIDI File writer and the read-back of a previous file.
#include "midifile/MidFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "midifile/HexText.h"
#include "midifile/MidiBytes.h"
#include "playback/Performance.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace keyloom {
namespace {

using test::Hex;
using test::ScriptedUi;

class MidFileTest : public ::testing::Test {
protected:
    // Sixteen tracks are needed because the pedal test uses tracks 15 and 16. The tables must be
    // allocated before Add writes to them.
    void SetUp() override {
        piece.settings.numberOfTracks = 16;
        piece.settings.itemsPerTrack = 40;
        ASSERT_TRUE(AllocateTimingTable(piece, ui));
    }

    // Items count from 1, so the counter moves first and the new item takes that position. The
    // tables are written directly, without StoreTiming, which lets a test store a duration such as
    // -5.
    void Add(int t, int pitch, int dur, int vel = 0) {
        const int p = ++piece.itemCount[t];
        piece.pitchCode(t, p) = static_cast<int16_t>(pitch);
        piece.duration(t, p) = dur;
        piece.velocity(t, p) = static_cast<int16_t>(vel);
    }

    // Builds the copy as the export does (every track, no balance check).
    std::string File(const ExportSettings& s = {}, const ExportTexts& texts = {}) {
        // The performance copy is rebuilt on each call, so it holds the items added up to now.
        // When the writer refuses, the failure is recorded and an empty string returned, in which
        // Chunks finds nothing.
        EXPECT_TRUE(BuildPerformanceCopy(piece, ui, PerformancePurpose::Export));
        auto file = BuildMidFile(piece, s, texts);
        EXPECT_TRUE(file) << (file ? "" : UnwritableItemText(file.error()));
        return file ? *file : std::string();
    }

    // The chunks after the header, each whole ("MTrk", length, data).
    static std::vector<std::string> Chunks(const std::string& file) {
        std::vector<std::string> out;
        // The header chunk takes 14 bytes: "MThd", a four-byte length and six bytes of data.
        size_t pos = 14;
        // The walk ends at the first bytes that are not a track chunk, which are the 1A bytes
        // closing the file.
        while (pos + 8 <= file.size() && file.compare(pos, 4, "MTrk") == 0) {
            const auto* b = reinterpret_cast<const unsigned char*>(file.data() + pos + 4);
            // The length is big-endian. Reading through unsigned char keeps bytes of 80 hex and
            // above from turning negative before the shift.
            const size_t len = (size_t{b[0]} << 24) | (size_t{b[1]} << 16) | (size_t{b[2]} << 8) | b[3];
            out.push_back(file.substr(pos, 8 + len));
            pos += 8 + len;
        }
        return out;
    }

    static std::string Data(const std::string& chunk) { return chunk.substr(8); }

    Piece piece;
    ScriptedUi ui;
};

TEST_F(MidFileTest, OneQuarterNoteC4) {
    Add(1, 60, 9000, 64);
    const auto chunks = Chunks(File());
    // The first chunk is the conductor's and the second is track 1. The fifteen tracks without
    // items give no chunk.
    ASSERT_EQ(chunks.size(), 2u);
    // The length 0D is 13: four bytes of note-on, five for the note-off with its delta, four for
    // the end event. C6 28 is 70 * 128 + 40 = 9000 ticks, and the note-off is a note-on with
    // velocity 0.
    EXPECT_EQ(Hex(chunks[1]), "4D 54 72 6B 00 00 00 0D 00 90 3C 40 C6 28 90 3C 00 00 FF 2F 00");
}

TEST_F(MidFileTest, RestAndTheNoteAfterIt) {
    Add(1, 0, 4500, 0);
    Add(1, 62, 9000, 70);
    Add(1, 62, 9000, 71);  // the same pitch again: its note-off, then at once the new note
    const auto chunks = Chunks(File());
    ASSERT_EQ(chunks.size(), 2u);
    // A rest is written as pitch 0 with velocity 0, so its time passes through the delta of its
    // own note-off: A3 14 is 35 * 128 + 20 = 4500.
    EXPECT_EQ(Hex(Data(chunks[1])),
              "00 90 00 00 A3 14 90 00 00 00 90 3E 46 C6 28 90 3E 00 00 90 3E 47 C6 28 90 3E 00 00 FF 2F 00");
}

TEST_F(MidFileTest, PedalsTakeNoTimeAndAreReleasedAtTheEndOfTheirTracks) {
    Add(15, kPitchSoft, 0, 127);
    Add(15, 0, 9000, 0);
    Add(16, kPitchSustain, 0, 127);
    Add(16, 0, 4500, 0);
    Add(16, kPitchSustain, 0, 127);  // down while down: released first
    Add(16, 0, 4500, 0);
    const auto chunks = Chunks(File());
    ASSERT_EQ(chunks.size(), 3u);
    // Controller 43 hex is the soft pedal. It goes down at delta 0, the rest carries the 9000
    // ticks, and the release comes just before the end event.
    EXPECT_EQ(Hex(Data(chunks[1])), "00 B0 43 7F 00 90 00 00 C6 28 90 00 00 00 B0 43 00 00 FF 2F 00");
    // For the sustain pedal, controller 40 hex, the second press is preceded by a release at the
    // same moment, and one more release closes the track.
    EXPECT_EQ(Hex(Data(chunks[2])),
              "00 B0 40 7F 00 90 00 00 A3 14 90 00 00 00 B0 40 00 00 B0 40 7F 00 90 00 00 A3 14 90 00 00 00 "
              "B0 40 00 00 FF 2F 00");
}

TEST_F(MidFileTest, TrackOfMarkersOnly) {
    Add(1, 60, 9000, 64);
    Add(2, kPitchTempo, 0, 120);
    Add(2, kPitchLocation, 0, 1);
    const auto chunks = Chunks(File());
    ASSERT_EQ(chunks.size(), 3u);
    // Markers give no events, yet the track has items, so it still gets a chunk holding just the
    // four-byte end event.
    EXPECT_EQ(Hex(chunks[2]), "4D 54 72 6B 00 00 00 04 00 FF 2F 00");
}

TEST_F(MidFileTest, HeaderConductorAndEnd) {
    Add(1, 60, 9000, 64);
    const std::string file = File();
    // Format 1, two chunks, and 11 94 hex = 4500 as the division.
    EXPECT_EQ(Hex(file.substr(0, 14)), "4D 54 68 64 00 00 00 06 00 01 00 02 11 94");
    const auto chunks = Chunks(file);
    ASSERT_EQ(chunks.size(), 2u);
    const std::string fixedText = kCreatedByText;
    // The lengths 25 and 19 must be given because the literals contain zero bytes, at which a
    // plain C string would end. Change them together with the bytes. The text's own length stands
    // between the two parts as a variable-length quantity.
    EXPECT_EQ(Data(chunks[0]), std::string("\x00\xB0\x79\x00"
                                           "\x00\xB0\x07\x7F"
                                           "\x00\xB0\x5B\x20"
                                           "\x00\xC0\x00"
                                           "\x00\xFF\x7F\x03\x00\x00\x41"
                                           "\x00\xFF\x01",
                                           25) +
                                   *EncodeVariableLength(static_cast<int64_t>(fixedText.size())) + fixedText +
                                   std::string("\x00\xFF\x58\x04\x04\x02\x18\x08"
                                               "\x00\xFF\x51\x03\x07\xA1\x20"
                                               "\x00\xFF\x2F\x00",
                                               19));
    EXPECT_EQ(file.substr(file.size() - 10), std::string(10, '\x1A'));
    EXPECT_EQ(14 + chunks[0].size() + chunks[1].size() + 10, file.size());
}

TEST_F(MidFileTest, TempoEventByTempoAdjustment) {
    const struct {
        int32_t tempoAdjustment;
        const char* bytes;
    } cases[] = {{9000, "07 A1 20"},  {19999, "07 A1 20"}, {20000, "05 09 10"},
                 {44999, "05 09 10"}, {45000, "03 D0 90"}, {100000, "03 D0 90"}};
    for (const auto& c : cases) EXPECT_EQ(Hex(TempoEventBytes(c.tempoAdjustment)), c.bytes) << c.tempoAdjustment;
}

TEST_F(MidFileTest, ChunkCountIsTheChunksWritten) {
    Add(1, 60, 9000, 64);
    Add(2, 64, 9000, 64);
    Add(3, 67, 9000, 64);
    const std::string file = File();
    // Three tracks and the conductor make four chunks; the header's count has to agree with what
    // follows it.
    EXPECT_EQ(Hex(file.substr(10, 2)), "00 04");
    EXPECT_EQ(Chunks(file).size(), 4u);
}

TEST_F(MidFileTest, SettingsAndLatin1TextsAtTheirBytePositions) {
    Add(1, 60, 9000, 64);
    ExportSettings s;
    s.exportDivision = 1234;
    s.exportPatch = 5;
    s.exportVolume = 100;
    s.exportReverb = 64;
    const std::string file = File(s, {"Copyright \xA9 2024", "Caf\xE9"});
    // Positions counted from 1.
    EXPECT_EQ(static_cast<unsigned char>(file[29]), 100);
    EXPECT_EQ(static_cast<unsigned char>(file[33]), 64);
    // Program numbers in the file count from 0, so patch 5 is stored as 4.
    EXPECT_EQ(static_cast<unsigned char>(file[36]), 4);
    EXPECT_EQ(Hex(file.substr(44, 4)), "00 FF 02 10");
    EXPECT_EQ(file.substr(48, 16), "Copyright \xA9 2024");
    EXPECT_EQ(Hex(file.substr(64, 8)), "00 FF 01 04 43 61 66 E9");
    // And the read-back finds them there.
    ExportSettings back = ExportSettingsFromBytes(file);
    s.exportCopyright = "Copyright \xA9 2024";
    EXPECT_EQ(back, s);
}

TEST_F(MidFileTest, DurationsThatNoDeltaCanCarryAreRefusedByItem) {
    Add(3, kPitchTempo, 0, 90);  // markers count as items, not as events
    for (int i = 0; i < 10; ++i) Add(3, 60, 100, 64);
    // The marker is item 1 and the ten notes are items 2 to 11, which makes this one 12.
    Add(3, 62, -5, 64);  // item 12
    EXPECT_TRUE(BuildPerformanceCopy(piece, ui, PerformancePurpose::Export));
    auto file = BuildMidFile(piece, {}, {});
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().track, 3);
    EXPECT_EQ(file.error().item, 12);
    EXPECT_EQ(UnwritableItemText(file.error()), "Item 12 on Track 3 is too long or negative to be written to a MIDI file");

    // Four bytes of seven bits carry at most 2^28 - 1 = 268435455, so this value is one too many
    // and the next one just fits.
    piece.duration(3, 12) = 268435456;
    EXPECT_TRUE(BuildPerformanceCopy(piece, ui, PerformancePurpose::Export));
    EXPECT_FALSE(BuildMidFile(piece, {}, {}));
    piece.duration(3, 12) = 268435455;
    EXPECT_TRUE(BuildPerformanceCopy(piece, ui, PerformancePurpose::Export));
    EXPECT_TRUE(BuildMidFile(piece, {}, {}));
}

TEST(ReadBack, TakesWhatThePreviousFileHolds) {
    // A file of 200 bytes or more: the copyright is cut at byte 200.
    std::string file(60, '\0');
    // 0F A0 hex is 15 * 256 + 160 = 4000.
    file[12] = '\x0F';
    file[13] = '\xA0';  // division 4000
    file[29] = 90;      // volume
    file[33] = 0;       // reverb 0: the default stays
    file[36] = 9;       // program 9: patch 10
    file.replace(44, 3, "\x00\xFF\x02", 3);
    // 81 48 hex is 1 * 128 + 72 = 200. The length takes two bytes here, so the text starts at
    // index 49 instead of 48.
    file[47] = '\x81';  // length 200 as a two-byte quantity
    file[48] = '\x48';
    file.resize(49);
    file += std::string(300, 'x');
    ExportSettings s = ExportSettingsFromBytes(file);
    EXPECT_EQ(s.exportDivision, 4000);
    EXPECT_EQ(s.exportVolume, 90);
    EXPECT_EQ(s.exportReverb, 32);
    EXPECT_EQ(s.exportPatch, 10);
    // Indexes 49 to 199 are taken, 151 characters, although the event announces 200 and the file
    // holds 300.
    EXPECT_EQ(s.exportCopyright, std::string(200 - 49, 'x'));

    // A short file gives what it has; a missing one gives the defaults.
    s = ExportSettingsFromBytes(std::string("MThd\x00\x00\x00\x06\x00\x01\x00\x02\x02\x00", 14));
    // These 14 bytes end with the division, 02 00 hex = 512, so the other values stay at their
    // defaults.
    EXPECT_EQ(s.exportDivision, 512);
    EXPECT_EQ(s.exportPatch, 1);
    EXPECT_EQ(s.exportVolume, 127);
    EXPECT_EQ(s.exportCopyright, "");
    test::TempDir dir;
    // A file that does not exist is no error for the read-back.
    EXPECT_EQ(ReadBackExportSettings(dir / "NONE.MID"), ExportSettings{});
    test::WriteFile(dir / "A.MID", file);
    EXPECT_EQ(ReadBackExportSettings(dir / "A.MID").exportPatch, 10);
}

}  // namespace
}  // namespace keyloom
