#!/usr/bin/env python3
"""End-to-end test of the web page in headless Chromium:
  - the picture after 600 frames at a fixed start time (fast=1) equals the native screenshot,
    pixel for pixel, served and opened from disk (index.html and the single-file zav.html), and
    the same for "/B /S" after 300 frames, given as one args= or as two;
  - ESC held ends the run, the page shows its restart control, and Enter starts a new run;
  - keys on the page's own controls do not reach the program; Tab reaches the controls during
    a run, with the focus shown; full screen says how it is left and hides the pointer;
  - on a phone (390 x 844, touch): a held touch ends the run, a tap on "Start again" starts a
    new one, End ends it; the bar fits at 320 px;
  - with reduced motion the page keeps a still picture until Play; without JavaScript it says
    so;
  - a query over the page's limit, a file that never comes and a bad value each end in a
    message in the page's terms;
  - a hidden tab draws nothing and does not catch up when it is shown again;
  - on Chromium's virtual clock 564 and 1128 frames take 10.0 and 20.0 s, as on the display;
  - the canvas, given only the rows that changed, holds the picture it holds drawn whole;
  - scale=N larger than the window takes the largest scale that fits and says so as zav does;
  - full screen at 1920 x 1080, sharp: the screen within 20 per channel of area weighting.
Usage: page_test.py WEB_DIR ZAV_EXECUTABLE [SCREENSHOT_DIR]"""

import base64
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_browser import (Browser, PageServer, decode_data_url, decode_png,  # noqa: E402
                          virtual_time_dom)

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


def check_picture(browser, base, zav, frames, program_args, folder, separate=False):
    query = "time=%s&fast=1&frames=%d" % (START, frames)
    if program_args:
        words = [a.replace("/", "%2F") for a in program_args]
        query += "".join("&args=" + w for w in words) if separate else "&args=" + "%20".join(words)
    browser.navigate(base + "?" + query)
    url = browser.wait_for("location.search === %r && "
                           "document.getElementById('zav-picture')?.textContent" % ("?" + query),
                           120, "the picture of " + query)
    page = decode_data_url(url)
    native = native_picture(zav, frames, program_args, folder)
    same = page[:2] == native[:2] and page[2] == native[2]
    where = base.split(":")[0]
    print("%s %s: %s" % (where, query, "same as native" if same else "DIFFERS: " +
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
    browser.click(*browser.centre("zav-benchmark"))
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


def check_pace(base):
    """On Chromium's virtual clock (the page's timers run without waiting, so the load of this
    machine does not count) a run of N frames on the real clock takes N frames of the display,
    56.42 a second, as native zav does: the page's timers wake early, the machine's clock
    sleeps again."""
    ok = True
    for frames in (564, 1128):
        dom = virtual_time_dom(base + "?time=1993-04-01T06:00:00&frames=%d&pace=1" % frames,
                               120000)
        stats = re.search(r'data-stats="(\d+) frames in ([\d.]+) s', dom)
        title = re.search(r"Ended after [\d,]+ frames, [\d.]+ s\.", dom)
        want = frames / 56.42
        good = (stats is not None and title is not None and int(stats.group(1)) == frames
                and abs(float(stats.group(2)) - want) <= want / 100)
        print("virtual clock, frames=%d: %s%s" % (
            frames, title.group(0) if title else "no end shown",
            "" if good else ": FAILED (want %.2f s within 1%%, stats %r)"
            % (want, stats.group(0) if stats else None)))
        ok &= good
    return ok


ENDED = "document.body?.dataset.state === 'ended'"


def ended_text(browser):
    return browser.evaluate("document.getElementById('zav-ended').innerText")


def wait_running(browser, marker, what="the first frame"):
    browser.wait_for("location.search.includes(%r) && document.body?.dataset.state === 'running'"
                     " && document.body.dataset.firstFrameMs !== undefined" % marker, 60, what)


def check_options_shown(browser):
    """The controls show what runs: two args= are both pressed."""
    pressed = browser.evaluate("['zav-benchmark', 'zav-speed'].map((id) => "
                               "document.getElementById(id).getAttribute('aria-pressed'))")
    ok = pressed == ["true", "true"]
    print("args=%%2FB&args=%%2FS: /B and /S %s" % ("both shown pressed" if ok else
                                                 "shown as %r: FAILED" % pressed))
    return ok


def check_from_disk(browser, web_dir, zav, folder):
    """Opened as a file:// URL: index.html (its files from zav-files.js) and zav.html alone
    both run the saver; without zav-files.js the page says how to serve the folder."""
    ok = True
    for name in ("index.html", "zav.html"):
        ok &= check_picture(browser, "file://" + os.path.abspath(os.path.join(web_dir, name)),
                            zav, 600, [], folder)
    bare = os.path.join(folder, "bare")
    os.mkdir(bare)
    for name in ("index.html", "zav-page.js", "zav-page.css", "zav.js"):
        shutil.copy(os.path.join(web_dir, name), bare)
    browser.navigate("file://" + os.path.join(bare, "index.html") + "?bare=1")
    browser.wait_for("location.search === '?bare=1' && " + ENDED, 30, "the ended state")
    text = ended_text(browser)
    told = "zav-files.js" in text and "python3 -m http.server" in text
    print("from disk without zav-files.js: %s" % ("tells how to serve the folder" if told else
                                                  "FAILED, says %r" % text))
    return ok and told


def check_keyboard(browser, base):
    """During a run, Tab moves the focus to the page's controls (the program never reads it),
    the focus is drawn, and Shift+Tab moves it back; the run goes on."""
    browser.navigate(base + "?time=" + START + "&tab=1")
    wait_running(browser, "tab=1")
    focused = []
    for modifiers in (0, 0, 8):  # Tab, Tab, Shift+Tab
        browser.key("rawKeyDown", "Tab", "Tab", 9, modifiers)
        browser.key("keyUp", "Tab", "Tab", 9, modifiers)
        focused.append(browser.evaluate("document.activeElement.id"))
    outline = browser.evaluate("getComputedStyle(document.activeElement).outlineStyle")
    running = browser.evaluate("document.body.dataset.state") == "running"
    ok = (focused[0].startswith("zav-") and focused[1] != focused[0] and focused[2] == focused[0]
          and outline not in ("none", "") and running)
    print("Tab during a run: focus on %s, outline %s, run %s%s" % (
        " -> ".join(focused), outline, "going on" if running else "ENDED", "" if ok else ": FAILED"))
    browser.evaluate("document.activeElement.blur()")
    return ok


def check_without_script(browser, base):
    """With JavaScript off the page says so, and shows no "Loading..." that never ends; the
    page has a title of its own and brings its icon with it."""
    browser.send("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        browser.navigate(base + "?noscript=1")
        time.sleep(1.0)
    finally:
        browser.send("Emulation.setScriptExecutionDisabled", {"value": False})
    text = browser.evaluate("document.body.innerText")
    title = browser.evaluate("document.title")
    icon = browser.evaluate("document.querySelector('link[rel=icon]').href.slice(0, 19)")
    ok = ("JavaScript" in text and "Loading" not in text and "screen saver" in title
          and icon == "data:image/svg+xml,")
    print("without JavaScript: says %r; title %r; icon %s%s"
          % (" ".join(text.split())[:80], title, icon, "" if ok else ": FAILED"))
    return ok


def check_full_screen(browser, base):
    """Full screen says how it is left; the pointer and the bar hide when nothing moves, and
    come back with the pointer."""
    browser.navigate(base + "?time=" + START + "&full=1")
    wait_running(browser, "full=1")
    browser.click(*browser.centre("zav-fullscreen"))
    told = browser.wait_for("document.fullscreenElement !== null && "
                            "document.getElementById('zav-toast').textContent", 10, "full screen")
    style = ("[getComputedStyle(document.getElementById('zav-page')).cursor, "
             "getComputedStyle(document.getElementById('zav-controls')).opacity]")
    idle = browser.wait_for("(%s).join() === 'none,0' && %s" % (style, style), 10,
                            "the pointer and the bar to hide")
    browser.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 200, "y": 200})
    moved = browser.wait_for("(%s)[1] === '1' && %s" % (style, style), 5, "the bar again")
    browser.evaluate("document.exitFullscreen()")
    ok = "ESC leaves it" in told and moved[0] != "none"
    print("full screen: says %r; idle: pointer %s, bar opacity %s; moved: pointer %s, bar %s%s"
          % (told, idle[0], idle[1], moved[0], moved[1], "" if ok else ": FAILED"))
    return ok


def bar_fits(browser):
    """Every control of the bar on one line and inside the window."""
    return browser.evaluate("""(() => {
        const bar = document.getElementById('zav-controls');
        const buttons = [...bar.querySelectorAll('button')];
        const top = buttons[0].getBoundingClientRect().top;
        return buttons.every((b) => { const r = b.getBoundingClientRect();
                                      return Math.abs(r.top - top) < 1 && r.right <= innerWidth; })
               && bar.scrollHeight <= bar.clientHeight + 1;
    })()""")


def check_touch(browser, base, shots):
    """A phone: a touch held on the picture ends the run as ESC held does, "Start again" takes
    a tap, End ends the run; the bar fits at 390 and at 320 px."""
    browser.viewport(390, 844, mobile=True)
    ok = True
    try:
        browser.navigate(base + "?time=" + START + "&touch=1")
        wait_running(browser, "touch=1")
        fits = bar_fits(browser)
        shot(browser, shots, "phone-running.png")
        x, y = browser.centre("zav-screen")
        browser.touch(x, y, hold=1.0)
        browser.wait_for(ENDED, 20, "the end after a held touch")
        title = browser.evaluate("document.getElementById('zav-ended-title').textContent")
        words = re.fullmatch(r"Ended after [\d,]+ frames, \d+\.\d s\.", title) is not None
        shot(browser, shots, "phone-ended.png")
        fits &= bar_fits(browser)
        browser.touch(*browser.centre("zav-restart"))
        browser.wait_for("document.body.dataset.state === 'running' && "
                         "document.body.dataset.firstFrameMs !== undefined", 20, "a new run")
        time.sleep(0.5)
        browser.touch(*browser.centre("zav-end"))
        browser.wait_for(ENDED, 20, "the end after End")
        announced = browser.evaluate("document.getElementById('zav-announce').textContent")
        browser.viewport(320, 640, mobile=True)
        fits_320 = bar_fits(browser)
        shot(browser, shots, "phone-320.png")
        ok = fits and fits_320 and words and announced.startswith("Ended after")
        print("touch at 390 x 844: held touch ended the run (%r), a tap started it again, End "
              "ended it; announced %r; bar fits at 390: %s, at 320: %s%s"
              % (title, announced, fits, fits_320, "" if ok else ": FAILED"))
    finally:
        browser.viewport(1920, 1080)
    return ok


def check_reduced_motion(browser, base):
    """With reduced motion the page shows one still picture and a Play control; Play goes on."""
    browser.send("Emulation.setEmulatedMedia",
                 {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
    try:
        browser.navigate(base + "?time=" + START + "&still=1")
        browser.wait_for("location.search === '?still=1'.replace('?', '?time=%s&') && "
                         "document.body?.dataset.paused === 'true'" % START, 30, "the still")
        first = browser.evaluate("zavShown.pictures")
        time.sleep(1.0)
        still = browser.evaluate("zavShown.pictures") == first
        label = browser.evaluate("document.getElementById('zav-play').textContent")
        browser.click(*browser.centre("zav-play"))
        time.sleep(1.0)
        moving = browser.evaluate("zavShown.pictures") - first
    finally:
        browser.send("Emulation.setEmulatedMedia", {"features": []})
    ok = still and label == "Play" and moving > 20
    print("reduced motion: still picture %s, control %r, %d pictures in 1 s after Play%s"
          % (still, label, moving, "" if ok else ": FAILED"))
    return ok


def check_refusals(browser, base, web_dir):
    """Each ends in a message in the page's own terms, and the page still starts a good run."""
    ok = True
    long_query = "x=" + "a" * 1310718
    cases = [
        (long_query, "too long", "1,310,720 characters"),
        ("time=yesterday", "time=yesterday", "time=YYYY-MM-DDTHH:MM"),
        ("frames=many", "frames=many", "whole number"),
    ]
    # Python's server refuses request lines over 64 KB: the long query goes to the page on disk.
    on_disk = "file://" + os.path.abspath(os.path.join(web_dir, "index.html"))
    for query, named, form in cases:
        browser.navigate((on_disk if query is long_query else base) + "?" + query)
        browser.wait_for("location.search.length === %d && %s" % (len(query) + 1, ENDED), 30,
                         "the message for " + query[:30])
        text = ended_text(browser)
        no_restart = browser.evaluate("document.getElementById('zav-restart').offsetParent")
        good = named in text and form in text and "--" not in text and no_restart is None
        print("%s: %s" % (query[:40], "refused: " + " ".join(text.split())[:140] if good else
                          "FAILED, says %r" % text[:300]))
        ok &= good
    browser.navigate(base + "?time=1993-04-01T21:30&again=1")
    wait_running(browser, "again=1", "a run after the refusals")
    print("time=1993-04-01T21:30 (no seconds): runs")
    stalled = PageServer(web_dir, stalled=["zav64.bft"])
    try:
        started = time.monotonic()
        browser.navigate(stalled.url + "?stalled=1")
        browser.wait_for("location.search === '?stalled=1' && " + ENDED, 40, "the stalled file")
        text = ended_text(browser)
        named = "zav64.bft" in text
        print("zav64.bft stalled: after %.0f s: %s" % (time.monotonic() - started,
              " ".join(text.split())[:140] if named else "FAILED, says %r" % text))
        ok &= named
    finally:
        stalled.close()
    return ok


def shot(browser, folder, name):
    if folder:
        browser.screenshot(os.path.join(folder, name))


def check_big_screen(browser, base, shots):
    """At 1920 x 1080 (the picture 2.6 times its size above the bar): sharp scaling draws the
    next whole multiple of the picture, 3 x, that the browser smooths down to its place; integer
    scaling shows it at 2 x; nearest draws 1 x, scaled to the same place as sharp."""
    ok = True
    for mode in ("sharp", "integer", "nearest"):
        browser.navigate(base + "?time=%s&scaling=%s" % (START, mode))
        wait_running(browser, "scaling=" + mode)
        canvas_width, shown, stage_width, stage_height = browser.evaluate(
            "[document.getElementById('zav-screen').width, "
            "document.getElementById('zav-screen').getBoundingClientRect().width, "
            "document.getElementById('zav-stage').clientWidth, "
            "document.getElementById('zav-stage').clientHeight]")
        fitted = min(stage_width, stage_height * 640 // 400)
        want = {"sharp": (640 * -(-fitted // 640), fitted), "integer": (640, 1280),
                "nearest": (640, fitted)}[mode]
        # What is on the screen: the picture's place is not black (every 8th pixel of every
        # 8th row looked at).
        time.sleep(0.5)
        _, _, rows = decode_png(base64.b64decode(
            browser.send("Page.captureScreenshot", {"format": "png"})["data"]))
        lit = sum(1 for row in rows[:stage_height:8] for i in range(0, len(row), 24)
                  if row[i] or row[i + 1] or row[i + 2])
        good = canvas_width == want[0] and abs(shown - want[1]) <= 3 and lit > 5000
        shot(browser, shots, "desktop-%s.png" % mode)
        print("1920 x 1080, scaling=%s: canvas %d wide, shown %d wide, %d samples lit%s"
              % (mode, canvas_width, shown, lit, "" if good else ": FAILED (want %r)" % (want,)))
        ok &= good
    return ok


def check_scale_fits(browser, base):
    """scale=N larger than the page's window takes the largest scale that fits and says so in
    the native hosts' words; where not even scale 1 fits (a phone) the picture is fitted."""
    ok = True
    # The note names the page's area (its window less the bar): %s is filled in with its size.
    cases = [(1280, 1024, False, 3, 1280, "zav: a window at scale 3 (1920x1200) is larger than "
              "the screen (%s): scale 2"),
             (1280, 1024, False, 2, 1280, None),
             (390, 844, True, 2, 390, "zav: a window at scale 2 (1280x800) is larger than the "
              "screen (%s): scale 1")]
    try:
        for width, height, mobile, scale, shown_width, note in cases:
            browser.viewport(width, height, mobile=mobile)
            marker = "fits=%dx%d" % (width, scale)
            browser.navigate(base + "?time=%s&scale=%d&%s" % (START, scale, marker))
            wait_running(browser, marker)
            shown, scrolls, placed, area = browser.evaluate(
                "[document.getElementById('zav-screen').getBoundingClientRect().width, "
                "(s => s.scrollWidth > s.clientWidth || s.scrollHeight > s.clientHeight)"
                "(document.getElementById('zav-stage')), document.body.dataset.placed || null, "
                "(r => Math.floor(r.width) + 'x' + Math.floor(r.height))"
                "(document.getElementById('zav-stage').getBoundingClientRect())]")
            note = note and note % area
            good = abs(shown - shown_width) <= 1 and not scrolls and placed == note
            print("%d x %d, scale=%d: shown %d wide, %s, says %r%s" % (
                width, height, scale, shown, "scroll bars" if scrolls else "no scroll bars",
                placed, "" if good else ": FAILED (want %d wide, %r)" % (shown_width, note)))
            ok &= good
    finally:
        browser.viewport(1920, 1080)
    return ok


CANVAS_PICTURE = """(() => {
    const c = document.getElementById('zav-screen');
    const k = c.width / 640, d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let hash = 2166136261, lit = 0;
    for (let y = 0; y < 400; ++y) {
      for (let x = 0; x < 640; ++x) {
        const i = ((y * k + (k >> 1)) * c.width + x * k + (k >> 1)) * 4;
        if (d[i] || d[i + 1] || d[i + 2]) ++lit;
        for (let j = i; j < i + 3; ++j) hash = Math.imul(hash ^ d[j], 16777619) >>> 0;
      }
    }
    return [c.width, hash, lit];
})()"""


def check_canvas_rows(browser, base):
    """The canvas gets only the rows that changed at each picture: after a run of some hundred
    pictures it holds the same picture as when it is drawn whole (the canvas made anew at
    another size, here 3 x and then 1 x)."""
    browser.navigate(base + "?time=%s&rows=1" % START)
    wait_running(browser, "rows=1")
    browser.wait_for("zavShown.pictures > 150", 30, "150 pictures")
    browser.evaluate("document.getElementById('zav-play').click()")
    browser.wait_for("document.body.dataset.paused === 'true'", 10, "the pause")
    time.sleep(0.3)
    rows = browser.evaluate(CANVAS_PICTURE)
    try:
        browser.viewport(1280, 837)
        browser.wait_for("document.getElementById('zav-screen').width === 640", 10, "1 x")
        whole = browser.evaluate(CANVAS_PICTURE)
    finally:
        browser.viewport(1920, 1080)
    ok = rows[0] != whole[0] and rows[1:] == whole[1:] and rows[2] > 100000
    print("canvas by changed rows (%d wide): %08x, %d lit; drawn whole (%d wide): %08x, %d lit%s"
          % (rows[0], rows[1], rows[2], whole[0], whole[1], whole[2], "" if ok else ": FAILED"))
    return ok


def check_sharp_capture(browser, base, capture_check, folder):
    """Full screen at 1920 x 1080, sharp: what is on the screen is area-weighted scaling of the
    picture within 20 per channel (the next whole multiple smoothed down by the browser), by the
    native hosts' own check."""
    if not os.path.exists(capture_check):
        print("sharp capture: no %s, not checked" % capture_check)
        return True
    browser.navigate(base + "?time=1994-07-09T12:00:00&capture=1")
    wait_running(browser, "capture=1")
    browser.click(*browser.centre("zav-fullscreen"))
    browser.wait_for("document.fullscreenElement !== null && "
                     "document.getElementById('zav-screen').width === 1920", 10, "full screen")
    time.sleep(1.0)
    browser.evaluate("document.getElementById('zav-play').click()")
    browser.wait_for("document.body.dataset.paused === 'true'", 10, "the pause")
    browser.evaluate("['zav-controls', 'zav-toast'].forEach((id) => "
                     "document.getElementById(id).style.visibility = 'hidden')")
    time.sleep(0.5)
    path = os.path.join(folder, "page-capture.png")
    browser.screenshot(path)
    result = subprocess.run([capture_check, path, "20"], capture_output=True, text=True)
    browser.evaluate("document.exitFullscreen()")
    ok = result.returncode == 0
    print("sharp capture, full screen 1920 x 1080: %s%s" % (
        " ".join((result.stdout + result.stderr).split()), "" if ok else ": FAILED"))
    return ok


def main():
    web_dir, zav = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    signal.alarm(600)  # a browser that stops answering fails the test instead of hanging it
    server = PageServer(web_dir)
    browser = Browser()
    ok = True
    try:
        browser.open("about:blank")
        browser.viewport(1920, 1080)
        with tempfile.TemporaryDirectory() as folder:
            ok &= check_picture(browser, server.url, zav, 600, [], folder)
            ok &= check_picture(browser, server.url, zav, 300, ["/B", "/S"], folder)
            ok &= check_picture(browser, server.url, zav, 300, ["/B", "/S"], folder,
                                separate=True)
            ok &= check_options_shown(browser)
            ok &= check_from_disk(browser, web_dir, zav, folder)
            ok &= check_sharp_capture(browser, server.url, os.path.join(
                os.path.dirname(os.path.abspath(zav)), "tests", "host", "capture_check"), folder)
        ok &= check_pace(server.url)
        ok &= check_big_screen(browser, server.url, shots)
        ok &= check_scale_fits(browser, server.url)
        ok &= check_canvas_rows(browser, server.url)
        ok &= check_escape(browser, server.url)
        ok &= check_controls(browser, server.url)
        ok &= check_keyboard(browser, server.url)
        ok &= check_full_screen(browser, server.url)
        ok &= check_without_script(browser, server.url)
        ok &= check_touch(browser, server.url, shots)
        ok &= check_reduced_motion(browser, server.url)
        ok &= check_refusals(browser, server.url, web_dir)
        ok &= check_hidden_tab(browser, server.url)
    finally:
        browser.close()
        server.close()
    print("web page: " + ("all passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
