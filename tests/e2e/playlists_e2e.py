"""The main path through the real window: sign in by call, see the playlists, scroll the long list,
filter by a tag, download a playlist while watching its fill, open the content preview of a locked
catalogue playlist, and sign out."""

import sys

import login_e2e
import podium_e2e

DEMO = "Демонстрация"


def row_names(session):
    return [entry["text"] for entry in session.text_entries("/PlaylistRow/Card/Name")]


def see_playlists(session):
    session.wait_for(lambda: DEMO in row_names(session), "the demo playlist in the list", timeout=60)
    session.wait_for(lambda: len(row_names(session)) >= 5, "a screenful of playlists")
    session.screenshot("playlists")
    # The list is longer than the screen: scrolling shows rows that were not there, on reused row objects.
    before = set(row_names(session))
    session.scroll(session.find("PLAYLIST_ROW"), 12)
    session.wait_for(lambda: set(row_names(session)) - before, "new rows after scrolling")
    session.scroll(session.find("PLAYLIST_ROW"), 40, down=False)
    session.wait_for(lambda: DEMO in row_names(session), "the top of the list again")


def filter_by_tag(session):
    session.click("SHOW_TAGS")
    session.wait_control("TAG", kind="toggle")
    session.screenshot("tags")
    history = None
    for entry in session.text_entries("/TagRow/Name"):
        if entry["text"] == "История":
            history = entry
    if not history:
        raise podium_e2e.Failure("the tag panel has no row for the tag in use")
    rows_before = len(row_names(session))
    session.click_at(history["x"] + 10, history["y"] + history["h"] / 2)
    session.wait_for(lambda: session.text_at("TagsButton/Title") == "Теги (1)", "the tag count in the title")
    session.wait_control("CLEAR_TAGS")
    session.wait_for(lambda: not session.find("TAG"), "the tag panel to close")
    # Only playlists with the tag are left, and the demo playlist has no such tag.
    session.wait_for(lambda: DEMO not in row_names(session), "the list filtered by the tag")
    if not row_names(session):
        raise podium_e2e.Failure("no playlist carries the chosen tag")
    session.screenshot("filtered-by-tag")
    session.click("CLEAR_TAGS")
    session.wait_for(lambda: session.text_at("TagsButton/Title") == "Теги", "the tag filter cleared")
    session.wait_for(lambda: DEMO in row_names(session) and len(row_names(session)) >= rows_before,
                     "the whole list again")


def download_demo(session):
    button = session.wait_for(lambda: session.in_row_of("PLAYLIST_DOWNLOAD", DEMO, hit=True), "the download button")
    session.click_control(button)
    session.wait_for(lambda: session.in_row_of("PLAYLIST_ABORT", DEMO, hit=True), "the abort button while downloading")
    amounts = []

    def done():
        amount = session.fill_in_row_of(DEMO, path_end="/ProgressFill")
        if amount is not None and session.in_row_of("PLAYLIST_ABORT", DEMO):
            amounts.append(amount)
        return session.in_row_of("PLAYLIST_CLEAR", DEMO, hit=True)

    session.wait_for(lambda: any(0.0 < amount < 1.0 for amount in amounts) or done(), "the fill to move", timeout=60,
                     step=0.05)
    session.screenshot("downloading")
    session.wait_for(done, "the download to finish (the clear button)", timeout=120, step=0.05)
    if not any(amount > 0.0 for amount in amounts):
        raise podium_e2e.Failure("the fill never moved: %r" % amounts)
    if amounts != sorted(amounts):
        raise podium_e2e.Failure("the fill went backwards: %r" % amounts)
    print("e2e: the fill went through %s" % ", ".join("%.2f" % amount for amount in sorted(set(amounts))))
    session.screenshot("downloaded")


def locked_rows(session):
    """Names of the rows on screen that have no download area: catalogue entries the user lacks."""
    names = []
    for label in session.text_entries("/PlaylistRow/Card/Name"):
        row = session.row_of(label["text"], "PLAYLIST_ROW")
        # Only rows wholly in view: a row cut by the list's edge may hide its buttons.
        if row and row["hit"] and row["h"] >= 95 and not any(session.inside(button, row) for key in
                                          ("PLAYLIST_DOWNLOAD", "PLAYLIST_ABORT", "PLAYLIST_CLEAR")
                                          for button in session.find_all(key)):
            names.append(label["text"])
    return names


def preview_locked(session, on_preview=None):
    """Opens the preview of a locked catalogue entry and closes it; on_preview(session) runs while it shows."""
    session.click("PLAYLISTS_PREVIEW")
    session.wait_for(lambda: (session.find("PLAYLISTS_PREVIEW") or {}).get("on"), "the catalogue tab")
    session.wait_for(lambda: DEMO in row_names(session), "the catalogue list", timeout=30)
    # The entries the user lacks come last.
    session.scroll(session.find("PLAYLIST_ROW"), 200)
    locked = session.wait_for(lambda: locked_rows(session), "a locked row at the end of the catalogue")
    name = locked[-1]
    session.screenshot("catalogue")
    session.click_control(session.row_of(name, "PLAYLIST_ROW"))
    session.wait_control("CLOSE_CONTENT_PREVIEW")
    # The header block stands beside the entries (under ContentPreview/Wide) when the window is wide.
    session.wait_for(lambda: session.text_at("/Header/Name/Text") == name, "the preview's playlist name")
    session.wait_for(lambda: len(session.text_entries("/EntryRow/Name")) == 2, "the preview's two entries")
    session.wait_for(lambda: session.has_text("Викторина") or session.has_text("Слайд-шоу"), "the entry's badge")
    session.screenshot("content-preview")
    if on_preview:
        on_preview(session)
    session.click("CLOSE_CONTENT_PREVIEW")
    session.wait_for(lambda: name in row_names(session) and not session.find("CLOSE_CONTENT_PREVIEW", hit=True),
                     "the playlists again")
    session.click("PLAYLISTS_AVAILABLE")


def scenario(session):
    login_e2e.sign_in_by_call(session)
    see_playlists(session)
    filter_by_tag(session)
    download_demo(session)
    preview_locked(session)
    login_e2e.sign_out(session)
    session.screenshot("signed-out")


if __name__ == "__main__":
    sys.exit(podium_e2e.run(scenario, server_args=["--extra-playlists", "44", "--file-rate", "300000"]))
