#!/usr/bin/env python3
"""End-to-end test of the web page in headless Chromium:
  - the picture after 600 frames at a fixed start time (fast=1) equals the native screenshot,
    pixel for pixel, served and opened from disk (index.html and the single-file zav.html), and
    the same for "/B /S" after 300 frames, given as one args= or as two;
  - ESC held ends the run, paused or not; the page shows its restart control with End and
    Pause disabled, and Enter starts a new run; the screen's wake lock is held while the run
    shows and let go on pause, at the end and while the tab is hidden;
  - the bar: its arrow keys move along it, ESC on one of its controls hands the keys back to
    the picture and ends the run; Tab reaches it during a run, with the focus shown; "/B"
    starts the run again; the bar shows what runs (args=/B/S is /B), and "Copy link" copies a
    link that runs the same, start time included; full screen says how it is left, hides the
    pointer, and the live region tells each change;
  - on a phone (390 x 844 and 320 x 640, touch): the hint in touch words, whole; 44 px
    targets; a tap shows no hint; a held touch ends the run, a tap on "Start again" starts a
    new one, End ends it; the bar fits at 320 px, in full screen too;
  - with reduced motion the page shows a still picture at once and keeps it until Play;
    without JavaScript it says so; the title says each word once;
  - a query over the page's limit, a file that never comes, a bad value, a program option the
    saver does not take and a parameter the page does not take each end in a message in the
    URL's terms, quoted as written; the last of a parameter counts; a file that comes slowly
    but steadily loads;
  - a hidden tab draws nothing and does not catch up when it is shown again (counted against
    the page's own clock, read with the count);
  - on Chromium's virtual clock 564 and 1128 frames take 10.0 and 20.0 s, as on the display;
  - the canvas, given only the rows that changed, holds the picture it holds drawn whole;
  - scale=N larger than the window takes the largest scale that fits and says so as zav does;
  - full screen at 1920 x 1080, sharp: the screen within 20 per channel of area weighting;
  - axe-core finds nothing in every state: running, ended, refused, reduced motion, 320 px;
  - served, the page is installable and opens again offline after one visit;
  - under Chromium --lang=ja the page speaks Japanese: its title, <html lang>, the bar, the
    hint, the live region, the note of a scale too large, a refusal and the end of a run, with
    no English word left and axe-core finding nothing; lang=en there gives English, lang=ja in
    an English browser Japanese, and a bad lang= is refused in the URL's terms.
Usage: page_test.py WEB_DIR ZAV_EXECUTABLE [SCREENSHOT_DIR]"""

import base64
import json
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
AXE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "axe")
AXE = os.path.join(AXE_DIR, "node_modules", "axe-core", "axe.min.js")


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


ENDED = "document.body?.dataset.state === 'ended'"
RUNNING = ("document.body?.dataset.state === 'running' && "
           "document.body.dataset.firstFrameMs !== undefined")


def ended_text(browser):
    return browser.evaluate("document.getElementById('zav-ended').innerText")


def wait_running(browser, what="the first frame"):
    browser.wait_for(RUNNING, 60, what)


def run_page(browser, url, what="the first frame"):
    browser.navigate(url)
    wait_running(browser, what)
    listen(browser)


def listen(browser):
    """From now on, every text of the page's live region is kept in zavSaid."""
    browser.evaluate("""(() => {
        if (window.zavSaid) return;
        window.zavSaid = [];
        const region = document.getElementById('zav-announce');
        new MutationObserver(() => zavSaid.push(region.textContent))
            .observe(region, { childList: true, characterData: true, subtree: true });
    })()""")


def said(browser):
    return browser.evaluate("window.zavSaid || []")


def evaluate_async(browser, expression):
    result = browser.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                               "returnByValue": True, "userGesture": True})
    if "exceptionDetails" in result:
        raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
    return result["result"].get("value")


def key(browser, code, key_name, key_code, modifiers=0):
    browser.key("rawKeyDown", code, key_name, key_code, modifiers)
    browser.key("keyUp", code, key_name, key_code, modifiers)


def active_id(browser):
    return browser.evaluate("document.activeElement.id")


def ensure_axe():
    """axe-core from the npm registry, into the test's own folder (as .ci/run does)."""
    if not os.path.exists(AXE):
        if not shutil.which("npm"):
            raise AssertionError("axe-core is not installed and npm is not available to install "
                                 "it (scripts/setup.sh --ci brings npm)")
        subprocess.run(["npm", "ci", "--prefix", AXE_DIR, "--no-audit", "--no-fund"],
                       check=True, stdout=subprocess.DEVNULL)
    with open(AXE) as f:
        return f.read()


def check_axe(browser, state):
    """axe-core's rules over the page as it stands: no violation."""
    if not browser.evaluate("typeof axe === 'object'"):
        browser.evaluate(browser.axe)
    found = json.loads(evaluate_async(browser, """axe.run(document).then((r) => JSON.stringify({
        violations: r.violations.map((v) => v.id + ' (' + v.impact + '): ' +
                                            v.nodes.map((n) => n.target.join(' ')).join(', ')),
        incomplete: r.incomplete.map((v) => v.id)}))"""))
    ok = not found["violations"]
    print("axe-core, %s: %s%s" % (state, "no violation" if ok else
                                  "FAILED: " + "; ".join(found["violations"]),
                                  " (undecided: %s)" % ", ".join(found["incomplete"])
                                  if found["incomplete"] else ""))
    return ok


def check_escape(browser, base):
    """ESC held ends a paused run as it ends a running one; the ended state offers Start again
    (Enter), with End and Pause disabled. The wake lock is held while the run shows and let go
    on pause and at the end; Pause and Play are told to the live region."""
    run_page(browser, base + "?time=" + START)
    ok = check_axe(browser, "running")
    lock = "document.body.dataset.wakeLock"
    held = browser.wait_for(lock + " === 'held'", 10, "the wake lock")
    browser.click(*browser.centre("zav-play"))
    browser.wait_for("document.body.dataset.paused === 'true'", 10, "the pause")
    released = browser.wait_for(lock + " === 'released'", 10, "the wake lock let go on pause")
    browser.click(*browser.centre("zav-play"))
    browser.wait_for(lock + " === 'held'", 10, "the wake lock again on Play")
    browser.click(*browser.centre("zav-play"))
    browser.wait_for("document.body.dataset.paused === 'true'", 10, "the pause")
    browser.key("rawKeyDown", "Escape", "Escape", 27)
    browser.wait_for(ENDED + " && document.getElementById('zav-restart').offsetParent !== null",
                     30, "the ended state with its restart control, after ESC held on a pause")
    browser.key("keyUp", "Escape", "Escape", 27)
    disabled = browser.evaluate("['zav-end', 'zav-play'].map((id) => "
                                "document.getElementById(id).disabled)")
    after_end = browser.evaluate(lock)
    words = said(browser)
    ok &= check_axe(browser, "ended")
    key(browser, "Enter", "Enter", 13)
    browser.wait_for("document.body.dataset.state === 'running'", 10, "a new run after Enter")
    told = any(w.startswith("Paused") for w in words) and "Playing." in words
    ok &= disabled == [True, True] and after_end == "released" and told
    print("ESC held on a paused run: ended; End, Pause disabled: %s; wake lock %s, on pause %s, "
          "at the end %s; told %r; Enter started a new run%s"
          % (disabled, held, released, after_end, words, "" if ok else ": FAILED"))
    return ok


def check_controls(browser, base):
    """The bar's arrow keys move the focus along it, and reach no program; a click on "/B"
    starts the run again with the option and hands the keys back to the program; ESC on a
    focused control moves the focus to the picture and ends the run as ESC does."""
    run_page(browser, base + "?time=" + START)
    browser.evaluate("document.getElementById('zav-aspect').focus()")
    moves = []
    for code, key_code in (("ArrowRight", 39), ("ArrowRight", 39), ("ArrowLeft", 37),
                           ("Home", 36), ("End", 35)):
        key(browser, code, code, key_code)
        moves.append(active_id(browser))
    want = ["zav-link", "zav-fullscreen", "zav-link", "zav-fullscreen", "zav-link"]
    still_running = browser.evaluate("document.body.dataset.state") == "running"
    browser.evaluate("document.activeElement.blur(); zavSaid.length = 0")
    browser.click(*browser.centre("zav-benchmark"))
    # The new run: it has said so, and shown its first picture.
    restarted = browser.wait_for(
        "new URLSearchParams(location.search).get('args') === '/B' && "
        "zavSaid.some((w) => w.startsWith('The saver is running')) && "
        "document.activeElement === document.body && " + RUNNING, 20, "the run with /B")
    browser.evaluate("zavSaid.length = 0")
    browser.click(*browser.centre("zav-aspect"))
    browser.wait_for("window.zavSaid.length > 0", 5, "4:3 told")
    aspect_told = said(browser)
    browser.evaluate("document.getElementById('zav-speed').focus(); window.zavFocus = []; "
                     "document.addEventListener('focusin', (e) => zavFocus.push(e.target.id))")
    browser.key("rawKeyDown", "Escape", "Escape", 27)
    browser.wait_for(ENDED, 30, "the end after ESC on a control")
    browser.key("keyUp", "Escape", "Escape", 27)
    to_picture = " -> ".join(browser.evaluate("zavFocus"))
    ok = (moves == want and still_running and restarted and
          to_picture == "zav-screen -> zav-restart" and "4:3" in aspect_told[-1])
    print("bar: arrows %s, run %s; /B started it again; 4:3 told %r; ESC on a control: focus to "
          "%s, the run ended%s" % (" -> ".join(moves), "going on" if still_running else "ENDED",
                                   aspect_told, to_picture, "" if ok else ": FAILED"))
    return ok


def check_hidden_tab(browser, base):
    """A hidden tab draws nothing, and when it is shown again the run goes on from the present
    without catching up the frames it missed; the wake lock is let go while hidden."""
    run_page(browser, base + "?time=" + START)
    lock = "document.body.dataset.wakeLock"
    browser.wait_for(lock + " === 'held'", 10, "the wake lock")
    page_target = browser.send("Target.getTargetInfo")["targetInfo"]["targetId"]
    other = browser.send("Target.createTarget", {"url": "about:blank"}, session=False)
    browser.wait_for("document.hidden", 10, "the tab to be hidden")
    hidden_lock = browser.wait_for(lock + " === 'released' && " + lock, 10,
                                   "the wake lock let go while hidden")
    before = browser.evaluate("zavShown.pictures")
    time.sleep(2)
    while_hidden = browser.evaluate("zavShown.pictures") - before
    browser.send("Target.activateTarget", {"targetId": page_target}, session=False)
    browser.send("Target.closeTarget", {"targetId": other["targetId"]}, session=False)
    browser.wait_for("!document.hidden", 10, "the tab to be shown again")
    # The count and the page's own clock are read together, so that however late this process
    # gets to read them on a loaded machine, the pictures are counted against the time they
    # had: a run that caught up would show the 2 s it missed (113 frames) on top of its pace.
    sample = "[zavShown.pictures, performance.now()]"
    before, t0 = browser.evaluate(sample)
    time.sleep(1)
    after, t1 = browser.evaluate(sample)
    after_shown = after - before
    seconds = (t1 - t0) / 1000
    at_pace = 56.42 * seconds
    shown_lock = browser.wait_for(lock + " === 'held' && " + lock, 10, "the wake lock again")
    ok = while_hidden == 0 and after_shown <= at_pace + 56
    print("hidden tab: %d pictures in 2 s hidden, %d in %.2f s of the page's clock shown again "
          "(%.0f at the display's pace); wake lock %s hidden, %s shown%s"
          % (while_hidden, after_shown, seconds, at_pace, hidden_lock, shown_lock,
             "" if ok else ": FAILED (want 0, and no catching up: at most a second more)"))
    return ok


def check_pace(base):
    """On Chromium's virtual clock (the page's timers run without waiting, so the load of this
    machine does not count) a run of N frames on the real clock takes N frames of the display,
    56.42 a second, as native zav does: the page's timers wake early, the machine's clock
    sleeps again. The single-file page fetches nothing: while a fetch's body comes on the real
    clock, the virtual one leaps to the next timer, the page's 10 s time-out for a file that
    stops coming, and the page ended as not loaded. Its first frame, the module's code first
    run, may come late on a busy machine: the pace is the difference of two runs."""
    ok = True
    runs = {}
    short, long = 564, 3948  # the difference is 60 s, in which 1% is 0.6 s
    for frames in (short, long):
        dom = virtual_time_dom(base + "zav.html?time=1993-04-01T06:00:00&frames=%d" % frames,
                               120000)
        stats = re.search(r'data-stats="(\d+) frames in ([\d.]+) s', dom)
        title = re.search(r"Ended after [\d,]+ frames, [\d.]+ s\.", dom)
        good = stats is not None and title is not None and int(stats.group(1)) == frames
        if good:
            runs[frames] = float(stats.group(2))
        # What the page showed at that moment, for a run that did not end as it should.
        state = re.search(r'<body[^>]*data-state="([^"]*)"', dom)
        shown = re.search(r'id="zav-ended-title"[^>]*>([^<]*)<.*?id="zav-output"[^>]*>([^<]*)<',
                          dom, re.S)
        print("virtual clock, frames=%d: %s%s" % (
            frames, title.group(0) if title else "no end shown",
            "" if good else ": FAILED (stats %r, state %r, shown %r)" % (
                stats.group(0) if stats else None, state.group(1) if state else None,
                shown.groups() if shown else None)))
        ok &= good
    if len(runs) == 2:
        want = (long - short) / 56.42
        took = runs[long] - runs[short]
        good = abs(took - want) <= want / 100
        print("virtual clock: the last %d frames in %.2f s%s" % (
            long - short, took, "" if good else ": FAILED (want %.2f s within 1%%)" % want))
        ok &= good
    return ok


def check_options_shown(browser):
    """The controls show what runs: two args= are both pressed."""
    pressed = browser.evaluate("['zav-benchmark', 'zav-speed'].map((id) => "
                               "document.getElementById(id).getAttribute('aria-pressed'))")
    ok = pressed == ["true", "true"]
    print("args=%%2FB&args=%%2FS: /B and /S %s" % ("both shown pressed" if ok else
                                                 "shown as %r: FAILED" % pressed))
    return ok


PRESSED = ("['zav-benchmark', 'zav-speed', 'zav-aspect'].map((id) => "
           "document.getElementById(id).getAttribute('aria-pressed'))")


def check_link(browser, base):
    """args=/B/S runs /B alone (only an option's first two characters count) and the bar
    shows just that; "Copy link" copies the settings that run with the run's start time, and
    the link runs the same."""
    run_page(browser, base + "?fast=1&args=%2FB%2FS&aspect=4:3&aspect=4:3")
    pressed = browser.evaluate(PRESSED)
    browser.click(*browser.centre("zav-link"))
    browser.wait_for("(window.zavSaid || []).some((w) => w.startsWith('Link copied'))", 10,
                     "the link copied")
    link = evaluate_async(browser, "navigator.clipboard.readText()")
    query = link.split("?", 1)[1]
    pattern = r"time=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d&fast=1&aspect=4:3&args=/B"
    good_link = link.startswith(base) and re.fullmatch(pattern, query) is not None
    run_page(browser, link)
    again = browser.evaluate(PRESSED)
    ok = pressed == ["true", "false", "true"] and good_link and again == pressed
    print("args=%%2FB%%2FS: pressed /B, /S, 4:3 %s; Copy link: %s, which runs with %s%s"
          % (pressed, query, again, "" if ok else ": FAILED"))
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
    browser.navigate("file://" + os.path.join(bare, "index.html"))
    browser.wait_for(ENDED, 30, "the ended state")
    text = ended_text(browser)
    told = "zav-files.js" in text and "python3 -m http.server" in text
    print("from disk without zav-files.js: %s" % ("tells how to serve the folder" if told else
                                                  "FAILED, says %r" % text))
    return ok and told


def check_keyboard(browser, base):
    """During a run, Tab moves the focus to the page's controls (the program never reads it),
    the focus is drawn, and Shift+Tab moves it back; the run goes on."""
    run_page(browser, base + "?time=" + START)
    focused = []
    for modifiers in (0, 0, 8):  # Tab, Tab, Shift+Tab
        key(browser, "Tab", "Tab", 9, modifiers)
        focused.append(active_id(browser))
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
    page has a title of its own, each word once, and brings its icon with it."""
    browser.send("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        browser.navigate(base)
        time.sleep(1.0)
    finally:
        browser.send("Emulation.setScriptExecutionDisabled", {"value": False})
    text = browser.evaluate("document.body.innerText")
    title = browser.evaluate("document.title")
    icon = browser.evaluate("document.querySelector('link[rel=icon]').href.slice(0, 19)")
    words = re.findall(r"[\w.-]+", title.lower())
    ok = ("JavaScript" in text and "Loading" not in text and "Screen Saver" in title
          and len(words) == len(set(words)) and icon == "data:image/svg+xml,")
    print("without JavaScript: says %r; title %r; icon %s%s"
          % (" ".join(text.split())[:80], title, icon, "" if ok else ": FAILED"))
    return ok


def check_full_screen(browser, base):
    """Full screen says how it is left; the pointer and the bar hide when nothing moves, and
    come back with the pointer; in and out are told to the live region."""
    run_page(browser, base + "?time=" + START)
    browser.click(*browser.centre("zav-fullscreen"))
    told = browser.wait_for("document.fullscreenElement !== null && "
                            "document.getElementById('zav-toast').textContent", 10, "full screen")
    pressed = browser.evaluate("document.getElementById('zav-fullscreen').ariaPressed")
    style = ("[getComputedStyle(document.getElementById('zav-page')).cursor, "
             "getComputedStyle(document.getElementById('zav-controls')).opacity]")
    idle = browser.wait_for("(%s).join() === 'none,0' && %s" % (style, style), 10,
                            "the pointer and the bar to hide")
    browser.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 200, "y": 200})
    moved = browser.wait_for("(%s)[1] === '1' && %s" % (style, style), 5, "the bar again")
    browser.evaluate("document.exitFullscreen()")
    browser.wait_for("zavSaid.includes('Full screen left.')", 10, "full screen left, told")
    words = said(browser)
    ok = "ESC leaves it" in told and moved[0] != "none" and pressed == "true" and told in words
    print("full screen: says %r; idle: pointer %s, bar opacity %s; moved: pointer %s, bar %s; "
          "told %r%s" % (told, idle[0], idle[1], moved[0], moved[1], words,
                         "" if ok else ": FAILED"))
    return ok


def bar_fits(browser):
    """Every control of the bar and its hint inside the window and the bar, none cut."""
    return browser.evaluate("""(() => {
        const bar = document.getElementById('zav-controls');
        const box = bar.getBoundingClientRect();
        const parts = [...bar.querySelectorAll('button'), document.getElementById('zav-hint')];
        return parts.every((b) => { const r = b.getBoundingClientRect();
                                    return r.left >= 0 && r.right <= innerWidth &&
                                           r.top >= box.top && r.bottom <= box.bottom &&
                                           b.scrollWidth <= b.clientWidth + 1; })
               && box.bottom <= innerHeight + 1 && bar.scrollHeight <= bar.clientHeight + 1;
    })()""")


TARGETS = """[...document.querySelectorAll('#zav-toolbar button')].every((b) => {
    const r = b.getBoundingClientRect(); return r.width >= 44 && r.height >= 44; })"""
HINT = "document.getElementById('zav-hint').textContent"
TOAST = "document.getElementById('zav-toast')"


def check_touch(browser, base, shots):
    """A phone: the hint in touch words, whole; 44 px targets; a tap on the picture shows no
    hint; a touch held on the picture ends the run as ESC held does (told as it ends), "Start
    again" takes a tap, End ends the run; the bar fits at 390 and at 320 px, in full screen
    too, where a tap brings the bar back and the toast speaks of touch."""
    browser.viewport(390, 844, mobile=True)
    ok = True
    try:
        run_page(browser, base + "?time=" + START)
        fits = bar_fits(browser)
        hint = browser.evaluate(HINT)
        targets = browser.evaluate(TARGETS)
        shot(browser, shots, "phone-running.png")
        x, y = browser.centre("zav-screen")
        browser.touch(x, y)
        time.sleep(0.3)
        tap_quiet = browser.evaluate(TOAST + ".hidden")
        browser.touch(x, y, hold=1.0)
        browser.wait_for(ENDED, 20, "the end after a held touch")
        title = browser.evaluate("document.getElementById('zav-ended-title').textContent")
        words = re.fullmatch(r"Ended after [\d,]+ frames, \d+\.\d s\.", title) is not None
        ending_told = "Ending\u2026" in said(browser)
        shot(browser, shots, "phone-ended.png")
        fits &= bar_fits(browser)
        browser.touch(*browser.centre("zav-restart"))
        wait_running(browser, "a new run")
        time.sleep(0.5)
        browser.touch(*browser.centre("zav-end"))
        browser.wait_for(ENDED, 20, "the end after End")
        announced = browser.evaluate("document.getElementById('zav-announce').textContent")
        ok = (fits and words and announced.startswith("Ended after") and "finger" in hint and
              "ESC" not in hint and targets and tap_quiet and ending_told)
        print("touch at 390 x 844: hint %r; 44 px targets %s; a tap showed %s; held touch ended "
              "the run (%r), told %s; a tap started it again, End ended it; announced %r; bar "
              "fits %s%s" % (hint, targets, "nothing" if tap_quiet else "a toast", title,
                             ending_told, announced, fits, "" if ok else ": FAILED"))
        browser.viewport(320, 640, mobile=True)
        browser.touch(*browser.centre("zav-restart"))
        wait_running(browser, "a run at 320 px")
        fits_320 = bar_fits(browser)
        ok &= check_axe(browser, "320 x 640, running")
        shot(browser, shots, "phone-320.png")
        browser.touch(*browser.centre("zav-fullscreen"))
        told = browser.wait_for("document.fullscreenElement !== null && !%s.hidden && "
                                "%s.textContent.startsWith('Full screen') && %s.textContent"
                                % (TOAST, TOAST, TOAST), 10, "full screen at 320 px")
        fits_full = bar_fits(browser)
        browser.wait_for("document.getElementById('zav-page').dataset.idle !== undefined", 10,
                         "the bar to hide")
        browser.touch(x / 2, 100)
        time.sleep(0.3)
        bar_back = browser.evaluate("document.getElementById('zav-page').dataset.idle === "
                                    "undefined && !%s.textContent.includes('Hold')" % TOAST)
        shot(browser, shots, "phone-320-full-screen.png")
        browser.evaluate("document.exitFullscreen()")
        good = fits_320 and fits_full and "tap" in told and "ESC" not in told and bar_back
        print("touch at 320 x 640: bar fits %s, in full screen %s; full screen says %r; a tap "
              "brought the bar back %s%s" % (fits_320, fits_full, told, bar_back,
                                             "" if good else ": FAILED"))
        ok &= good
    finally:
        browser.viewport(1920, 1080)
    return ok


CANVAS_LIT = """(() => { const c = document.getElementById('zav-screen');
    const row = c.getContext('2d').getImageData(0, Math.floor(c.height * 0.8), c.width, 1).data;
    return row.some((v, i) => i % 4 !== 3 && v > 0); })()"""


def check_reduced_motion(browser, base):
    """With reduced motion the page shows a picture at once, then one still picture and a Play
    control; Play goes on."""
    browser.send("Emulation.setEmulatedMedia",
                 {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
    try:
        browser.navigate(base + "?time=" + START)
        # The picture is on the canvas long before the still's 120th (the old page showed
        # black until then).
        # (window.zavShown: the page's script may not have run yet when the document is there.)
        browser.wait_for("window.zavShown?.pictures > 0 && zavShown.pictures < 100 && " +
                         CANVAS_LIT, 30, "a picture at once")
        browser.wait_for("document.body?.dataset.paused === 'true'", 30, "the still")
        first = browser.evaluate("zavShown.pictures")
        time.sleep(1.0)
        still = browser.evaluate("zavShown.pictures") == first
        label = browser.evaluate("document.getElementById('zav-play').textContent")
        ok = check_axe(browser, "reduced motion, the still")
        browser.click(*browser.centre("zav-play"))
        time.sleep(1.0)
        moving = browser.evaluate("zavShown.pictures") - first
    finally:
        browser.send("Emulation.setEmulatedMedia", {"features": []})
    ok &= still and label == "Play" and moving > 20
    print("reduced motion: a picture at once, then a still picture %s, control %r, %d pictures "
          "in 1 s after Play%s" % (still, label, moving, "" if ok else ": FAILED"))
    return ok


def check_refusals(browser, base, web_dir):
    """Each ends in a message in the URL's own terms, quoted as the URL writes it, with no Start
    again; the last of a parameter counts; one frame is "1 frame"; a file that comes slowly but
    steadily loads, and one that stops coming fails with its name."""
    ok = True
    long_query = "x=" + "a" * 1310718
    takes = "it takes time, fast, frames, args, aspect, scale, scaling, lang."
    cases = [
        (long_query, ["too long", "1,310,720 characters"]),
        ("time=yesterday", ["time=yesterday", "time=YYYY-MM-DDTHH:MM"]),
        ("frames=many", ["frames=many", "whole number"]),
        ("frames=+5", ["The URL's frames=+5 is not", "whole number"]),
        ("frames=100%00", ["The URL's frames=100%00 is not one the page takes: write a whole "
                           "number of frames, 1 or more, e.g. frames=600.\nChange the URL, then "
                           "load the page again."]),
        ("args=%2FX", ["The saver did not run.", "/X is not one of its options (/B, /S)"]),
        ("args=-h", ["-h is not one of its options (/B, /S)"]),
        ("args=%2F%3F", ["/? is not one of its options (/B, /S)"]),
        ("foo=1", ["foo is not a parameter of this page; " + takes]),
        ("TIME=1993-04-01T21:30", ["TIME is not a parameter of this page; " + takes]),
        ("lang=ja&lang=xx", ["The URL's lang=xx is not one the page takes: write lang=ja or "
                             "lang=en."]),
    ]
    # Python's server refuses request lines over 64 KB: the long query goes to the page on disk.
    on_disk = "file://" + os.path.abspath(os.path.join(web_dir, "index.html"))
    for query, wanted in cases:
        browser.navigate((on_disk if query is long_query else base) + "?" + query)
        browser.wait_for(ENDED, 30, "the message for " + query[:30])
        text = ended_text(browser)
        no_restart = browser.evaluate("document.getElementById('zav-restart').offsetParent")
        good = all(w in text for w in wanted) and "--" not in text and no_restart is None
        print("%s: %s" % (query[:40], "refused: " + " ".join(text.split())[:150] if good else
                          "FAILED, says %r" % text[:300]))
        ok &= good
        if query == "args=%2FX":
            ok &= check_axe(browser, "a refused URL")
    run_page(browser, base + "?time=yesterday&time=1993-04-01T21:30&scale=abc&scale=2",
             "a run with the last values good")
    print("time=yesterday&time=1993-04-01T21:30&scale=abc&scale=2: runs (the last counts)")
    browser.navigate(base + "?fast=1&frames=1")
    browser.wait_for(ENDED, 30, "the end of one frame")
    title = browser.evaluate("document.getElementById('zav-ended-title').textContent")
    good = title.startswith("Ended after 1 frame, ")
    print("fast=1&frames=1: %r%s" % (title, "" if good else ": FAILED"))
    ok &= good
    slow = PageServer(web_dir, slow=["zav.js"])
    try:
        browser.navigate(slow.url)
        browser.wait_for(RUNNING + " || " + ENDED, 60, "the slow zav.js")
        state = browser.evaluate("document.body.dataset.state")
        print("zav.js in 10.5 s, a part every 1.5 s: %s" % (
            "runs" if state == "running" else "FAILED, says %r" % ended_text(browser)))
        ok &= state == "running"
    finally:
        slow.close()
    stalled = PageServer(web_dir, stalled=["zav64.bft"])
    try:
        started = time.monotonic()
        browser.navigate(stalled.url)
        browser.wait_for(ENDED, 40, "the stalled file")
        text = ended_text(browser)
        named = "zav64.bft" in text
        print("zav64.bft stalled: after %.0f s: %s" % (time.monotonic() - started,
              " ".join(text.split())[:140] if named else "FAILED, says %r" % text))
        ok &= named
    finally:
        stalled.close()
    return ok


# The words of the page that are the program's, the machine's or the keyboard's, and stay.
KEPT_WORDS = {"zav", "Screen", "Saver", "Tesh", "Ver1", "ESC", "Space", "Enter", "CRT", "URL",
              "time", "fast", "frames", "args", "aspect", "scale", "scaling", "lang", "many",
              "xx", "ja", "en"}


def page_words(browser):
    """What the page says beside the picture: title, bar, hint, labels, live region, message."""
    return browser.evaluate("""(() => {
        const bar = [...document.querySelectorAll('#zav-toolbar button')];
        const labels = [...document.querySelectorAll('[aria-label]')]
            .map((e) => e.getAttribute('aria-label'));
        return { lang: document.documentElement.lang, title: document.title,
                 bar: bar.map((b) => b.textContent),
                 all: [document.title, ...bar.map((b) => b.textContent + ' ' + b.title),
                       document.getElementById('zav-hint').textContent,
                       document.getElementById('zav-description').textContent,
                       document.getElementById('zav-announce').textContent,
                       document.getElementById('zav-ended').innerText, ...labels] };
    })()""")


def english_left(words):
    """The English words among what a Japanese page says."""
    text = " ".join(words["all"] + words.get("said", []))
    found = set(re.findall(r"[A-Za-z]{2,}[0-9]*", text))
    return sorted(found - KEPT_WORDS - {"PC", "NEC"})


JA_BAR = ["全画面", "終了", "一時停止", "/B", "/S", "4:3", "リンクをコピー"]
EN_BAR = ["Full screen", "End", "Pause", "/B", "/S", "4:3", "Copy link"]


def check_languages(browser, base):
    """A browser that prefers Japanese (Chromium's --lang=ja, which headless Chromium gives
    navigator.languages only with --accept-lang) gets the page in Japanese: its title,
    <html lang>, bar, hint, labels and live region, the note of a scale too large for the
    window, a refused URL and the end of a run; no English word is left, and axe-core finds
    nothing. lang=en there gives English; lang=ja in an English browser gives Japanese; a
    bad lang= is refused in Japanese, in the URL's terms."""
    ok = True
    japanese = Browser(["--lang=ja", "--accept-lang=ja"])
    japanese.axe = browser.axe
    try:
        japanese.open("about:blank")
        japanese.viewport(1280, 800)
        preferred = japanese.evaluate("navigator.languages")
        run_page(japanese, base + "?time=" + START + "&scale=3", "the page in Japanese")
        words = page_words(japanese)
        placed = japanese.evaluate("document.body.dataset.placed || ''")
        ok &= check_axe(japanese, "Japanese, running")
        japanese.click(*japanese.centre("zav-play"))
        japanese.wait_for("document.body.dataset.paused === 'true'", 10, "the pause")
        words["said"] = said(japanese)
        left = english_left(words)
        good = (words["lang"] == "ja" and words["bar"] == JA_BAR and
                words["title"] == "zav: PC-9801 の Screen Saver Tesh Ver1.0 をブラウザーで" and
                "一時停止中です。「再生」で続けます。" in words["said"] and
                placed.startswith("zav: 倍率 3 のウィンドウ (1920x1200) は画面 (") and not left)
        print("navigator.languages %s: <html lang=%s>, title %r, bar %s, said %s, placed %r; "
              "English left: %s%s" % (preferred, words["lang"], words["title"], words["bar"],
                                      words["said"], placed, left, "" if good else ": FAILED"))
        ok &= good
        cases = [
            ("frames=many", ["URL の frames=many は、このページでは使えません。フレーム数を 1 "
                             "以上の整数で書いてください (例: frames=600)。\nURL を直してから"]),
            ("lang=xx", ["URL の lang=xx は、このページでは使えません。lang=ja か lang=en と"]),
            ("fast=1&frames=1", ["1 フレーム、", " 秒で終了しました。"]),
        ]
        for query, wanted in cases:
            japanese.navigate(base + "?" + query)
            japanese.wait_for(ENDED, 30, "the end of " + query)
            words = page_words(japanese)
            text = ended_text(japanese)
            left = english_left(words)
            good = all(w in text for w in wanted) and not left
            print("Japanese, %s: %s" % (query, " ".join(text.split())[:120] if good else
                                        "FAILED, says %r, English left: %s" % (text, left)))
            ok &= good
            if query == "frames=many":
                ok &= check_axe(japanese, "Japanese, a refused URL")
        run_page(japanese, base + "?lang=ja&lang=en&time=" + START, "lang=en")
        english = page_words(japanese)
    finally:
        japanese.close()
    run_page(browser, base + "?lang=ja&time=" + START, "lang=ja in an English browser")
    words = page_words(browser)
    good = (english["lang"] == "en" and english["bar"] == EN_BAR and
            english["title"].startswith("zav: Screen Saver Tesh Ver1.0 of the PC-9801") and
            words["lang"] == "ja" and words["bar"] == JA_BAR)
    print("lang=en in a Japanese browser: <html lang=%s>, bar %s; lang=ja in an English one: "
          "<html lang=%s>, bar %s%s" % (english["lang"], english["bar"], words["lang"],
                                        words["bar"], "" if good else ": FAILED"))
    return ok and good


def grant(browser, origin):
    """The screen's wake lock and the clipboard for the page's origin, as a person grants them."""
    for name in ("screen-wake-lock", "clipboard-read", "clipboard-write"):
        browser.send("Browser.setPermission", {"permission": {"name": name}, "setting": "granted",
                                               "origin": origin.rstrip("/")}, session=False)


def check_installable_offline(browser, web_dir):
    """Served, the page is installable (its manifest, icons and service worker), and once
    visited it opens again with the network gone and the server closed."""
    server = PageServer(web_dir)
    closed = False
    try:
        grant(browser, server.url)
        run_page(browser, server.url + "?time=" + START)
        errors = browser.send("Page.getInstallabilityErrors")["installabilityErrors"]
        browser.wait_for("document.body.dataset.offline === 'kept'", 30, "the files kept")
        browser.send("Network.enable")
        browser.send("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        server.close()
        closed = True
        browser.navigate(server.url + "?time=" + START)
        browser.wait_for(RUNNING + " || " + ENDED, 60, "the page offline")
        offline = browser.evaluate("document.body.dataset.state")
    finally:
        browser.send("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        if not closed:
            server.close()
    ok = errors == [] and offline == "running"
    print("served: installability errors %r; offline after one visit: %s%s"
          % (errors, offline, "" if ok else ": FAILED"))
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
            browser.navigate(base + "?time=%s&scale=%d" % (START, scale))
            wait_running(browser)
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
    browser.navigate(base + "?time=" + START)
    wait_running(browser)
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
    browser.navigate(base + "?time=1994-07-09T12:00:00")
    wait_running(browser)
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
    signal.alarm(900)  # a browser that stops answering fails the test instead of hanging it
    axe = ensure_axe()
    server = PageServer(web_dir)
    browser = Browser()
    browser.axe = axe
    ok = True
    try:
        browser.open("about:blank")
        browser.viewport(1920, 1080)
        grant(browser, server.url)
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
        ok &= check_link(browser, server.url)
        ok &= check_controls(browser, server.url)
        ok &= check_keyboard(browser, server.url)
        ok &= check_full_screen(browser, server.url)
        ok &= check_without_script(browser, server.url)
        ok &= check_touch(browser, server.url, shots)
        ok &= check_reduced_motion(browser, server.url)
        ok &= check_refusals(browser, server.url, web_dir)
        ok &= check_languages(browser, server.url)
        ok &= check_hidden_tab(browser, server.url)
        ok &= check_installable_offline(browser, web_dir)
    finally:
        browser.close()
        server.close()
    print("web page: " + ("all passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
