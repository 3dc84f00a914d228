"""Turns the real window: the login screen stands in two columns in a wide window, the keypad beside the
number, and goes back to one column in a tall one; after
signing in by call, on the playlists screen and on the session screen resizes
the window with xdotool to landscape (960 x 540) and back to portrait (540 x 960). After each turn every
control and label on screen lies inside the window, the screen is laid out for the new shape (the session's
media beside its entries when wide, above them when tall), and a screenshot is saved."""

import sys

import login_e2e
import playlists_e2e
import podium_e2e

DEMO = playlists_e2e.DEMO
PORTRAIT = (540, 960)
LANDSCAPE = (960, 540)


def outside(session, size):
    """The controls and labels that lie (partly) outside a window of this size."""
    report = session.controls() or {"controls": [], "texts": []}
    width, height = size
    found = []
    for entry in report["controls"] + report["texts"]:
        if (entry["x"] < -1 or entry["y"] < -1 or entry["x"] + entry["w"] > width + 1
                or entry["y"] + entry["h"] > height + 1):
            found.append("%s %r at %d,%d %dx%d" % (entry.get("id") or entry.get("text"), entry["path"], entry["x"],
                                                    entry["y"], entry["w"], entry["h"]))
    return found


def turn(session, size, laid_out, name):
    """Resizes the window, waits for a report of the new size that `laid_out` accepts, and checks it."""
    width, height = size
    # The window opens centred; from the screen's corner it fits the square screen both ways round.
    session.xdotool("windowmove", "--sync", session.window, "0", "0", check=False)
    session.xdotool("windowsize", "--sync", session.window, str(width), str(height), check=False)

    def ready():
        report = session.controls() or {}
        screen = report.get("screen", {})
        return screen.get("w") == width and screen.get("h") == height and laid_out()

    try:
        session.wait_for(ready, "the %dx%d layout of %s" % (width, height, name), timeout=30)
    except podium_e2e.Failure:
        report = session.controls() or {}
        print("e2e: the window reports %s" % report.get("screen"))
        for control in report.get("controls", []):
            print("e2e:   %(id)s %(path)s at %(x)d,%(y)d %(w)dx%(h)d" % control)
        raise
    check_at_rest(session, size, name)


def check_at_rest(session, size, name):
    """Once what moved has come to rest: nothing outside the window; saves a screenshot."""
    frame = session.controls()["frame"]
    session.wait_for(lambda: session.controls()["frame"] > frame + 10, "%s to come to rest" % name)
    found = outside(session, size)
    if found:
        raise podium_e2e.Failure("%s at %dx%d draws outside the window:\n  %s" % (name, size[0], size[1],
                                                                                  "\n  ".join(found)))
    session.screenshot(name + ("-landscape" if size[0] > size[1] else "-portrait"))


def rows_fill_the_width(session, width):
    rows = session.find_all("PLAYLIST_ROW")
    return bool(rows) and all(row["w"] > width * 0.8 for row in rows)


def media_beside_entries(session):
    pause = session.find("STOP_CONTENT")
    entry = session.find("Entry 1")
    return pause and entry and pause["x"] + pause["w"] <= entry["x"]


def media_above_entries(session):
    pause = session.find("STOP_CONTENT")
    entry = session.find("Entry 1")
    return pause and entry and pause["y"] + pause["h"] <= entry["y"] and entry["w"] > PORTRAIT[0] * 0.8


def login_keypad_beside_the_number(session):
    """Wide, the keypad's keys stand left of the number field, level with it."""
    field = session.find("PhoneField", kind="surface")
    key = session.find("NUM_KEY_5")
    return (field and key and key["x"] + key["w"] < field["x"] and key["y"] < field["y"] + field["h"]
            and key["y"] + key["h"] > field["y"])


def login_keypad_under_the_number(session, width):
    """Tall, the field spans most of the window with the keypad under it."""
    field = session.find("PhoneField", kind="surface")
    key = session.find("NUM_KEY_5")
    return field and key and field["w"] > width * 0.7 and key["y"] > field["y"] + field["h"]


def scenario(session):
    session.click("PhoneField", kind="surface")
    session.wait_control("NUM_KEY_5")
    turn(session, LANDSCAPE, lambda: login_keypad_beside_the_number(session), "login")
    turn(session, PORTRAIT, lambda: login_keypad_under_the_number(session, PORTRAIT[0]), "login")
    session.click("CLOSE_NUM_KEYBOARD")
    session.wait_for(lambda: not session.find("NUM_KEY_5", hit=True), "the keypad to close")
    login_e2e.sign_in_by_call(session)
    playlists_e2e.see_playlists(session)

    for size in (LANDSCAPE, PORTRAIT, LANDSCAPE):
        turn(session, size, lambda size=size: rows_fill_the_width(session, size[0]), "playlists")
    # The panels over the playlists, wide: inside the window, then closed again.
    for open_id, shown_id, name in (("SHOW_TAGS", "CLOSE_TAGS", "tags"), ("SETTINGS", "SETTINGS_BACK", "settings")):
        session.click(open_id)
        session.wait_control(shown_id)
        check_at_rest(session, LANDSCAPE, name)
        session.click(shown_id)
        session.wait_for(lambda: not session.find(shown_id, hit=True), "the %s panel to close" % name)
    # The preview of a locked playlist: its header block beside its entries.
    playlists_e2e.preview_locked(session, lambda session: check_at_rest(session, LANDSCAPE, "preview"))
    # Still usable when wide: the demo playlist downloads and opens from its row.
    button = session.wait_for(lambda: session.in_row_of("PLAYLIST_DOWNLOAD", DEMO, hit=True), "the download button")
    session.click_control(button)
    session.wait_for(lambda: session.in_row_of("PLAYLIST_CLEAR", DEMO, hit=True), "the download to finish",
                     timeout=120)
    session.click_control(session.wait_for(lambda: session.row_of(DEMO, "PLAYLIST_ROW"), "the demo row"))
    session.wait_control("STOP_PLAYLIST", timeout=30)
    session.wait_for(lambda: session.find("Entry 1", hit=True), "the session's rows", timeout=30)

    turn(session, LANDSCAPE, lambda: media_beside_entries(session), "session")
    turn(session, PORTRAIT, lambda: media_above_entries(session), "session")
    turn(session, LANDSCAPE, lambda: media_beside_entries(session), "session")
    turn(session, PORTRAIT, lambda: media_above_entries(session), "session")

    # The quiz, wide: its pages right of the media.
    turn(session, LANDSCAPE, lambda: media_beside_entries(session), "session")
    session.click_control(session.wait_control("Entry 5"))
    session.wait_control("QUIZ_NEXT", timeout=30)
    session.wait_for(lambda: session.has_text("Вопрос (1 из 2)"), "the first question")
    session.click("Option 1")
    check_at_rest(session, LANDSCAPE, "quiz")
    session.click("QUIZ_CLOSE")
    session.wait_for(lambda: not session.find("QUIZ_CLOSE", hit=True), "the quiz to close")

    session.click("STOP_PLAYLIST")
    session.wait_for(lambda: DEMO in playlists_e2e.row_names(session) and not session.find("STOP_PLAYLIST", hit=True),
                     "the playlists again")


if __name__ == "__main__":
    # The screen is square, so the window fits both ways round.
    sys.exit(podium_e2e.run(scenario, screen=(960, 960), server_args=["--extra-playlists", "12"]))
