// The options record of frmMidFile: its filling, the OK checks and what OK,
// Cancel and Abort leave.
#include "midifile/MidFileOptions.h"

#include <gtest/gtest.h>

namespace keyloom {
namespace {

TEST(MidFileOptions, FilledFromTheSettingsAndTheDescription) {
    // Each CR LF pair of the description becomes one space in the title, the one at the end too,
    // so the expected title ends in a space.
    MidFileOptions o = MidFileOptionsFor(ExportSettings{}, "First line\r\nsecond line\r\n");
    EXPECT_EQ(o.txtMidTempo, "4500");
    EXPECT_EQ(o.txtPatch, "1");
    EXPECT_EQ(o.txtReverb, "32");
    EXPECT_EQ(o.txtVolume, "127");
    EXPECT_EQ(o.txtCopyright, "Copyright \xA9 ");
    EXPECT_EQ(o.txtTitle, "First line second line ");

    ExportSettings s;
    s.exportCopyright = "(c) Ann";
    s.exportPatch = 5;
    o = MidFileOptionsFor(s, "");
    EXPECT_EQ(o.txtCopyright, "(c) Ann");
    EXPECT_EQ(o.txtPatch, "5");
    EXPECT_EQ(o.txtTitle, "");
}

TEST(MidFileOptions, OkChecksInOrder) {
    struct Case {
        const char* tempo;
        const char* patch;
        const char* reverb;
        const char* volume;
        // An empty value means that OK accepts all four fields.
        std::optional<MidFileField> refused;
    };
    // The accepted ranges are 1 to 128 for the patch, 0 to 127 for reverb and volume, and 1 to
    // 32767 for the tempo. Text is read by its leading number, so "12abc" passes as 12, and an
    // empty tempo counts as 0 and is refused.
    const Case cases[] = {
        {"4500", "1", "32", "127", std::nullopt},
        {"1", "128", "0", "0", std::nullopt},
        {"32767", "64.4", "127", "12abc", std::nullopt},
        {"4500", "0", "32", "127", MidFileField::Patch},
        {"4500", "129", "32", "127", MidFileField::Patch},
        {"4500", "piano", "32", "127", MidFileField::Patch},  // not a number: 0
        {"4500", "1", "-1", "127", MidFileField::Reverb},
        {"4500", "1", "128", "127", MidFileField::Reverb},
        {"4500", "1", "32", "128", MidFileField::Volume},
        {"4500", "1", "32", "-3", MidFileField::Volume},
        {"32768", "1", "32", "127", MidFileField::MidTempo},
        {"0", "1", "32", "127", MidFileField::MidTempo},   // a division of 0 would make the file invalid
        {"-20", "1", "32", "127", MidFileField::MidTempo},
        {"", "1", "32", "127", MidFileField::MidTempo},
        {"0", "0", "200", "200", MidFileField::Patch},     // the first failing field in order
        {"0", "1", "200", "200", MidFileField::Reverb},
    };
    for (const Case& c : cases) {
        MidFileOptions o;
        o.txtMidTempo = c.tempo;
        o.txtPatch = c.patch;
        o.txtReverb = c.reverb;
        o.txtVolume = c.volume;
        EXPECT_EQ(CheckMidFileOptions(o), c.refused) << c.tempo << " " << c.patch << " " << c.reverb << " " << c.volume;
    }
}

TEST(MidFileOptions, OkTakesTheNearestWholeNumbersAndTheTexts) {
    ExportSettings s;
    MidFileOptions o = MidFileOptionsFor(s, "desc");
    // Fractions go to the nearest whole number: 4000.6 is stored as 4001 and 99.2 as 99.
    o.txtMidTempo = "4000.6";
    o.txtPatch = "5";
    o.txtReverb = "10abc";
    o.txtVolume = "99.2";
    o.txtCopyright = "(c) me";
    auto texts = ApplyMidFileChoice(MidFileButton::Ok, o, s);
    ASSERT_TRUE(texts);
    EXPECT_EQ(s.exportDivision, 4001);
    EXPECT_EQ(s.exportPatch, 5);
    EXPECT_EQ(s.exportReverb, 10);
    EXPECT_EQ(s.exportVolume, 99);
    EXPECT_EQ(texts->copyright, "(c) me");
    EXPECT_EQ(texts->description, "desc");
    EXPECT_EQ(MidFileDialogResult(MidFileButton::Ok), "");

    // OK with a refused field does not close the dialog: nothing is taken.
    ExportSettings before = s;
    o.txtPatch = "0";
    EXPECT_FALSE(ApplyMidFileChoice(MidFileButton::Ok, o, s));
    // The whole record is compared, so a partial transfer before the refused patch would show.
    EXPECT_EQ(s, before);
}

TEST(MidFileOptions, CancelDiscardsTheFieldsAndAbortStops) {
    ExportSettings s;
    s.exportPatch = 7;
    MidFileOptions o = MidFileOptionsFor(s, "desc");
    o.txtPatch = "9";
    // Cancel still returns texts, but empty ones, and the patch stays 7 although the field says 9.
    auto texts = ApplyMidFileChoice(MidFileButton::Cancel, o, s);
    ASSERT_TRUE(texts);
    EXPECT_EQ(s.exportPatch, 7);
    EXPECT_EQ(texts->copyright, "");
    EXPECT_EQ(texts->description, "");
    EXPECT_EQ(MidFileDialogResult(MidFileButton::Cancel), "");

    // Abort returns no texts, just like a refused OK; the "abort" result is what tells the two
    // apart.
    EXPECT_FALSE(ApplyMidFileChoice(MidFileButton::Abort, o, s));
    EXPECT_EQ(MidFileDialogResult(MidFileButton::Abort), "abort");
}

TEST(MidFileOptions, SpinAddsOrSubtractsOne) {
    MidFileOptions o;
    o.txtMidTempo = "4500";
    SpinMidTempo(o, +1);
    EXPECT_EQ(o.txtMidTempo, "4501");
    SpinMidTempo(o, -1);
    SpinMidTempo(o, -1);
    EXPECT_EQ(o.txtMidTempo, "4499");
    // Text without a number counts as 0, so one step up gives "1".
    o.txtMidTempo = "fast";
    SpinMidTempo(o, +1);
    EXPECT_EQ(o.txtMidTempo, "1");
}

}  // namespace
}  // namespace keyloom
