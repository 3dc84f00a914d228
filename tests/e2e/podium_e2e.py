"""Drives the real podium window app under Xvfb, as a person would: only synthetic mouse and key events
(xdotool) go in. Where to click comes from the app's controls report (PODIUM_CONTROLS_FILE): the
control ids, kinds, paths and window rectangles of what is on screen, rewritten a few times a second.

Everything stays on this machine: the content server listens on 127.0.0.1, and the app's link listens
and announces only on 127.0.0.1 (PODIUM_LINK_ADDRESSES), so nothing reaches a real network.

    from podium_e2e import Session, run
    def scenario(session):
        session.click("LOGIN_GUEST")
        session.wait_for(lambda: session.find("LOGOUT", hit=True))
        session.screenshot("signed-in")
    run(scenario)

Each wait is bounded and fails the test with what was on screen at the end. Screenshots go to the
folder in PODIUM_E2E_SHOTS (default: the run's temporary folder, kept when the test fails).
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback



class Failure(Exception):
    pass


def _tool(name):
    for folder in ("/usr/bin", "/bin"):
        path = os.path.join(folder, name)
        if os.access(path, os.X_OK):
            return path
    found = shutil.which(name)
    if not found:
        raise Failure(name + " is not installed (scripts/setup installs it)")
    return found


class Session:
    """One run: Xvfb, the content server with its sample catalogue, and the podium app."""

    def __init__(self, app, server, work, screen=(540, 960), confirm_after=2.0, env=None, server_args=(),
                 app_args=()):
        self.app = app
        self.server_bin = server
        self.work = work
        self.screen = screen
        self.confirm_after = confirm_after
        self.extra_env = env or {}
        self.server_args = list(server_args)
        self.app_args = list(app_args)
        self.processes = []
        self.shots = os.environ.get("PODIUM_E2E_SHOTS") or os.path.join(work, "shots")
        os.makedirs(self.shots, exist_ok=True)
        self.controls_file = os.path.join(work, "controls.json")
        self.window = None
        self.display = None
        self.server_url = None

    # --- Processes.

    def _spawn(self, name, argv, env=None, stdout=None):
        log = open(os.path.join(self.work, name + ".log"), "wb")
        process = subprocess.Popen(argv, env=env, stdout=stdout or log, stderr=log,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        self.processes.append((name, process))
        return process

    def start(self):
        self._start_display()
        self._start_server()
        self._start_app()
        return self

    def _start_display(self):
        read_end, write_end = os.pipe()
        width, height = self.screen
        argv = [_tool("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
                "-nolisten", "tcp", "-noreset"]
        log = open(os.path.join(self.work, "xvfb.log"), "wb")
        process = subprocess.Popen(argv, pass_fds=(write_end,), stdout=log, stderr=log,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(("xvfb", process))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise Failure("Xvfb did not start (see xvfb.log)")
        self.display = ":" + number.decode().strip()

    def _start_server(self):
        folder = os.path.join(self.work, "server")
        self._server_log = os.path.join(self.work, "content-server.out")
        out = open(self._server_log, "wb")
        self._spawn("content-server", [self.server_bin, "--folder", folder, "--generate", "--port", "0",
                                       "--host", "127.0.0.1", "--confirm-after", str(self.confirm_after)]
                    + self.server_args,
                    stdout=out)
        self.wait_for(lambda: self._listening(), "the content server to listen", timeout=60)
        self.server_url = self._listening()
        self.master_key = os.path.join(folder, "master.key")

    def _listening(self):
        try:
            with open(self._server_log, encoding="utf-8", errors="replace") as log:
                for line in log:
                    if line.startswith("listening: "):
                        return line[len("listening: "):].strip()
        except FileNotFoundError:
            pass
        return None

    def _start_app(self):
        key = os.path.join(self.work, "secure-prefs.key")
        if not os.path.exists(key):
            with open(key, "w") as out:
                out.write(os.urandom(32).hex() + "\n")
            os.chmod(key, 0o600)
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "PODIUM_DATA_DIR": os.path.join(self.work, "app-data"),
            "PODIUM_SERVER_URL": self.server_url,
            "PODIUM_CONTROLS_FILE": self.controls_file,
            "PODIUM_SECURE_PREFS_KEY_FILE": key,
            "PODIUM_CONTENT_MASTER_KEY_FILE": self.master_key,
            "SDL_AUDIODRIVER": "dummy",
            # The presenter's link and its announcement stay on loopback.
            "PODIUM_LINK_ADDRESSES": "127.0.0.1",
        })
        env.update(self.extra_env)
        self._app_process = self._spawn("podium", [self.app] + self.app_args, env=env)
        self.window = self.wait_for(self._find_window, "the podium window", timeout=60)
        self.xdotool("windowfocus", "--sync", self.window, check=False)
        self.wait_for(lambda: self.controls() is not None, "the first controls report", timeout=60)

    def _find_window(self):
        if self._app_process.poll() is not None:
            raise Failure("podium ended with status %s (see podium.log)" % self._app_process.returncode)
        result = self.xdotool("search", "--name", "^Podium$", check=False)
        ids = result.stdout.split()
        return ids[0].decode() if ids else None

    def stop(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for name, process in reversed(self.processes):
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self.processes = []

    # --- Reading the screen.

    def controls(self):
        """The last report, or None before the first."""
        try:
            with open(self.controls_file, encoding="utf-8") as report:
                return json.load(report)
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def find(self, key, hit=None, interactable=None, kind=None):
        """The first visible control whose id is key, or whose path ends with "/" + key."""
        report = self.controls() or {"controls": []}
        for control in report["controls"]:
            if control["id"] != key and not control["path"].endswith("/" + key) and control["path"] != key:
                continue
            if kind is not None and control["kind"] != kind:
                continue
            if hit is not None and control["hit"] != hit:
                continue
            if interactable is not None and control["interactable"] != interactable:
                continue
            return control
        return None

    def find_all(self, key):
        report = self.controls() or {"controls": []}
        return [c for c in report["controls"] if c["id"] == key or c["path"].endswith("/" + key)]

    def texts(self):
        report = self.controls() or {"texts": []}
        return report["texts"]

    def text_at(self, path_end):
        for entry in self.texts():
            if entry["path"].endswith(path_end):
                return entry["text"]
        return None

    def has_text(self, fragment):
        return any(fragment in entry["text"] for entry in self.texts())

    def text_entries(self, path_end):
        return [entry for entry in self.texts() if entry["path"].endswith(path_end)]

    def fills(self, path_end=""):
        report = self.controls() or {}
        return [entry for entry in report.get("fills", []) if entry["path"].endswith(path_end)]

    @staticmethod
    def same_row(first, second):
        """Whether two entries share a horizontal band (the same list row)."""
        return first["y"] < second["y"] + second["h"] and second["y"] < first["y"] + first["h"]

    @staticmethod
    def inside(inner, outer):
        return (outer["x"] <= inner["x"] + inner["w"] / 2 <= outer["x"] + outer["w"]
                and outer["y"] <= inner["y"] + inner["h"] / 2 <= outer["y"] + outer["h"])

    def row_of(self, text, row_key, text_path_end="/Name"):
        """The row control (row_key) holding the label that shows `text`."""
        for label in self.text_entries(text_path_end):
            if label["text"] != text:
                continue
            for row in self.find_all(row_key):
                if self.inside(label, row):
                    return row
        return None

    def in_row_of(self, key, text, row_key="PLAYLIST_ROW", text_path_end="/Name", **conditions):
        """The control `key` inside the row whose label shows `text`."""
        row = self.row_of(text, row_key, text_path_end)
        if not row:
            return None
        for control in self.find_all(key):
            if self.inside(control, row) and all(control.get(k) == v for k, v in conditions.items()):
                return control
        return None

    def fill_in_row_of(self, text, row_key="PLAYLIST_ROW", path_end="", text_path_end="/Name"):
        """The fill amount inside the row whose label shows `text`, or None when no fill is drawn there."""
        row = self.row_of(text, row_key, text_path_end)
        if not row:
            return None
        for fill in self.fills(path_end):
            if self.inside(fill, row):
                return fill["amount"]
        return None

    def wait_for(self, predicate, what="the condition", timeout=30.0, step=0.1):
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
            time.sleep(step)

    def wait_control(self, key, timeout=30.0, **conditions):
        """Waits until the control is on screen and reachable (nothing covers its centre)."""
        conditions.setdefault("hit", True)
        return self.wait_for(lambda: self.find(key, **conditions), "control " + key, timeout)

    # --- Acting.

    def xdotool(self, *args, check=True):
        env = dict(os.environ, DISPLAY=self.display)
        result = subprocess.run([_tool("xdotool")] + list(args), env=env, capture_output=True)
        if check and result.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result

    def click_at(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(int(x)), str(int(y)))
        self.xdotool("click", "1")

    def click(self, key, timeout=30.0, **conditions):
        """Waits for an interactable, reachable control and clicks its centre."""
        conditions.setdefault("interactable", True)
        control = self.wait_control(key, timeout, **conditions)
        self.click_at(control["x"] + control["w"] / 2, control["y"] + control["h"] / 2)
        return control

    def click_control(self, control):
        self.click_at(control["x"] + control["w"] / 2, control["y"] + control["h"] / 2)

    def key(self, *names):
        self.xdotool("key", "--window", self.window, *names)

    def scroll(self, control, steps, down=True):
        """Turns the mouse wheel over a control."""
        self.xdotool("mousemove", "--window", self.window, str(int(control["x"] + control["w"] / 2)),
                     str(int(control["y"] + control["h"] / 2)))
        self.xdotool("click", "--repeat", str(steps), "--delay", "30", "5" if down else "4")

    def leave_and_return(self):
        """Takes the window away and gives it back, as leaving for the dialler and coming back does."""
        self.xdotool("windowunmap", "--sync", self.window)
        time.sleep(0.3)
        self.xdotool("windowmap", "--sync", self.window)
        # Without a window manager nobody hands the focus back; the app pauses while unfocused.
        self.xdotool("windowfocus", "--sync", self.window)

    def screenshot(self, name):
        """Saves the window as shots/<name>.png and fails when it shows one flat colour."""
        path = os.path.join(self.shots, name + ".png")
        env = dict(os.environ, DISPLAY=self.display)
        # xwd only reads the window's pixels. ImageMagick's import, used here before, now and then made the
        # server close the app's own connection while it grabbed the window.
        dump = os.path.join(self.work, "screenshot.xwd")
        subprocess.run([_tool("xwd"), "-silent", "-id", str(self.window), "-out", dump], env=env, check=True,
                       capture_output=True)
        subprocess.run([_tool("convert"), "xwd:" + dump, path], check=True, capture_output=True)
        raw = subprocess.run([_tool("convert"), path, "-resize", "135x240!", "rgb:-"],
                             capture_output=True, check=True).stdout
        colours = {raw[index:index + 3] for index in range(0, len(raw), 3)}
        if len(colours) < 8:
            raise Failure("the screenshot %s is blank (%d colours)" % (path, len(colours)))
        print("e2e: screenshot " + path)
        return path


def run(scenario, app=None, server=None, **session_options):
    """Runs a scenario in its own session; exits 0 when it passes, 1 with the reason when it fails."""
    app = app or os.environ.get("PODIUM_APP") or sys.argv[1]
    server = server or os.environ.get("PODIUM_CONTENT_SERVER") or sys.argv[2]
    work = tempfile.mkdtemp(prefix="podium-e2e-")
    session = Session(app, server, work, **session_options)
    passed = False
    try:
        session.start()
        scenario(session)
        passed = True
    except Exception as error:
        print("e2e: FAILED: %s" % error)
        traceback.print_exc()
        report = session.controls()
        if report:
            print("e2e: on screen at the end:")
            for control in report["controls"]:
                print("    %(kind)s %(id)r %(path)s hit=%(hit)s interactable=%(interactable)s" % control)
            for text in report["texts"]:
                print("    text %r at %s" % (text["text"], text["path"]))
        try:
            if session.window:
                session.screenshot("failure")
        except Exception:
            pass
    finally:
        session.stop()
    if passed:
        print("e2e: passed; screenshots in " + session.shots)
        if os.environ.get("PODIUM_E2E_SHOTS"):
            shutil.rmtree(work, ignore_errors=True)
        return 0
    print("e2e: logs and screenshots kept in " + work)
    return 1
