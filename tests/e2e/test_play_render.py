"""klx play and klx render end to end, on a title made of track files alone:
the messages that reach the log output with their intended times, and our
render of the title compared with Debian's fluidsynth command rendering the
.MID file that klx export writes for it.

Run by ctest with /usr/bin/python3; KLX names the built klx."""

import math
import os
import pty
import shutil
import struct
import subprocess
import tempfile
import unittest
import wave

KLX = os.environ.get("KLX", "klx")
SOUNDFONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"]


def record(note, octave="0", value="", adjustment="0", dynamics="0", bar="1"):
    fields = [(note, 5), (octave, 1), (value, 10), (adjustment, 4), (dynamics, 3), (bar, 4)]
    return "".join(text.ljust(width)[:width] for text, width in fields).encode("latin-1")


def mono_samples(path):
    """The WAV's frames as floats (left and right averaged) and its rate."""
    with wave.open(path, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    assert width == 2, "16-bit samples expected"
    values = struct.unpack("<%dh" % (len(raw) // 2), raw)
    frames = [sum(values[i:i + channels]) / (channels * 32768.0) for i in range(0, len(values), channels)]
    return frames, rate


def peak_frequency(samples, rate, low, high):
    """The whole frequency between low and high (Hz) with the most energy (Goertzel)."""
    best, best_power = low, -1.0
    for f in range(low, high + 1):
        coeff = 2 * math.cos(2 * math.pi * f / rate)
        s1 = s2 = 0.0
        for x in samples:
            s1, s2 = x + coeff * s1 - s2, s1
        power = s1 * s1 + s2 * s2 - coeff * s1 * s2
        if power > best_power:
            best, best_power = f, power
    return best


def rms(samples):
    return math.sqrt(sum(x * x for x in samples) / max(1, len(samples)))


class PlayRenderTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="klx-play-")
        self.data = os.path.join(self.tmp, "data")
        self.env = dict(os.environ, KEYLOOM_PROFILE=os.path.join(self.tmp, "profile.ini"))
        directory = os.path.join(self.data, "ARIA.PLY")
        os.makedirs(directory)
        # Track 1: A4 half note then a quarter rest; track 2: a dotted half rest.
        with open(os.path.join(directory, "ARIA01"), "wb") as f:
            f.write(record("A", "4", "h", dynamics="100") + record("R", "0", "q") + record("END"))
        with open(os.path.join(directory, "ARIA02"), "wb") as f:
            f.write(record("R", "0", "h.") + record("END"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def klx(self, *args):
        return subprocess.run([KLX, *args, "--data-dir", self.data], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=120)

    def test_play_to_the_log_output(self):
        log = os.path.join(self.tmp, "play.log")
        run = self.klx("play", "ARIA", "--output", "log:" + log)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertRegex(run.stderr, r"Time: \d+:\d\d:\d\d")
        with open(log) as f:
            lines = [line.split() for line in f.read().splitlines()]
        messages = [" ".join(words[2:]) for words in lines]
        intended = [int(words[0]) for words in lines]
        self.assertEqual(messages[:7], ["B0 7C 00", "B0 7F 00", "B0 79 00", "B0 07 7F", "B0 5B 20", "FE", "90 45 64"])
        self.assertEqual(messages[-1], "B0 78 00")
        # Track 2's rest starts with A4; the rest on track 1 ends the note after
        # a half note (18000 ticks = 2 s) plus the two delay pauses before it.
        self.assertIn("90 00 00", messages)
        ends = [i for i, m in enumerate(messages) if m == "90 45 00"]
        self.assertEqual(len(ends), 1)
        self.assertEqual(intended[ends[0]], 2000000 + 2 * 2090)
        self.assertEqual(intended, sorted(intended))
        for words in lines:
            self.assertGreaterEqual(int(words[1]), 0)

    def test_space_typed_before_the_performance_does_not_stop_it(self):
        log = os.path.join(self.tmp, "play.log")
        master, slave = pty.openpty()
        try:
            os.write(master, b" ")  # pressed while the title was still loading
            run = subprocess.run([KLX, "play", "ARIA", "--output", "log:" + log, "--data-dir", self.data],
                                 env=self.env, stdin=slave, capture_output=True, text=True, timeout=120)
        finally:
            os.close(slave)
            os.close(master)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(log) as f:
            messages = [" ".join(line.split()[2:]) for line in f.read().splitlines()]
        # The whole piece is played: the A4 is ended by the rest after it.
        self.assertIn("90 45 00", messages)
        self.assertEqual(messages[-1], "B0 78 00")

    def test_render_matches_the_fluidsynth_command(self):
        soundfont = next((s for s in SOUNDFONTS if os.path.exists(s)), None)
        if soundfont is None:
            self.skipTest("no General MIDI SoundFont")
        ours = os.path.join(self.tmp, "ours.wav")
        run = self.klx("render", "ARIA", "-o", ours, "--soundfont", soundfont)
        self.assertEqual(run.returncode, 0, run.stderr)

        run = self.klx("export", "ARIA")
        self.assertEqual(run.returncode, 0, run.stderr)
        mid = run.stdout.strip()
        theirs = os.path.join(self.tmp, "theirs.wav")
        subprocess.run(["fluidsynth", "-ni", "-q", "-F", theirs, "-r", "44100", soundfont, mid],
                       check=True, capture_output=True, timeout=120)

        a, rate_a = mono_samples(ours)
        b, rate_b = mono_samples(theirs)
        self.assertEqual((rate_a, rate_b), (44100, 44100))
        # Both hold the three seconds of music; ours ends once the sound has died away.
        self.assertGreater(len(a) / rate_a, 3.0)
        self.assertLess(len(a) / rate_a, 6.0)
        # While A4 sounds both peak at 440 Hz and are about as loud.
        window_a, window_b = a[22050:33075], b[22050:33075]
        self.assertAlmostEqual(peak_frequency(window_a, 44100, 420, 460), 440, delta=2)
        self.assertAlmostEqual(peak_frequency(window_b, 44100, 420, 460), 440, delta=2)
        ratio = rms(window_a) / rms(window_b)
        self.assertGreater(ratio, 0.5)
        self.assertLess(ratio, 2.0)
        # After the note (at 2.5 s, during the rest) ours is nearly silent.
        self.assertLess(rms(a[int(2.6 * rate_a):int(2.9 * rate_a)]), rms(window_a) / 10)


if __name__ == "__main__":
    unittest.main()
