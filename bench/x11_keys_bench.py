#!/usr/bin/env python3
"""Keystrokes and window lookup beside xdotool, on a private test X server
(Xvfb + openbox, started and stopped here). One line per figure:

    name ours peer ratio

lookup_ms_1000_windows: median milliseconds of a lookup by exact title among
  1,000 windows for a title that none has, so that every window is read (the
  worst case); xdotool search --name includes its process start, as a user
  meets it. ratio = peer/ours.
type_chars_per_s: 5,000 mixed characters (letters, digits, shifted symbols,
  characters the keymap lacks) at key delay 0 into the probe window, until
  the probe has them all. ratio = ours/peer.
type_chars_right: characters that arrived right, in order. ratio = ours/peer.

Usage: bench/x11_keys_bench.py [build directory, default build]
"""
import difflib
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, sys.argv[1] if len(sys.argv) > 1 else "build")
SESSION = os.path.join(ROOT, "tests", "harness", "x11_session")
BENCH = os.path.join(BUILD, "bin", "bench_x11_keys")
PROBE = os.path.join(BUILD, "bin", "vesk_probe")


def row(name, ours, peer, ratio):
    print(f"{name} {ours:.3f} {peer:.3f} {ratio:.2f}", flush=True)


def wait_for(predicate, seconds=120):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.001)
    return False


def probe_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


def probe_text(path):
    return "".join(line[5:] for line in probe_lines(path) if line.startswith("text "))


def mixed_text(count):
    rng = random.Random(5000)
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    digits = "0123456789"
    shifted = "!@#$%^&*()_+{}|:\"<>?~"
    missing = "\u00e9\u00e4\u00f6\u00fc\u00df\u20ac\u00f1\u00e7\u0436\u03bb"
    pools = [letters] * 5 + [digits] * 2 + [shifted] * 2 + [missing]
    return "".join(rng.choice(rng.choice(pools)) for _ in range(count))


def right_characters(expected, received):
    matcher = difflib.SequenceMatcher(None, expected, received, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks())


def typing_run(work, name, text_file, command):
    out = os.path.join(work, f"probe-{name}.txt")
    title = f"Bench probe {name}"
    probe = subprocess.Popen([PROBE, "--title", title, "--out", out])
    try:
        wait_for(lambda: os.path.exists(out) and "ready" in probe_lines(out))
        subprocess.run(["xdotool", "search", "--sync", "--name", f"^{title}$", "windowactivate", "--sync"],
                       check=True, stdout=subprocess.DEVNULL)
        start = time.monotonic()
        typist = subprocess.Popen(command)
        arrived = wait_for(lambda: "key F12" in probe_lines(out))
        elapsed = time.monotonic() - start
        typist.wait()
        return probe_text(out), elapsed if arrived else float("inf")
    finally:
        probe.terminate()
        probe.wait()


def main():
    with tempfile.TemporaryDirectory() as work:
        env_config = os.path.join(work, "config")
        os.makedirs(env_config)
        os.environ["XDG_CONFIG_HOME"] = env_config
        os.environ["ORVANDEL_MACHINE_DIR"] = os.path.join(work, "machine")
        state = os.path.join(work, "x11")
        display = subprocess.run([SESSION, "start", state], check=True, capture_output=True, text=True).stdout.strip()
        os.environ["DISPLAY"] = display
        windows = None
        try:
            # Lookup among 1,000 windows.
            windows = subprocess.Popen([BENCH, "windows", "1000", "Bench window "], stdout=subprocess.PIPE, text=True)
            windows.stdout.readline()
            subprocess.run(["xdotool", "search", "--sync", "--name", "^Bench window 999$"], check=True,
                           stdout=subprocess.DEVNULL)
            time.sleep(1)  # let the window manager finish managing them
            sanity = subprocess.run([BENCH, "lookup", "Bench window 0", "1"], check=True, capture_output=True,
                                    text=True).stdout.split()
            if sanity[1] != "found":
                print("our lookup did not find an existing window", file=sys.stderr)
            ours = float(subprocess.run([BENCH, "lookup", "Bench window none", "50"], check=True,
                                        capture_output=True, text=True).stdout.split()[0])
            peer_runs = []
            for _ in range(10):
                start = time.monotonic()
                subprocess.run(["xdotool", "search", "--name", "^Bench window none$"], capture_output=True)
                peer_runs.append((time.monotonic() - start) * 1000)
            peer = statistics.median(peer_runs)
            row("lookup_ms_1000_windows", ours, peer, peer / ours)
            windows.terminate()
            windows.wait()
            windows = None

            # Typing 5,000 mixed characters.
            text = mixed_text(5000)
            text_file = os.path.join(work, "text.txt")
            with open(text_file, "w", encoding="utf-8") as f:
                f.write(text)
            ours_text, ours_s = typing_run(work, "ours", text_file, [BENCH, "type", text_file])
            peer_cmd = ["sh", "-c", f"xdotool type --delay 0 --file '{text_file}' && xdotool key F12"]
            peer_text, peer_s = typing_run(work, "xdotool", text_file, peer_cmd)
            ours_rate, peer_rate = len(text) / ours_s, len(text) / peer_s
            row("type_chars_per_s", ours_rate, peer_rate, ours_rate / peer_rate)
            ours_right, peer_right = right_characters(text, ours_text), right_characters(text, peer_text)
            row("type_chars_right_of_5000", ours_right, peer_right, ours_right / max(peer_right, 1))
        finally:
            if windows:
                windows.terminate()
                windows.wait()
            subprocess.run([SESSION, "stop", state], check=False)


if __name__ == "__main__":
    main()
