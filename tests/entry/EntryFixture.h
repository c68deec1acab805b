#pragma once
// A new title in a temporary data directory with the entry screen in input
// mode on it, and small helpers that drive the model as the window does.
#include <gtest/gtest.h>

#include <string>

#include "entry/EntryModel.h"
#include "model/Title.h"
#include "model/TrackFile.h"
#include "notation/TimingState.h"
#include "shell/Profile.h"
#include "shell/Shell.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace keyloom::test {

class EntryFixture : public ::testing::Test {
protected:
    EntryFixture() : profile(dir / "profile.ini"), model(piece, files, timing, ui) {}

    // Creates the title SONG (with the given profile defaults) and starts
    // entry on it: Tempo "60", Track "1", focus on Tempo.
    void MakeTitle(int itemsPerTrack = 2000, int tracks = 16) {
        WriteFile(profile.path(), "[KLX]\r\nNts=" + std::to_string(itemsPerTrack) +
                                      "\r\nTracks=" + std::to_string(tracks) + "\r\n");
        shell.dataDirectory = dir / "data";
        TitleContext ctx = Context();
        ui.inputs.push_back("song");
        ASSERT_TRUE(NewTitle(piece, ctx));
        model.TitleOpened(true);
        ui.messages.clear();
    }

    TitleContext Context() { return TitleContext{ui, shell, profile, {}, {}}; }

    // A click into `field`: Qt's focus-out of the old field, focus-in of the new one.
    void Click(EntryField field) {
        model.LeaveField(model.focus());
        model.EnterField(field);
    }
    KeyResult Press(EntryKey key) { return model.Key(key, model.focus()); }

    // Types `keys` into the focused field over its selected text, as the
    // window does: each character through TypeCharacter, then the new text.
    void Type(const std::string& keys) {
        std::string text;
        for (char c : keys) text += model.TypeCharacter(model.focus(), c);
        model.SetText(model.focus(), text);
    }

    // Tempo -> Track (track) -> Item # (item) -> Measure, by Enter.
    void ChooseTrack(int track, int item = 0) {
        model.SetFocus(EntryField::Track);
        model.SetText(EntryField::Track, std::to_string(track));
        Press(EntryKey::Enter);
        ASSERT_EQ(model.focus(), EntryField::Item);
        if (item > 0) model.SetText(EntryField::Item, std::to_string(item));
        Press(EntryKey::Enter);
        ASSERT_EQ(model.focus(), EntryField::Measure);
    }

    // Fills the six fields and accepts.
    AcceptResult Item(const std::string& bar, const std::string& note, const std::string& octave,
                      const std::string& value, const std::string& adjustment = "0",
                      const std::string& dynamics = "64") {
        model.SetText(EntryField::Measure, bar);
        model.SetText(EntryField::Note, note);
        model.SetText(EntryField::Octave, octave);
        model.SetText(EntryField::NoteValue, value);
        model.SetText(EntryField::Adjustment, adjustment);
        model.SetText(EntryField::Dynamics, dynamics);
        return model.Accept();
    }

    std::string TrackPath(int track) const { return TrackFilePath(piece, track); }
    ItemRecord Record(int track, int n) const {
        auto file = TrackFile::Open(TrackPath(track));
        return file ? file->Read(n) : ItemRecord{};
    }

    TempDir dir;
    ScriptedUi ui;
    Profile profile;
    ShellState shell;
    Piece piece;
    OpenTrackFiles files;
    TimingState timing;
    EntryModel model;
};

}  // namespace keyloom::test
