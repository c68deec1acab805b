/*
 * Pins the rules that turn typed item fields into timing and playing values. Names are normalised
 * and classified, and the resulting kind decides which fields are forced and which dynamics are
 * allowed. MeasureNoteValue and ApplyAdjustment share a TimingState: the first adds up itemTicks
 * and keeps the lost fraction in fractionCarry, the second corrects itemTicks by a number or by
 * the lengths of earlier items in the Piece. Many tests loop over small case tables that put
 * accepted texts beside refused ones.
 */
#include <gtest/gtest.h>

#include "model/Piece.h"
#include "notation/Notation.h"
#include "support/ScriptedUi.h"

using namespace keyloom;
using keyloom::test::ScriptedUi;

namespace {

// A quarter note is one beat of 1000 ticks, so a whole note is 4000 and a plain letter is worth
// 4000 divided by its denominator.
TimingState QuarterAt1000() {
    TimingState s;
    s.beatDivisor = 4;
    s.ticksPerBeat = 1000;
    s.fractionCarry = 0;
    s.itemTicks = 0;
    return s;
}

// A piece with one track whose first items have the given durations.
Piece PieceWithDurations(std::initializer_list<int> durations) {
    ScriptedUi ui;
    Piece piece;
    piece.settings.numberOfTracks = 2;
    piece.settings.itemsPerTrack = 20;
    // ASSERT returns without a value, so it does not compile in a function that returns a Piece;
    // EXPECT does.
    EXPECT_TRUE(AllocateTimingTable(piece, ui));
    piece.currentTrack = 1;
    // The items land on the current track in order, so the first duration becomes item 1. The
    // dash-run tests depend on these positions.
    for (int d : durations) StoreTiming(piece, ui, {static_cast<double>(d), 60, 64, 1});
    return piece;
}

}  // namespace

TEST(NotationTables, LettersNamesAndDenominators) {
    EXPECT_EQ(valueLetters, "whqestz");
    // Index 0 is a placeholder that makes the denominators line up with letter indexes 1 to 7: z
    // has index 7 and denominator 64. ValueLetterIndex gives the same 0 for an unknown letter, so
    // that case must be caught before dividing.
    const std::array<int, 8> expected{0, 1, 2, 4, 8, 16, 32, 64};
    EXPECT_EQ(valueDenominators, expected);
    EXPECT_EQ(sharpNames[1], "C");
    EXPECT_EQ(sharpNames[11], "A#");
    EXPECT_EQ(flatNames[2], "Db");
    EXPECT_EQ(flatNames[12], "B");
    EXPECT_EQ(ValueLetterIndex('z'), 7);
    EXPECT_EQ(ValueLetterIndex('x'), 0);
}

TEST(NoteName, Normalisation) {
    // In a two-letter name the second B is taken as a flat sign, so BB becomes Bb, while BBB is
    // left in capitals.
    const std::pair<const char*, const char*> cases[] = {
        {"eb", "Eb"}, {"EB", "Eb"}, {"BB", "Bb"}, {"bb", "Bb"}, {"  c# ", "C#"}, {"suson", "SUSON"},
        {"b", "B"},   {"BBB", "BBB"}};
    for (auto [typed, normal] : cases) EXPECT_EQ(NormaliseNoteName(typed), normal) << typed;
}

TEST(NoteName, ClassificationAndPitchCodes) {
    struct Case {
        const char* name;
        int octave;
        int pitch;
    };
    // The pitch code is 12 * (octave + 1) plus the semitones above C, so Eb in octave 3 gives 48 +
    // 3 = 51.
    for (auto c : {Case{"C", 4, 60}, Case{"B", 8, 119}, Case{"C", 0, 12}, Case{"Db", 4, 61}, Case{"Eb", 3, 51},
                   Case{"A#", 2, 46}}) {
        NoteClass cls = ClassifyNoteName(c.name, 1);
        ASSERT_EQ(cls.kind, NoteKind::Note) << c.name;
        EXPECT_EQ(PitchCode(cls.semitone, c.octave), c.pitch) << c.name;
    }
    // Classification expects a normalised name, which is why a lower-case c is refused. Cb, E# and
    // B# are refused too, although each sounds like a name that is accepted or listed in the
    // tables.
    for (const char* refused : {"Cb", "E#", "B#", "H", "PEDAL", "", "C #", "c"}) {
        NoteClass cls = ClassifyNoteName(refused, 1);
        EXPECT_EQ(cls.kind, NoteKind::Refused) << refused;
        EXPECT_EQ(cls.pedalRefusal, nullptr) << refused;
    }
    const std::pair<const char*, NoteKind> keywords[] = {
        {"R", NoteKind::Rest},    {"END", NoteKind::End},     {"TEMPO", NoteKind::Tempo},
        {"LOCAT", NoteKind::Locat}, {"SOFON", NoteKind::SofOn}, {"SOFOF", NoteKind::SofOff}};
    // Track 15 lets the soft pedal words through; the sustaining pedal words need track 16.
    for (auto [name, kind] : keywords) EXPECT_EQ(ClassifyNoteName(name, 15).kind, kind) << name;
    EXPECT_EQ(ClassifyNoteName("SUSON", 16).kind, NoteKind::SusOn);
    EXPECT_EQ(ClassifyNoteName("SUSOF", 16).kind, NoteKind::SusOff);
}

TEST(NoteName, PedalWordsOffTheirTracks) {
    // A pedal word on the wrong track gets the same kind as an unknown name. The non-null
    // pedalRefusal tells the two apart and supplies the message to show.
    NoteClass sus = ClassifyNoteName("SUSON", 1);
    EXPECT_EQ(sus.kind, NoteKind::Refused);
    ASSERT_NE(sus.pedalRefusal, nullptr);
    NoteClass sof = ClassifyNoteName("SOFOF", 16);
    ASSERT_NE(sof.pedalRefusal, nullptr);
    EXPECT_EQ(ClassifyNoteName("SOFON", 1, PedalCheck::Skip).kind, NoteKind::SofOn);

    ScriptedUi ui;
    ShowPedalRefusal(ui, *sus.pedalRefusal);
    ShowPedalRefusal(ui, *sof.pedalRefusal);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Sustaining pedal must go on Track 16");
    EXPECT_EQ(ui.messages[0].title, "Sustaining Pedal");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.messages[1].text, "Soft pedal must go on Track 15");
    EXPECT_EQ(ui.messages[1].title, "Soft Pedal");
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::None);
}

TEST(Keywords, TableAndForcedFields) {
    const KeywordEntry* sofon = FindKeyword(NoteKind::SofOn);
    ASSERT_NE(sofon, nullptr);
    // The control words use codes from 128 up, above the highest note, B in octave 8 at 119, so
    // the two cannot be confused.
    EXPECT_EQ(sofon->pitchCode, 129);
    EXPECT_EQ(sofon->velocity, 127);
    EXPECT_EQ(FindKeyword(NoteKind::SusOff)->pitchCode, 128);
    EXPECT_EQ(FindKeyword(NoteKind::SusOff)->velocity, 0);
    EXPECT_EQ(FindKeyword(NoteKind::Tempo)->pitchCode, 130);
    EXPECT_EQ(FindKeyword(NoteKind::Locat)->pitchCode, 131);
    EXPECT_EQ(FindKeyword(NoteKind::Note), nullptr);

    // The kind drives the changes, so the name X survives throughout. A rest loses octave and
    // dynamics but keeps its note value and its dash; a pedal word loses its note value as well.
    // Tempo and Locat keep their dynamics, and of these two Tempo alone keeps the note value.
    const ItemRecord typed{"X", "5", "q", "-", "64", "3"};
    struct Case {
        NoteKind kind;
        ItemRecord forced;
    };
    for (const auto& c : {Case{NoteKind::Rest, {"X", "0", "q", "-", "0", "3"}},
                          Case{NoteKind::SusOn, {"X", "0", "", "0", "0", "3"}},
                          Case{NoteKind::Tempo, {"X", "0", "q", "0", "64", "3"}},
                          Case{NoteKind::Locat, {"X", "0", "", "0", "64", "3"}},
                          Case{NoteKind::End, typed}, Case{NoteKind::Note, typed}}) {
        ItemRecord r = typed;
        ApplyKeywordFields(c.kind, r);
        EXPECT_EQ(r, c.forced) << static_cast<int>(c.kind);
    }
}

TEST(Octave, OnlyDigitsZeroToEight) {
    EXPECT_EQ(CheckOctave("0"), 0);
    EXPECT_EQ(CheckOctave(" 8 "), 8);
    for (const char* refused : {"9", "10", "-1", "1.5", "", "a"}) EXPECT_FALSE(CheckOctave(refused)) << refused;
}

TEST(MeasureNoteValue, TicksInTimingMode) {
    struct Case {
        const char* text;
        double ticks;
        double carry;
    };
    // Dots add a half, a quarter and an eighth, so e.. is 500 + 250 + 125 = 875. A number divides
    // the dotted length: q.3 is 1500 / 3 = 500. Each group is cut to whole ticks and its fraction
    // passes to the next: z is 62.5, giving 62 and a carry of 0.5, so zz is 62 + 63 = 125.
    for (auto c : {Case{"q", 1000, 0}, Case{"h.", 3000, 0}, Case{"e..", 875, 0}, Case{"z", 62, 0.5},
                   Case{"zz", 125, 0}, Case{"w", 4000, 0}, Case{"hq", 3000, 0}, Case{"q.3", 500, 0},
                   Case{"s...", 468, 0.75}, Case{"q1", 1000, 0}, Case{"", 0, 0}}) {
        TimingState s = QuarterAt1000();
        std::string text = c.text;
        EXPECT_TRUE(MeasureNoteValue(text, CallerTag::btnAccept, s)) << c.text;
        EXPECT_EQ(text, c.text);
        EXPECT_DOUBLE_EQ(s.itemTicks, c.ticks) << c.text;
        EXPECT_DOUBLE_EQ(s.fractionCarry, c.carry) << c.text;
    }
}

TEST(MeasureNoteValue, CarryAlongTheTrack) {
    TimingState s = QuarterAt1000();
    std::vector<double> lengths;
    for (int i = 0; i < 3; ++i) {
        // itemTicks is cleared for each item but fractionCarry is not, so fractions travel along
        // the track. One q3 is 333.33 ticks; after three the carry is still just under 1, no extra
        // tick is released, and the total stays at 999.
        s.itemTicks = 0;
        std::string text = "q3";
        ASSERT_TRUE(MeasureNoteValue(text, CallerTag::mnuFilRecalc, s));
        lengths.push_back(s.itemTicks);
    }
    EXPECT_EQ(lengths, (std::vector<double>{333, 333, 333}));
    // Thirds in double precision do not add up to exactly 1.
    EXPECT_LT(s.fractionCarry, 1.0);
    EXPECT_GT(s.fractionCarry, 0.999);

    TimingState z = QuarterAt1000();
    std::string text = "zz";
    ASSERT_TRUE(MeasureNoteValue(text, CallerTag::mnuFilRecalc, z));
    EXPECT_DOUBLE_EQ(z.itemTicks, 62 + 63);
}

TEST(MeasureNoteValue, InvalidTextsBecomeErrorAfterEarlierGroups) {
    struct Case {
        const char* text;
        double ticksAdded;
    };
    // Ticks from the groups before the bad spot stay in itemTicks: hq99999 keeps 2000 for h, and
    // q.... keeps 1000 + 500 + 250 + 125 = 1875 before the fourth dot fails. After a false result
    // the value is therefore a partial sum, not a length to use.
    for (auto c : {Case{"q3.", 333}, Case{"q0", 1000}, Case{".q", 0}, Case{"q....", 1875}, Case{"x", 0},
                   Case{"q q", 1000}, Case{"hq99999", 2000}, Case{"Q", 0}}) {
        TimingState s = QuarterAt1000();
        std::string text = c.text;
        EXPECT_FALSE(MeasureNoteValue(text, CallerTag::btnAccept, s)) << c.text;
        EXPECT_EQ(text, "error");
        EXPECT_DOUBLE_EQ(s.itemTicks, c.ticksAdded) << c.text;
    }
}

TEST(MeasureNoteValue, TickLimit) {
    TimingState s = QuarterAt1000();
    s.ticksPerBeat = 12499999;  // a whole note: 49999996 ticks
    std::string two = "ww";
    // Two whole notes come to 99999992 ticks and pass, three come to 149999988 and fail, so the
    // limit applies to the sum of the groups.
    EXPECT_TRUE(MeasureNoteValue(two, CallerTag::mnuFilRecalc, s));
    s.itemTicks = 0;
    std::string three = "www";
    EXPECT_FALSE(MeasureNoteValue(three, CallerTag::mnuFilRecalc, s));
    EXPECT_EQ(three, "error");
}

TEST(MeasureNoteValue, BeatCountMode) {
    // These two callers get a length in beats, beatCountDivisor over the denominator, so h is 4 /
    // 2 = 2. Nothing is cut to whole units, and q3 stays at one third.
    for (CallerTag tag : {CallerTag::StitRtn, CallerTag::mnuEdtAdjustment}) {
        TimingState s;
        s.beatCountDivisor = 4;
        s.beatCount = 0;
        s.ticksPerBeat = 1000;
        std::string h = "h";
        ASSERT_TRUE(MeasureNoteValue(h, tag, s));
        EXPECT_DOUBLE_EQ(s.beatCount, 2);
        s.beatCount = 0;
        std::string q3 = "q3";
        ASSERT_TRUE(MeasureNoteValue(q3, tag, s));
        EXPECT_DOUBLE_EQ(s.beatCount, 1.0 / 3);
        // No ticks and no carry in beat counting.
        EXPECT_EQ(s.itemTicks, 0);
        EXPECT_EQ(s.fractionCarry, 0);
    }
    EXPECT_EQ(CallerTagFromName("StitRtn"), CallerTag::StitRtn);
    EXPECT_EQ(CallerTagFromName("mnuFilRecalc"), CallerTag::mnuFilRecalc);
    // An unknown name yields no tag rather than falling back to one of the two counting modes.
    EXPECT_FALSE(CallerTagFromName("mnuFilOpen"));
}

TEST(NoteValue, Validation) {
    // Ten characters is the limit, the same as the note value's width in an item record. A divisor
    // may run up to 32767 and may not start with 0. Outer blanks and an empty value pass, but a
    // blank inside does not.
    for (const char* ok : {"q.3", "w", "zzzzzzzzzz", "", "q.q", "q3q3", "wwww", "q17", "h...", " q ", "e32767"})
        EXPECT_TRUE(IsValidNoteValue(ok)) << ok;
    for (const char* bad : {"q3.", "q0", ".q", "q....", "zzzzzzzzzzz", "q99999", "e32768", "q 3", "3", "k", "q03"})
        EXPECT_FALSE(IsValidNoteValue(bad)) << bad;
}

TEST(BeatValue, TempoBeats) {
    auto q = CheckBeatValue("q");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->letterIndex, 3);
    EXPECT_FALSE(q->dotted);
    auto hd = CheckBeatValue("h.");
    ASSERT_TRUE(hd);
    EXPECT_EQ(hd->letterIndex, 2);
    EXPECT_TRUE(hd->dotted);
    // A tempo beat is one letter with at most one dot. Unlike a note value it cannot be empty,
    // joined from several letters or divided.
    for (const char* bad : {"q..", "qq", "", "q3", "x", ".q"}) EXPECT_FALSE(CheckBeatValue(bad)) << bad;
}

TEST(Adjustment, Forms) {
    struct Case {
        const char* text;
        AdjustmentForm form;
        double number;
        int dashes;
    };
    // Numbers from -999 to 9999 and runs of up to four dashes are what fits the four bytes of the
    // record field. An empty text parses as a run of zero dashes, not as None, so the dash-run
    // rules apply to it.
    for (auto c : {Case{"0", AdjustmentForm::None, 0, 0}, Case{"-5", AdjustmentForm::Number, -5, 0},
                   Case{"10", AdjustmentForm::Number, 10, 0}, Case{"-999", AdjustmentForm::Number, -999, 0},
                   Case{"9999", AdjustmentForm::Number, 9999, 0}, Case{"7", AdjustmentForm::Number, 7, 0},
                   Case{"-", AdjustmentForm::DashRun, 0, 1}, Case{"---", AdjustmentForm::DashRun, 0, 3},
                   Case{"----", AdjustmentForm::DashRun, 0, 4}, Case{"", AdjustmentForm::DashRun, 0, 0}}) {
        auto a = ParseAdjustment(c.text);
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->form, c.form) << c.text;
        EXPECT_EQ(a->number, c.number) << c.text;
        EXPECT_EQ(a->dashes, c.dashes) << c.text;
    }
    for (const char* bad : {"-5-", "--5", "-1000", "10000", "a", "-----", "--x"})
        EXPECT_FALSE(ParseAdjustment(bad)) << bad;
}

TEST(Adjustment, NumbersAndLimits) {
    Piece piece = PieceWithDurations({});
    piece.settings.adjustmentFactor = 2;
    TimingState s;
    s.itemTicks = 1000;
    // The number is scaled by adjustmentFactor before it is added, 10 * 2 = 20, while
    // adjustmentValue keeps it as typed.
    ASSERT_TRUE(ApplyAdjustment(*ParseAdjustment("10"), piece, 1, 1, s));
    EXPECT_EQ(s.itemTicks, 1020);
    EXPECT_EQ(s.adjustmentValue, 10);

    s.itemTicks = kMaxItemTicks - 10;
    // With factor 2, a 6 overshoots the limit by 2 ticks and a 5 lands exactly on it, which is
    // still allowed.
    EXPECT_FALSE(ApplyAdjustment(*ParseAdjustment("6"), piece, 1, 1, s));
    s.itemTicks = kMaxItemTicks - 10;
    EXPECT_TRUE(ApplyAdjustment(*ParseAdjustment("5"), piece, 1, 1, s));

    // A large negative adjustment on a short note would give a negative length.
    s.itemTicks = 100;
    EXPECT_FALSE(ApplyAdjustment(*ParseAdjustment("-51"), piece, 1, 1, s));
    s.itemTicks = 100;
    // A length of exactly zero is accepted for a number, though a dash run refuses it.
    EXPECT_TRUE(ApplyAdjustment(*ParseAdjustment("-50"), piece, 1, 1, s));
    EXPECT_EQ(s.itemTicks, 0);
}

TEST(Adjustment, DashRunsReadTheItemsBefore) {
    Piece piece = PieceWithDurations({100, 200, 300});
    // Each dash subtracts the stored length of one more item, going backwards: one gives 1000 -
    // 300 = 700, three give 1000 - 600 = 400. The result must stay above zero, so two dashes on
    // 500 are refused, as is an empty run on 0. Four dashes from position 4 would need an item 0
    // and fail however long the note is.
    struct Case {
        const char* text;
        double before;
        bool ok;
        double after;
    };
    // The item being computed is at position 4.
    for (auto c : {Case{"-", 1000, true, 700}, Case{"---", 1000, true, 400}, Case{"--", 500, false, 0},
                   Case{"", 10, true, 10}, Case{"", 0, false, 0}, Case{"----", 5000, false, 0}}) {
        TimingState s;
        s.itemTicks = c.before;
        EXPECT_EQ(ApplyAdjustment(*ParseAdjustment(c.text), piece, 1, 4, s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s.itemTicks, c.after) << c.text;
        }
    }
    // A run reaching before the first item of the track is refused.
    TimingState s;
    s.itemTicks = 5000;
    EXPECT_FALSE(ApplyAdjustment(*ParseAdjustment("-"), piece, 1, 1, s));
    EXPECT_TRUE(ApplyAdjustment(*ParseAdjustment("-"), piece, 1, 2, s));
}

TEST(Dynamics, RangesPerKindAndDigitChecks) {
    struct Case {
        NoteKind kind;
        const char* text;
        CheckMode mode;
        std::optional<int> velocity;
    };
    const auto A = CheckMode::AcceptItem;
    const auto R = CheckMode::Recalc;
    // An empty optional means refused, which is not the same as an accepted velocity of 0. Pedal
    // words and End ignore the text: SofOn yields 127 for 0, and End yields 0 for xyz. Notes stop
    // at 127, while Tempo and Locat go higher. The modes differ at the edges: Recalc reads a blank
    // rest as 0 where AcceptItem refuses it, and AcceptItem takes 64 with a trailing point where
    // Recalc does not.
    for (auto c : {Case{NoteKind::Note, "0", A, {}}, Case{NoteKind::Rest, "0", A, 0},
                   Case{NoteKind::Note, "128", A, {}}, Case{NoteKind::Tempo, "128", A, 128},
                   Case{NoteKind::Note, "127", A, 127}, Case{NoteKind::Note, "1", R, 1},
                   Case{NoteKind::Locat, "999", A, 999}, Case{NoteKind::Locat, "1000", A, {}},
                   Case{NoteKind::Tempo, "0", R, {}}, Case{NoteKind::SofOn, "0", R, 127},
                   Case{NoteKind::SusOff, "5", A, 0}, Case{NoteKind::Rest, "", R, 0},
                   Case{NoteKind::Rest, "", A, {}}, Case{NoteKind::Note, "", R, {}},
                   Case{NoteKind::Note, "64.", A, 64}, Case{NoteKind::Note, "64.", R, {}},
                   Case{NoteKind::Note, "-5", A, {}}, Case{NoteKind::Note, " 64 ", R, 64},
                   Case{NoteKind::End, "xyz", A, 0}, Case{NoteKind::Note, "0064", A, {}},
                   Case{NoteKind::Tempo, "64.5", A, {}}}) {
        EXPECT_EQ(CheckDynamics(c.kind, c.text, c.mode), c.velocity)
            << static_cast<int>(c.kind) << " '" << c.text << "' " << static_cast<int>(c.mode);
    }
}

TEST(Bar, AcceptAndRecalc) {
    EXPECT_EQ(CheckBar("1", CheckMode::AcceptItem), 1);
    EXPECT_EQ(CheckBar("9999", CheckMode::AcceptItem), 9999);
    for (const char* bad : {"0", "10000", "a", "", "-1"}) EXPECT_FALSE(CheckBar(bad, CheckMode::AcceptItem)) << bad;
    EXPECT_EQ(CheckBar("12", CheckMode::Recalc), 12);
    // Recalculation is more lenient than accepting an item: a blank bar becomes 0, and 1e9 is read
    // as a number and capped at 32767 instead of being refused.
    EXPECT_EQ(CheckBar("", CheckMode::Recalc), 0);
    EXPECT_EQ(CheckBar("1e9", CheckMode::Recalc), 32767);
}
