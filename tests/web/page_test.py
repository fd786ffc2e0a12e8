#!/usr/bin/env python3
"""End-to-end test of the web page in headless Chromium:
  - the picture after 600 frames at a fixed start time (fast=1) equals the native screenshot,
    pixel for pixel, and the same for "/B /S" after 300 frames;
  - ESC held ends the run, the page shows its restart control, and Enter starts a new run;
  - keys on the page's own controls do not reach the program;
  - a hidden tab draws nothing and does not catch up when it is shown again.
Usage: page_test.py WEB_DIR ZAV_EXECUTABLE"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_browser import Browser, PageServer, decode_data_url, decode_png  # noqa: E402

START = "1993-04-01T21:30:00"


def native_picture(zav, frames, program_args, folder):
    shot = os.path.join(folder, "native-%d.png" % frames)
    subprocess.run([zav, "--headless", "--fast", "--time", START.replace("T", " "),
                    "--frames", str(frames), "--screenshot", shot] + program_args,
                   check=True, stdout=subprocess.DEVNULL)
    with open(shot, "rb") as f:
        return decode_png(f.read())


def first_difference(a, b):
    for y, (row_a, row_b) in enumerate(zip(a[2], b[2])):
        if row_a != row_b:
            x = next(i for i in range(len(row_a)) if row_a[i] != row_b[i]) // 3
            return "first difference at (%d, %d)" % (x, y)
    return "sizes %dx%d and %dx%d" % (a[0], a[1], b[0], b[1])


def check_picture(browser, base, zav, frames, program_args, folder):
    query = "time=%s&fast=1&frames=%d" % (START, frames)
    if program_args:
        query += "&args=" + "%20".join(a.replace("/", "%2F") for a in program_args)
    browser.navigate(base + "?" + query)
    url = browser.wait_for("location.search === %r && "
                           "document.getElementById('zav-picture')?.textContent" % ("?" + query),
                           120, "the picture of " + query)
    page = decode_data_url(url)
    native = native_picture(zav, frames, program_args, folder)
    same = page[:2] == native[:2] and page[2] == native[2]
    print("%s: %s" % (query, "same as native" if same else "DIFFERS: " +
                      first_difference(page, native)))
    return same


def check_escape(browser, base):
    browser.navigate(base + "?time=" + START)
    browser.wait_for("location.search === '?time=%s' && " % START +
                     "document.body?.dataset.state === 'running' && "
                     "document.body.dataset.firstFrameMs !== undefined", 60, "the first frame")
    browser.key("rawKeyDown", "Escape", "Escape", 27)
    ended = "document.body.dataset.state === 'ended' && " \
            "document.getElementById('zav-restart').offsetParent !== null"
    browser.wait_for(ended, 30, "the ended state with its restart control")
    browser.key("keyUp", "Escape", "Escape", 27)
    browser.key("rawKeyDown", "Enter", "Enter", 13)
    browser.key("keyUp", "Enter", "Enter", 13)
    browser.wait_for("document.body.dataset.state === 'running'", 10, "a new run after Enter")
    print("ESC held: the run ended, the restart control showed, Enter started a new run")
    return True


def check_controls(browser, base):
    """Keys on the page's own controls never reach the program: ESC held on a focused button
    leaves the run going. A click on "/B" starts the run again with the option, and hands the
    keys back to the program."""
    browser.navigate(base + "?time=" + START + "&controls=1")
    browser.wait_for("location.search.endsWith('controls=1') && "
                     "document.body?.dataset.firstFrameMs !== undefined", 60, "the first frame")
    browser.evaluate("document.getElementById('zav-aspect').focus()")
    browser.key("rawKeyDown", "Escape", "Escape", 27)
    time.sleep(1.5)
    still_running = browser.evaluate("document.body.dataset.state") == "running"
    browser.key("keyUp", "Escape", "Escape", 27)
    browser.evaluate("document.getElementById('zav-aspect').blur()")
    box = browser.evaluate("(({x, y, width, height}) => [x + width / 2, y + height / 2])("
                           "document.getElementById('zav-benchmark').getBoundingClientRect())")
    for kind in ("mousePressed", "mouseReleased"):
        browser.send("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                  "button": "left", "clickCount": 1})
    restarted = browser.wait_for(
        "new URLSearchParams(location.search).get('args') === '/B' && "
        "document.body.dataset.state === 'running' && document.activeElement === document.body",
        20, "the run with /B")
    ok = still_running and restarted
    print("page controls: ESC on a button %s the run; /B started it again with the option"
          % ("left" if still_running else "ENDED"))
    return ok


def check_hidden_tab(browser, base):
    """A hidden tab draws nothing, and when it is shown again the run goes on from the present
    without catching up the frames it missed."""
    browser.navigate(base + "?time=" + START + "&hidden=1")
    browser.wait_for("location.search.endsWith('hidden=1') && "
                     "document.body?.dataset.firstFrameMs !== undefined", 60, "the first frame")
    page_target = browser.send("Target.getTargetInfo")["targetInfo"]["targetId"]
    other = browser.send("Target.createTarget", {"url": "about:blank"}, session=False)
    browser.wait_for("document.hidden", 10, "the tab to be hidden")
    before = browser.evaluate("zavShown.pictures")
    time.sleep(2)
    while_hidden = browser.evaluate("zavShown.pictures") - before
    browser.send("Target.activateTarget", {"targetId": page_target}, session=False)
    browser.send("Target.closeTarget", {"targetId": other["targetId"]}, session=False)
    browser.wait_for("!document.hidden", 10, "the tab to be shown again")
    before = browser.evaluate("zavShown.pictures")
    time.sleep(1)
    after_shown = browser.evaluate("zavShown.pictures") - before
    ok = while_hidden == 0 and after_shown <= 70
    print("hidden tab: %d pictures in 2 s hidden, %d in the first second shown again%s"
          % (while_hidden, after_shown, "" if ok else ": FAILED (want 0, and at most 70)"))
    return ok


def main():
    web_dir, zav = sys.argv[1], sys.argv[2]
    signal.alarm(600)  # a browser that stops answering fails the test instead of hanging it
    server = PageServer(web_dir)
    browser = Browser()
    ok = True
    try:
        browser.open("about:blank")
        with tempfile.TemporaryDirectory() as folder:
            ok &= check_picture(browser, server.url, zav, 600, [], folder)
            ok &= check_picture(browser, server.url, zav, 300, ["/B", "/S"], folder)
        ok &= check_escape(browser, server.url)
        ok &= check_controls(browser, server.url)
        ok &= check_hidden_tab(browser, server.url)
    finally:
        browser.close()
        server.close()
    print("web page: " + ("all passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
