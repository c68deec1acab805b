"""klx export end to end: a title written here, exported by the command line,
read back by mido and rendered by the fluidsynth command.

Run by ctest with /usr/bin/python3; KLX names the built klx."""

import os
import shutil
import subprocess
import tempfile
import unittest

import mido

KLX = os.environ.get("KLX", "klx")
SOUNDFONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"]


def record(note, octave="0", value="", adjustment="0", dynamics="0", bar="1"):
    """One 27-byte item record of a track file."""
    fields = [(note, 5), (octave, 1), (value, 10), (adjustment, 4), (dynamics, 3), (bar, 4)]
    return "".join(text.ljust(width)[:width] for text, width in fields).encode("latin-1")


def group(track, pitch, duration, velocity, bar=1):
    """One 20-digit item group of a settings file."""
    return "%02d%03d%08d%03d%04d" % (track, pitch, duration, velocity, bar)


class ExportTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="klx-export-")
        self.data = os.path.join(self.tmp, "data")
        self.env = dict(os.environ, KEYLOOM_PROFILE=os.path.join(self.tmp, "profile.ini"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def make_title(self, name, tracks, description="A study\r\nin C"):
        """tracks: {number: [(record, group), ...]}; writes the track files and
        the settings file with its timing table."""
        directory = os.path.join(self.data, name + ".PLY")
        os.makedirs(directory)
        lines = ['"60",2196,"%s","%s","N",2090,9000,16,2000,2' % (self.data, description)]
        for number, items in sorted(tracks.items()):
            with open(os.path.join(directory, "%s%02d" % (name[:6], number)), "wb") as f:
                for rec, _ in items:
                    f.write(rec)
                f.write(record("END", "", "", "", "", ""))
            groups = [g for _, g in items]
            for i in range(0, len(groups), 13):
                lines.append("".join(groups[i:i + 13]))
        with open(os.path.join(directory, name + ".PLY"), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))
        return os.path.join(directory, name + ".MID")

    def etude(self):
        return self.make_title("ETUDE", {
            1: [(record("C", "4", "q", dynamics="64"), group(1, 60, 9000, 64)),
                (record("TEMPO", "0", "q", dynamics="60"), group(1, 130, 0, 60)),
                (record("E", "4", "q", dynamics="70"), group(1, 64, 9000, 70)),
                (record("G", "4", "h", dynamics="80", bar="2"), group(1, 67, 18000, 80, 2))],
            2: [(record("R", "0", "h"), group(2, 0, 18000, 0)),
                (record("C", "3", "h", dynamics="90", bar="2"), group(2, 48, 18000, 90, 2))],
            16: [(record("SUSON"), group(16, 128, 0, 127)),
                 (record("R", "0", "w"), group(16, 0, 36000, 0))],
        })

    def klx(self, *args):
        return subprocess.run([KLX, "export", *args, "--data-dir", self.data], env=self.env,
                              capture_output=True, text=True, timeout=60)

    def test_export_reads_back_with_mido(self):
        mid = self.etude()
        run = self.klx("ETUDE", "--patch", "5", "--copyright", "(c) 2024 Ann", "--description", "Étude in C")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.strip(), mid)

        with open(mid, "rb") as f:
            raw = f.read()
        self.assertEqual(raw[:14], bytes.fromhex("4D546864 00000006 0001 0004 1194"))
        self.assertEqual(raw[-10:], b"\x1a" * 10)

        song = mido.MidiFile(mid)
        self.assertEqual(song.type, 1)
        self.assertEqual(song.ticks_per_beat, 4500)
        self.assertEqual(len(song.tracks), 4)

        conductor = song.tracks[0]
        self.assertEqual([(m.control, m.value) for m in conductor if m.type == "control_change"],
                         [(121, 0), (7, 127), (91, 32)])
        self.assertEqual([m.program for m in conductor if m.type == "program_change"], [4])
        self.assertEqual([m.text for m in conductor if m.type == "copyright"], ["(c) 2024 Ann"])
        self.assertEqual([m.text for m in conductor if m.type == "text"],
                         ["Étude in C", "This file was created using the program 'Keyloom' by Tarvolen"])
        self.assertEqual([m.tempo for m in conductor if m.type == "set_tempo"], [500000])
        signature = [m for m in conductor if m.type == "time_signature"][0]
        self.assertEqual((signature.numerator, signature.denominator), (4, 4))
        self.assertTrue(all(m.time == 0 for m in conductor))

        notes = [(m.note, m.velocity, m.time) for m in song.tracks[1] if m.type == "note_on"]
        self.assertEqual(notes, [(60, 64, 0), (60, 0, 9000), (64, 70, 0), (64, 0, 9000), (67, 80, 0), (67, 0, 18000)])
        notes = [(m.note, m.velocity, m.time) for m in song.tracks[2] if m.type == "note_on"]
        self.assertEqual(notes, [(0, 0, 0), (0, 0, 18000), (48, 90, 0), (48, 0, 18000)])
        pedal = [(m.type, getattr(m, "control", None), getattr(m, "value", None), m.time)
                 for m in song.tracks[3] if m.type != "note_on"]
        self.assertEqual(pedal, [("control_change", 64, 127, 0), ("control_change", 64, 0, 0),
                                 ("end_of_track", None, None, 0)])
        # Every track lasts the same four quarter notes.
        for track in song.tracks[1:]:
            self.assertEqual(sum(m.time for m in track), 36000)

        # The next export starts from what this one wrote.
        run = self.klx("ETUDE", "--division", "9000")
        self.assertEqual(run.returncode, 0, run.stderr)
        song = mido.MidiFile(mid)
        self.assertEqual(song.ticks_per_beat, 9000)
        self.assertEqual([m.program for m in song.tracks[0] if m.type == "program_change"], [4])
        self.assertEqual([m.text for m in song.tracks[0] if m.type == "copyright"], ["(c) 2024 Ann"])
        # The description is the title's own again, its line break a blank.
        self.assertEqual([m.text for m in song.tracks[0] if m.type == "text"][0], "A study in C")

    def test_rendered_file_is_not_silent(self):
        soundfont = next((s for s in SOUNDFONTS if os.path.exists(s)), None)
        if soundfont is None or shutil.which("fluidsynth") is None or shutil.which("sox") is None:
            self.skipTest("fluidsynth, sox or a General MIDI SoundFont is missing")
        mid = self.etude()
        run = self.klx("ETUDE")
        self.assertEqual(run.returncode, 0, run.stderr)
        wav = os.path.join(self.tmp, "out.wav")
        subprocess.run(["fluidsynth", "-ni", "-F", wav, "-r", "44100", soundfont, mid],
                       check=True, capture_output=True, timeout=120)
        stat = subprocess.run(["sox", wav, "-n", "stat"], capture_output=True, text=True, timeout=60).stderr
        values = {}
        for line in stat.splitlines():
            key, _, value = line.partition(":")
            values[key.strip()] = value.strip()
        self.assertGreater(float(values["Length (seconds)"]), 3.5)
        self.assertGreater(float(values["RMS     amplitude"]), 0.001)

    def test_refusals_exit_with_a_message(self):
        mid = self.etude()
        for args, fragment in [(["--division", "0"], "--division takes a whole number from 1 to 32767"),
                               (["--division", "40000"], "--division"),
                               (["--patch", "piano"], "--patch takes a whole number from 1 to 128"),
                               (["--volume", "128"], "--volume"),
                               (["--copyright", "\u20ac"], "Latin-1")]:
            run = self.klx("ETUDE", *args)
            self.assertEqual(run.returncode, 1, args)
            self.assertIn(fragment, run.stderr)
            self.assertFalse(os.path.exists(mid), args)
        self.assertEqual(self.klx("ETUDE", "--patch").returncode, 2)
        self.assertEqual(self.klx().returncode, 2)

        # A previous file whose division the checks refuse: named, unless replaced.
        with open(mid, "wb") as f:
            f.write(bytes.fromhex("4D546864 00000006 0001 0002 FFFF"))
        run = self.klx("ETUDE")
        self.assertEqual(run.returncode, 1)
        self.assertIn("gives division 65535", run.stderr)
        run = self.klx("ETUDE", "--division", "4500")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(mido.MidiFile(mid).ticks_per_beat, 4500)

    def test_out_of_balance_writes_nothing(self):
        mid = self.make_title("UNEVEN", {
            1: [(record("C", "4", "q", dynamics="64"), group(1, 60, 9000, 64))],
            2: [(record("C", "4", "h", dynamics="64"), group(2, 60, 18000, 64))],
        })
        run = self.klx("UNEVEN")
        self.assertEqual(run.returncode, 1)
        self.assertIn("Tracks out of balance", run.stderr)
        self.assertFalse(os.path.exists(mid))


if __name__ == "__main__":
    unittest.main()
