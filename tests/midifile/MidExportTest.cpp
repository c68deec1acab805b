// The Make .MID file command from the open title to the file on disk.
#include "midifile/MidExport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "midifile/HexText.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace keyloom {
namespace {

using test::ReadFile;
using test::ScriptedUi;

// Runs MakeMidFile on a small title built in memory and compares the outcome, the messages shown
// and the bytes on disk. The export takes its dialog as a function, so each test passes one that
// records the options offered, may edit them and returns a button. The checks made before the
// dialog come first: an open title, then balanced tracks. Several tests put a file with known
// content at the target path beforehand, which shows whether a stopped or failed export left it
// alone.
class MidExportTest : public ::testing::Test {
protected:
    // The order matters: the timing table is allocated after the track and item numbers are set,
    // and Add writes into that table. Both tracks get one item of 9000, so they balance. The
    // scripted user interface is replaced last, so nothing from the setup is counted by a test.
    void SetUp() override {
        piece.settings.numberOfTracks = 16;
        piece.settings.itemsPerTrack = 40;
        // The line break is there on purpose; the dialog and the file must show the description on
        // one line, as "A study in C".
        piece.settings.description = "A study\r\nin C";
        ASSERT_TRUE(AllocateTimingTable(piece, ui));
        piece.titleOpen = true;
        piece.titleName = "ETUDE";
        piece.titleDirectory = dir / "ETUDE.PLY";
        test::WriteFile(dir / "ETUDE.PLY/ETUDE.PLY", "\"60\"\r\n");
        Add(1, 60, 9000, 64);
        Add(2, 0, 9000, 0);
        ui = ScriptedUi{};
    }

    // Appends an item and counts it in one step. Items are numbered from 1: the count is raised
    // first and then used as the index, so the first item on a track lands in position 1.
    void Add(int t, int pitch, int dur, int vel) {
        const int p = ++piece.itemCount[t];
        piece.pitchCode(t, p) = static_cast<int16_t>(pitch);
        piece.duration(t, p) = dur;
        piece.velocity(t, p) = static_cast<int16_t>(vel);
    }

    std::string MidPath() const { return dir / "ETUDE.PLY/ETUDE.MID"; }

    // A dialog that records what it was shown, changes the fields and closes.
    MidFileDialog Dialog(MidFileButton button, std::function<void(MidFileOptions&)> edit = {}) {
        return [this, button, edit](MidFileOptions& o) {
            // Recorded before the edit, so "shown" holds what the export offered and not what the
            // test typed.
            shown.push_back(o);
            if (edit) edit(o);
            return button;
        };
    }

    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    static int Count(const std::string& haystack, const std::string& needle) {
        int n = 0;
        for (size_t pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + 1)) ++n;
        return n;
    }

    test::TempDir dir;
    Piece piece;
    ScriptedUi ui;
    std::vector<MidFileOptions> shown;
};

TEST_F(MidExportTest, WritesTheFileAndCarriesTheSettingsOverToTheNextExport) {
    ExportResult r = MakeMidFile(piece, ui, Dialog(MidFileButton::Ok, [](MidFileOptions& o) {
        o.txtPatch = "5";
        o.txtCopyright = "(c) 2024 Ann";
    }));
    ASSERT_EQ(r.outcome, ExportOutcome::Written);
    EXPECT_EQ(r.path, MidPath());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].txtPatch, "1");
    EXPECT_EQ(shown[0].txtTitle, "A study in C");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.hintLines, (std::vector<std::string>{" Checking tracks for balance...", "Making .Mid file...", ""}));
    EXPECT_FALSE(ui.busy);

    const std::string file = ReadFile(MidPath());
    // Bytes 10 and 11 of a MIDI file header hold the number of track chunks, high byte first.
    // There are three here, although two tracks have items.
    EXPECT_EQ(test::Hex(file.substr(10, 2)), "00 03");
    EXPECT_EQ(static_cast<unsigned char>(file[36]), 4);  // program 4 = patch 5
    EXPECT_EQ(Count(file, "(c) 2024 Ann"), 1);
    EXPECT_EQ(Count(file, "A study in C"), 1);

    // The second export opens the dialog with what the first one wrote.
    ASSERT_EQ(MakeMidFile(piece, ui, Dialog(MidFileButton::Ok)).outcome, ExportOutcome::Written);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].txtPatch, "5");
    EXPECT_EQ(shown[1].txtCopyright, "(c) 2024 Ann");
    EXPECT_EQ(shown[1].txtMidTempo, "4500");
}

// Cancel still writes a file, but with the edits dropped; Abort is the button that writes nothing.
TEST_F(MidExportTest, CancelWritesNeitherCopyrightNorDescription) {
    ASSERT_EQ(MakeMidFile(piece, ui, Dialog(MidFileButton::Cancel, [](MidFileOptions& o) { o.txtPatch = "9"; }))
                  .outcome,
              ExportOutcome::Written);
    const std::string file = ReadFile(MidPath());
    EXPECT_EQ(Count(file, std::string("\x00\xFF\x02", 3)), 0);
    EXPECT_EQ(Count(file, std::string("\x00\xFF\x01", 3)), 1);
    EXPECT_EQ(Count(file, kCreatedByText), 1);
    EXPECT_EQ(static_cast<unsigned char>(file[36]), 0);  // the patch typed was discarded
}

TEST_F(MidExportTest, AbortLeavesThePreviousFile) {
    test::WriteFile(MidPath(), "previous");
    EXPECT_EQ(MakeMidFile(piece, ui, Dialog(MidFileButton::Abort)).outcome, ExportOutcome::Aborted);
    EXPECT_EQ(ReadFile(MidPath()), "previous");
}

// Neither refusal may open the dialog or create the file. The title check has to be passed again
// before the second half can reach the balance check, where 9000 on track 1 meets 9100 on track 2.
TEST_F(MidExportTest, StopsBeforeTheDialogWithoutTitleOrOutOfBalance) {
    piece.titleOpen = false;
    EXPECT_EQ(MakeMidFile(piece, ui, Dialog(MidFileButton::Ok)).outcome, ExportOutcome::NoTitle);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "No file has yet been opened");
    EXPECT_EQ(ui.messages[0].title, "   ");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);

    piece.titleOpen = true;
    piece.duration(2, 1) = 9100;
    // A fresh user interface, so the message from the first refusal is not mixed with that of the
    // second.
    ScriptedUi ui2;
    EXPECT_EQ(MakeMidFile(piece, ui2, Dialog(MidFileButton::Ok)).outcome, ExportOutcome::OutOfBalance);
    EXPECT_EQ(ui2.texts(), std::vector<std::string>{"Tracks out of balance"});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ReadFile(MidPath()), "");
}

// This message only informs: the export goes on to write the file, unlike the two refusals above.
TEST_F(MidExportTest, RecalcWarningThenGoesOn) {
    piece.recalcMayBeNeeded = true;
    EXPECT_EQ(MakeMidFile(piece, ui, Dialog(MidFileButton::Ok)).outcome, ExportOutcome::Written);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "A Recalc may have to be run at this time");
    EXPECT_EQ(ui.messages[0].title, "Select File and Recalc");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
}

TEST_F(MidExportTest, UnwritableDurationStopsWithoutTouchingTheFile) {
    test::WriteFile(MidPath(), "previous");
    // Both tracks get the same negative length. Changing one alone would end in "Tracks out of
    // balance" before the durations are looked at.
    piece.duration(1, 1) = -9000;
    piece.duration(2, 1) = -9000;
    EXPECT_EQ(MakeMidFile(piece, ui, Dialog(MidFileButton::Ok)).outcome, ExportOutcome::Unwritable);
    EXPECT_EQ(ui.texts(),
              std::vector<std::string>{"Item 1 on Track 1 is too long or negative to be written to a MIDI file"});
    EXPECT_EQ(ReadFile(MidPath()), "previous");
    EXPECT_EQ(ui.hint(), "");
    EXPECT_FALSE(ui.busy);
}

// Lowers the file size limit of the process for one export. The first line writes the old file
// while the limit is not yet in force.
TEST_F(MidExportTest, FailedWriteKeepsTheOldFile) {
    test::WriteFile(MidPath(), "previous");
    // A file size limit makes the write fail whoever runs the test.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, which a process may raise again up to the hard one. Forty
    // bytes are too few for the exported file.
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExportResult r = MakeMidFile(piece, ui, Dialog(MidFileButton::Ok));
    // Restored before the first check, because the limit applies to the whole process and a failed
    // ASSERT would leave the test with it still in force.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(r.outcome, ExportOutcome::WriteFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Compares just the start of the text. On Linux 27 is EFBIG, the error a write gives at the
    // size limit when SIGXFSZ is ignored; without ignoring it, the signal would end the test
    // program.
    EXPECT_EQ(ui.messages[0].text.rfind("Error 27 ", 0), 0u) << ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ReadFile(MidPath()), "previous");
    EXPECT_FALSE(ui.busy);
}

}  // namespace
}  // namespace keyloom
