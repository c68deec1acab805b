"""klx recalc and klx info on a title made of track files in a temporary directory."""
import json
import os
import subprocess
import sys
import tempfile

KLX = os.environ.get("KLX", "klx")
WIDTHS = (5, 1, 10, 4, 3, 4)


def record(*fields):
    return "".join(f[:w].ljust(w) for f, w in zip(fields, WIDTHS)).encode("latin-1")


END = record("END", "", "", "", "", "")


def group(track, pitch, duration, velocity, bar):
    return "%02d%03d%08d%03d%04d" % (track, pitch, duration, velocity, bar)


def run(env, *args):
    return subprocess.run([KLX, *args], env=env, capture_output=True, text=True, timeout=60)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, KEYLOOM_PROFILE=os.path.join(tmp, "profile.ini"))
        data = os.path.join(tmp, "data")
        title = os.path.join(data, "SONATA.PLY")
        os.makedirs(title)
        with open(os.path.join(title, "SONATA01"), "wb") as f:
            f.write(record("C", "4", "q", "0", "64", "1") + record("E", "4", "h", "0", "70", "1") + END)
        with open(os.path.join(title, "SONATA02"), "wb") as f:
            f.write(record("R", "0", "h.", "0", "0", "1") + END)

        # No settings file yet: recalc rebuilds it from the track files and saves.
        r = run(env, "recalc", "SONATA", "--data-dir", data)
        assert r.returncode == 0, (r.returncode, r.stderr)
        with open(os.path.join(title, "SONATA.PLY"), "rb") as f:
            saved = f.read()
        expected = ('"60",2196,"%s","","N",2090,9000,16,2000,2\r\n' % data
                    + group(1, 60, 9000, 64, 1) + group(1, 64, 18000, 70, 1) + "\r\n"
                    + group(2, 0, 27000, 0, 1) + "\r\n").encode("latin-1")
        assert saved == expected, saved

        r = run(env, "info", title, "--json")
        assert r.returncode == 0, r.stderr
        info = json.loads(r.stdout)
        assert info["title"] == "SONATA"
        assert info["settings"]["tempoAdjustment"] == 9000
        assert info["settings"]["numberOfTracks"] == 16
        assert info["tracks"][0] == {"track": 1, "itemCount": 2, "trackTotal": 27000}
        assert info["tracks"][1] == {"track": 2, "itemCount": 1, "trackTotal": 27000}
        assert info["inBalance"] is True

        # Track 2 changed on disk and recalculated alone: out of balance.
        with open(os.path.join(title, "SONATA02"), "wb") as f:
            f.write(record("R", "0", "h", "0", "0", "1") + END)
        r = run(env, "recalc", os.path.join(title, "SONATA.PLY"), "--tracks", "2")
        assert r.returncode == 0, r.stderr
        r = run(env, "info", "SONATA", "--data-dir", data)
        assert r.returncode == 0, r.stderr
        assert "The tracks are out of balance." in r.stdout, r.stdout

        # A data error is printed with its text; nothing is saved.
        with open(os.path.join(title, "SONATA01"), "wb") as f:
            f.write(record("C", "4", "q", "0", "64", "1") + record("Cb", "4", "q", "0", "64", "1") + END)
        before = open(os.path.join(title, "SONATA.PLY"), "rb").read()
        r = run(env, "recalc", "SONATA", "--data-dir", data)
        assert r.returncode == 1, r.returncode
        assert "Error in data on Track 1, Item 2" in r.stderr, r.stderr
        assert open(os.path.join(title, "SONATA.PLY"), "rb").read() == before

        # Usage errors and a missing title.
        assert run(env, "recalc", "SONATA", "--tracks", "17", "--data-dir", data).returncode == 2
        assert run(env, "info").returncode == 2
        assert run(env, "info", "NOSUCH", "--data-dir", data).returncode == 1
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
