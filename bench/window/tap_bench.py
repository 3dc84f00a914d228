#!/usr/bin/env python3
"""Tap to frame and tap to viewer in the window app under Xvfb.

    bench/window/tap_bench.py PODIUM CONTENT_SERVER VIEWER [--taps N] [--json]

Runs the real podium window, tools/content-server and tools/viewer on 127.0.0.1, as the window tests do:
signs in by call, downloads and opens the demo playlist and connects the viewer. Then, N times, taps the
cached image entry ("Entry 1") and measures from the tap to
  - the first presented frame whose flat screen draws the new picture: the app's shown-picture test hook
    (PODIUM_TEST_HOOK_SHOWN_PICTURES) notes the monotonic clock right after that frame's buffer swap;
  - the viewer printing its LoadImage line: a reader thread stamps each line of its output as it arrives.
The tap's time is taken just before xdotool is started for the press and release, so both figures also
hold xdotool's start-up (a few milliseconds) and never flatter the app. Between two taps the panorama
entry ("Entry 6") takes the picture off the flat screen. Prints one line per tap and the median and worst of both; with --json, a
last line {"frame_ms": [...], "viewer_ms": [...], "frame_interval_ms": [...]} for bench/run.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "tests" / "e2e"))

import login_e2e  # noqa: E402
import playlists_e2e  # noqa: E402
import podium_e2e  # noqa: E402
import session_e2e  # noqa: E402

IMAGE_ENTRY = 1
CLEARING_ENTRY = 6


class StampedViewer:
    """tools/viewer on loopback, each printed line kept with the monotonic time it was read; the same
    reading interface as the window test's viewer."""

    def __init__(self, session, binary):
        cache = os.path.join(session.work, "viewer-cache")
        os.makedirs(cache, exist_ok=True)
        process = session._spawn(
            "viewer", [binary, "--id", session_e2e.VIEWER_ID, "--cache", cache, "--presenter", "127.0.0.1",
                       "--port", str(session_e2e.LINK_PORT), "--announce-port", str(session_e2e.ANNOUNCE_PORT)],
            env=dict(os.environ, PODIUM_LINK_ADDRESSES="127.0.0.1"), stdout=subprocess.PIPE)
        self.stamped = []
        self.seen = 0
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, args=(process.stdout,), daemon=True)
        self._reader.start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            stamp = time.monotonic()
            with self._lock:
                self.stamped.append((stamp, raw.decode("utf-8", errors="replace").rstrip("\n")))

    def lines(self):
        with self._lock:
            return [line for _, line in self.stamped]

    def new_lines(self):
        return self.lines()[self.seen:]

    def take(self):
        fresh = self.new_lines()
        self.seen += len(fresh)
        return fresh

    def first_after(self, kind, after):
        with self._lock:
            return next((stamp for stamp, line in self.stamped
                         if stamp >= after and line.split(" ", 1)[0] == kind), None)


def shown_after(log, after, screen="flat"):
    """The first "shown <screen>" line of the hook's log presented after `after`: (seconds, size, frame)."""
    try:
        with open(log, encoding="utf-8") as lines:
            for line in lines:
                words = line.split()
                # "shown flat frame N at S WxH"
                if len(words) == 7 and words[1] == screen and float(words[5]) >= after:
                    return float(words[5]), words[6], int(words[3])
    except FileNotFoundError:
        pass
    return None


def tap(session, entry):
    """Presses and releases on the entry's row; returns the monotonic time just before."""
    control = session.wait_control("Entry %d" % entry)
    session.xdotool("mousemove", "--window", session.window, str(int(control["x"] + control["w"] / 2)),
                    str(int(control["y"] + control["h"] / 2)))
    start = time.monotonic()
    session.xdotool("mousedown", "1", "mouseup", "1")
    return start


def measure(session, viewer, log, taps, results):
    login_e2e.sign_in_by_call(session)
    session.wait_for(lambda: playlists_e2e.DEMO in playlists_e2e.row_names(session), "the demo playlist",
                     timeout=60)
    session_e2e.download_demo(session)
    session_e2e.open_demo(session)
    session_e2e.connect_viewer(session, viewer)
    panorama = None
    for index in range(taps):
        start = tap(session, IMAGE_ENTRY)
        shown = session.wait_for(lambda: shown_after(log, start), "the picture on screen", timeout=30, step=0.01)
        loaded = session.wait_for(lambda: viewer.first_after("LoadImage", start), "the viewer's LoadImage",
                                  timeout=30, step=0.01)
        session_e2e.expect_messages(session, viewer, ["CloseContent", "ClearScreen", "LoadImage"], "the image")
        frame_ms = (shown[0] - start) * 1000
        viewer_ms = (loaded - start) * 1000
        results["frame_ms"].append(frame_ms)
        results["viewer_ms"].append(viewer_ms)
        # The app's frame interval, from the panorama's frame to this picture's: the tap's cost in frames.
        interval = ""
        if panorama and shown[2] > panorama[2]:
            seconds = (shown[0] - panorama[0]) / (shown[2] - panorama[2])
            results["frame_interval_ms"].append(seconds * 1000)
            interval = ", about %.1f frames of %.1f ms" % (frame_ms / (seconds * 1000), seconds * 1000)
        print("tap %d: frame %.1f ms (%s%s), viewer %.1f ms" % (index + 1, frame_ms, shown[1], interval,
                                                               viewer_ms), flush=True)
        if index == 0:
            session.screenshot("image")
        # The next tap comes once the panorama is on screen, so the app is idle again.
        start = tap(session, CLEARING_ENTRY)
        panorama = session.wait_for(lambda: shown_after(log, start, "360"), "the panorama on screen", timeout=30,
                                    step=0.01)
        session_e2e.expect_messages(session, viewer, ["CloseContent", "ClearScreen", "LoadImage"], "the panorama")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("podium")
    parser.add_argument("content_server")
    parser.add_argument("viewer")
    parser.add_argument("--taps", type=int, default=10)
    parser.add_argument("--json", action="store_true")
    arguments = parser.parse_args()

    results = {"frame_ms": [], "viewer_ms": [], "frame_interval_ms": []}
    # The hook's file is named before the app starts, so it lies in a folder of its own, which also takes
    # the screenshots: the session removes its own folder when it passes, and this one goes too.
    scratch = tempfile.mkdtemp(prefix="podium-tap-bench-")
    shown_log = os.path.join(scratch, "shown.log")
    os.environ.setdefault("PODIUM_E2E_SHOTS", scratch)

    def scenario(session):
        measure(session, StampedViewer(session, arguments.viewer), shown_log, arguments.taps, results)

    status = podium_e2e.run(scenario, app=arguments.podium, server=arguments.content_server,
                            env={SHOWN_VARIABLE: shown_log},
                            app_args=["--link-port", str(session_e2e.LINK_PORT),
                                      "--announce-port", str(session_e2e.ANNOUNCE_PORT)])
    if status == 0:
        shutil.rmtree(scratch, ignore_errors=True)
    else:
        print("tap bench: the hook's log and the screenshots are kept in " + scratch)
    for name in ("frame_ms", "viewer_ms"):
        values = results[name]
        if values:
            print("%s: median %.1f, worst %.1f over %d taps" % (
                "tap to frame" if name == "frame_ms" else "tap to viewer", statistics.median(values),
                max(values), len(values)))
    if results["frame_interval_ms"]:
        print("the app's frame interval meanwhile: median %.1f ms" % statistics.median(results["frame_interval_ms"]))
    if arguments.json:
        print(json.dumps(results))
    return status if len(results["frame_ms"]) == arguments.taps else 1


SHOWN_VARIABLE = "PODIUM_TEST_HOOK_SHOWN_PICTURES"

if __name__ == "__main__":
    sys.exit(main())
