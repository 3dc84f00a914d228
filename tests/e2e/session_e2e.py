"""The whole app through the real window with a real viewer: sign in by call, download and open the
demo playlist, connect tools/viewer by its id in the viewer dialog, tap an image, the video (and pause it
with a tap on the picture), the model and the quiz, answer the quiz, change the language, stop the
playlist and sign out. The viewer's printed messages are checked for each entry in order, and the content
server's record for the play and balance events."""

import os
import socket
import subprocess
import sys

import login_e2e
import playlists_e2e
import podium_e2e

VIEWER_ID = "7"
DEMO = playlists_e2e.DEMO


def free_port(kind):
    """A port of the kind (socket.SOCK_STREAM or SOCK_DGRAM) that is free on 127.0.0.1 just now, so that
    runs beside this one (other tests, a demo) keep their own link."""
    with socket.socket(socket.AF_INET, kind) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


LINK_PORT = free_port(socket.SOCK_STREAM)
ANNOUNCE_PORT = free_port(socket.SOCK_DGRAM)


class Viewer:
    """tools/viewer beside the app, on loopback; its printed lines are read from its output file."""

    def __init__(self, session, binary):
        self.output = os.path.join(session.work, "viewer.out")
        cache = os.path.join(session.work, "viewer-cache")
        os.makedirs(cache, exist_ok=True)
        session._spawn("viewer", [binary, "--id", VIEWER_ID, "--cache", cache, "--presenter", "127.0.0.1",
                                  "--port", str(LINK_PORT), "--announce-port", str(ANNOUNCE_PORT)],
                       env=dict(os.environ, PODIUM_LINK_ADDRESSES="127.0.0.1"), stdout=open(self.output, "wb"))
        self.seen = 0

    def lines(self):
        try:
            with open(self.output, encoding="utf-8", errors="replace") as out:
                return [line.rstrip("\n") for line in out]
        except FileNotFoundError:
            return []

    def new_lines(self):
        lines = self.lines()
        fresh = lines[self.seen:]
        return fresh

    def take(self):
        fresh = self.new_lines()
        self.seen += len(fresh)
        return fresh


def types(lines):
    return [line.split(" ", 1)[0] for line in lines]


def expect_messages(session, viewer, expected, what):
    """Waits until the viewer has printed the expected message types, in order, after what it printed
    before; other messages may come between them."""

    def arrived():
        got = types(viewer.new_lines())
        position = 0
        for name in got:
            if position < len(expected) and name == expected[position]:
                position += 1
        return position == len(expected)

    session.wait_for(arrived, "the viewer to print %s for %s" % (", ".join(expected), what), timeout=30)
    lines = viewer.take()
    print("e2e: viewer after %s: %s" % (what, " | ".join(lines)))
    return lines


def download_demo(session):
    button = session.wait_for(lambda: session.in_row_of("PLAYLIST_DOWNLOAD", DEMO, hit=True), "the download button")
    session.click_control(button)
    session.wait_for(lambda: session.in_row_of("PLAYLIST_CLEAR", DEMO, hit=True), "the download to finish",
                     timeout=120)
    session.screenshot("downloaded")


def open_demo(session):
    session.click_control(session.wait_for(lambda: session.row_of(DEMO, "PLAYLIST_ROW"), "the demo row"))
    session.wait_control("STOP_PLAYLIST", timeout=30)
    session.wait_for(lambda: session.find("Entry 1", hit=True), "the session's rows", timeout=30)
    session.screenshot("session")


def connect_viewer(session, viewer):
    session.wait_for(lambda: "connected" in " ".join(viewer.lines()) or session.find("VIEWER", hit=True),
                     "the headset button once the viewer's link is up", timeout=60)
    session.click("VIEWER")
    field = session.wait_for(lambda: next(iter(session.text_entries("Viewer Id/Placeholder")), None),
                             "the viewer id field")
    # Typed through the X server's test extension into the focused window, as a keyboard types; the
    # field takes keys once the click has focused it, so the click comes first and the text is checked.
    session.click_at(field["x"] + field["w"] / 2, field["y"] + field["h"] / 2)

    def typed():
        if session.text_at("Viewer Id/Text") == VIEWER_ID:
            return True
        session.click_at(field["x"] + field["w"] / 2, field["y"] + field["h"] / 2)
        for key in ["BackSpace"] * 4 + list(VIEWER_ID):
            session.xdotool("key", key)
        return False

    session.wait_for(typed, "the viewer id in its field", step=0.5)
    session.screenshot("viewer-dialog")
    session.click("Connect")
    session.wait_control("VR_VIEWER_DOWNLOAD", timeout=30)
    expect_messages(session, viewer, ["AcceptConnection", "ServerUrl"], "the connection")


def tap_entry(session, entry):
    """Taps the entry's row, turning the wheel over the list until the row is in view."""
    key = "Entry %d" % entry

    def in_view():
        row = session.find(key, hit=True)
        if row:
            return row
        rows = [control for control in (session.controls() or {"controls": []})["controls"]
                if control["path"].rsplit("/", 1)[-1].startswith("Entry ") and control["hit"]]
        if rows:
            session.scroll(rows[-1], 2, down=int(rows[-1]["path"].rsplit(" ", 1)[-1]) < entry)
        return None

    session.click_control(session.wait_for(in_view, "control " + key, step=0.3))


def present_entries(session, viewer):
    tap_entry(session, 1)
    expect_messages(session, viewer, ["CloseContent", "ClearScreen", "LoadImage"], "the image")
    session.screenshot("image")
    tap_entry(session, 2)
    expect_messages(session, viewer, ["CloseContent", "ClearScreen", "PlayVideo"], "the video")
    session.screenshot("video")
    media = session.wait_control("Player", kind="surface")
    session.click_at(media["x"] + media["w"] / 2, media["y"] + media["h"] / 2)
    expect_messages(session, viewer, ["PauseMedia"], "a tap on the video")
    tap_entry(session, 3)
    expect_messages(session, viewer, ["CloseContent", "ClearScreen", "LoadModel"], "the model")
    show_model(session)
    play_model_clip(session, viewer)
    model_full_screen(session)


# The model view's picture: its window rectangle comes from the controls report (a surface).
MODEL_PICTURE = "Media/ScreenParent/Screen"
# The model camera's clear colour, where the picture shows no model and no surroundings.
MODEL_BACKGROUND = (33, 36, 46)


def picture_pixels(session, name, control):
    """Saves the window as <name>.png and returns the RGB pixels inside the control's rectangle."""
    path = session.screenshot(name)
    geometry = "%dx%d+%d+%d" % (control["w"], control["h"], control["x"], control["y"])
    raw = subprocess.run([podium_e2e._tool("convert"), path, "-crop", geometry, "+repage", "rgb:-"], capture_output=True,
                         check=True).stdout
    return [tuple(raw[index:index + 3]) for index in range(0, len(raw) - 2, 3)]


def show_model(session):
    """The media area shows the model view's picture once the model is placed, with its controls, and a
    drag across it turns the model."""
    picture = session.wait_control(MODEL_PICTURE, kind="surface", timeout=60)
    media = session.find("Player", kind="surface")
    if not media or not session.inside(picture, media) or picture["w"] != media["w"]:
        raise podium_e2e.Failure("the model's picture %s is not in the media area %s" % (picture, media))
    for control in ("MODEL_RESET_VIEW", "FULLSCREEN"):
        session.wait_control(control)
    pixels = picture_pixels(session, "model", picture)
    if len(set(pixels)) < 64:
        raise podium_e2e.Failure("the model's picture is blank (%d colours)" % len(set(pixels)))
    drawn = sum(1 for pixel in pixels if max(abs(a - b) for a, b in zip(pixel, MODEL_BACKGROUND)) > 24)
    if drawn < len(pixels) // 50:
        raise podium_e2e.Failure("the model's picture shows almost nothing but its background (%d of %d pixels)"
                                 % (drawn, len(pixels)))
    print("e2e: the model's picture at %(x)d,%(y)d %(w)dx%(h)d" % picture
          + " draws %d of %d pixels, %d colours" % (drawn, len(pixels), len(set(pixels))))

    # One finger (the mouse button) turns the model: a drag across the picture's middle, paced as a hand
    # moves, so the app sees the button held over several frames.
    x, y = int(picture["x"] + picture["w"] * 0.35), int(picture["y"] + picture["h"] * 0.5)
    drag = ["mousemove", "--window", session.window, str(x), str(y), "mousedown", "1"]
    for step in range(1, 11):
        drag += ["sleep", "0.03", "mousemove", "--window", session.window, str(x + step * 15), str(y)]
    session.xdotool(*(drag + ["sleep", "0.03", "mouseup", "1"]))
    session.wait_for(lambda: picture_pixels(session, "model-turned", picture) != pixels, "the drag to turn the model")


def play_model_clip(session, viewer):
    """The clip list opens over the picture; a clip plays on the viewer too, and stops again."""
    session.click("Animations_LIST")
    clip = session.wait_control("MODEL_ANIMATION", interactable=True)
    session.screenshot("model-clips")
    session.click_control(clip)
    expect_messages(session, viewer, ["ModelAnimation"], "a clip of the model")
    session.click_control(session.wait_control("MODEL_ANIMATION", interactable=True))
    expect_messages(session, viewer, ["ModelAnimation"], "the clip stopped")
    session.click("Animations_LIST")


def model_full_screen(session):
    """Full screen takes the whole window for the picture; its exit puts it back in the media area."""
    # The window turns to landscape where it stands: at the screen's left edge it stays on the screen.
    session.xdotool("windowmove", "--sync", session.window, "0", "0")
    session.click("FULLSCREEN")
    full = session.wait_for(lambda: (lambda picture: picture if picture and picture["h"] > picture["w"] / 2 + 1
                                     else None)(session.find("ScreenParentFullScreen/Screen", kind="surface")),
                            "the model's picture full screen")
    exit_button = session.wait_control("FULLSCREEN_EXIT")
    screen = session.controls()["screen"]
    session.screenshot("model-fullscreen")
    print("e2e: the model's picture full screen at %(x)d,%(y)d %(w)dx%(h)d" % full
          + " in a %(w)dx%(h)d window" % screen + ", its exit at %(x)d,%(y)d" % exit_button)
    if (full["x"], full["y"], full["w"], full["h"]) != (0, 0, int(screen["w"]), int(screen["h"])):
        raise podium_e2e.Failure("the model's picture does not fill the window in full screen")
    session.click("FULLSCREEN_EXIT")
    session.wait_control(MODEL_PICTURE, kind="surface")
    session.wait_control("FULLSCREEN")


def model_hidden(session, what):
    session.wait_for(lambda: not session.find(MODEL_PICTURE), "the model's picture to go with " + what)


def present_the_rest(session, viewer):
    """The demo's run: the entries the test leaves out, so every kind of the catalogue is shown."""
    tap_entry(session, 4)
    expect_messages(session, viewer, ["CloseContent", "ClearScreen", "PlayAudio"], "the slideshow")
    session.screenshot("slideshow")
    tap_entry(session, 6)
    # The entry's sound starts before its picture is asked for.
    expect_messages(session, viewer, ["CloseContent", "ClearScreen", "PlayAudio", "LoadImage"],
                    "the 360-degree picture with its sound")
    session.screenshot("panorama")
    tap_entry(session, 7)
    expect_messages(session, viewer, ["CloseContent", "ClearScreen"], "the app entry")
    session.screenshot("app")


def settled(session, finder, what):
    """What finder returns once two reports in a row put it at the same place: the quiz lays out the rows
    of each question anew and a drop-down lays out its list, and a click at a place before that lands on
    whatever was there."""

    def steady():
        entry = finder()
        if not entry:
            return None
        frame = (session.controls() or {}).get("frame")
        session.wait_for(lambda: (session.controls() or {}).get("frame", frame) != frame, "a newer controls report")
        again = finder()
        return again if again and all(again[k] == entry[k] for k in ("x", "y", "w", "h")) else None

    return session.wait_for(steady, what + " to settle")


def click_settled(session, key):
    session.click_control(settled(session, lambda: session.find(key, hit=True, interactable=True), "control " + key))


def answer_quiz(session, viewer):
    tap_entry(session, 5)
    model_hidden(session, "the quiz")
    session.wait_control("QUIZ_NEXT", timeout=30)
    session.wait_for(lambda: session.has_text("Вопрос (1 из 2)"), "the first question")
    expect_messages(session, viewer, ["LoadImage"], "the quiz's first question")
    click_settled(session, "Option 1")
    session.screenshot("quiz")
    click_settled(session, "QUIZ_NEXT")
    session.wait_for(lambda: session.has_text("Вопрос (2 из 2)"), "the second question")
    # The player closes the picture; it plays nothing for an item without a picture, sound included.
    expect_messages(session, viewer, ["CloseContent"], "the quiz's sound question")
    click_settled(session, "Option 1")
    click_settled(session, "Option 3")
    click_settled(session, "QUIZ_NEXT")
    session.wait_for(lambda: session.has_text("Результат (2 из 2)"), "the results")
    session.screenshot("quiz-results")
    session.click("QUIZ_CLOSE")
    session.wait_for(lambda: not session.find("QUIZ_CLOSE", hit=True), "the quiz to close")


def check_server_record(session):
    def events_arrived():
        with open(session._server_log, encoding="utf-8", errors="replace") as log:
            return sum(1 for line in log if "add-events" in line)

    count = session.wait_for(events_arrived, "the usage events at the content server", timeout=60)
    print("e2e: the content server took %d add-events uploads" % count)


def change_language(session):
    session.click("SETTINGS")
    # The panel takes taps once it has come in.
    session.wait_control("SETTINGS_BACK", interactable=True)
    caption = settled(session, lambda: next(iter(session.text_entries("Dropdown/Label")), None), "the language")
    session.click_control(caption)
    english = settled(session, lambda: next((entry for entry in session.texts() if entry["text"] == "English"), None),
                      "the English option")
    session.click_control(english)
    session.wait_for(lambda: session.has_text("Settings"), "the settings title in English")
    session.screenshot("settings-english")
    session.click("SETTINGS_BACK")
    # The playlists screen's tag title follows the language too.
    session.wait_for(lambda: session.text_at("TagsButton/Title") == "Tags", "the tag title in English")


def scenario(session, viewer_binary):
    viewer = Viewer(session, viewer_binary)
    login_e2e.sign_in_by_call(session)
    session.wait_for(lambda: DEMO in playlists_e2e.row_names(session), "the demo playlist", timeout=60)
    session.screenshot("playlists")
    download_demo(session)
    open_demo(session)
    connect_viewer(session, viewer)
    present_entries(session, viewer)
    if os.environ.get("PODIUM_E2E_EVERY_ENTRY") == "1":
        present_the_rest(session, viewer)
    answer_quiz(session, viewer)
    check_server_record(session)
    session.click("STOP_PLAYLIST")
    session.wait_for(lambda: DEMO in playlists_e2e.row_names(session) and not session.find("STOP_PLAYLIST", hit=True),
                     "the playlists again")
    session.screenshot("playlists-after-session")
    change_language(session)
    login_e2e.sign_out(session)


if __name__ == "__main__":
    viewer_binary = os.environ.get("PODIUM_VIEWER") or sys.argv[3]
    # The screen is wide enough for the window turned to landscape, as the model's full screen turns it.
    sys.exit(podium_e2e.run(lambda session: scenario(session, viewer_binary), screen=(960, 960),
                            app_args=["--link-port", str(LINK_PORT), "--announce-port", str(ANNOUNCE_PORT)]))
