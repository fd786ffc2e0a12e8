#!/usr/bin/env python3
"""Figures of the web page beside the native build, measured in one run on this machine, page
and native alternated round by round (the machine is shared: each ratio is of two runs made
one after the other), with the load average at each round:
  - the page's transferred size, plain and gzip-compressed (the served form; the forms for
    opening from disk are listed apart, since nothing served loads them);
  - the time from navigation to the first frame on the canvas (headless Chromium, local server);
  - the pace on the real clock: frames a second of 564-frame runs, the page (on Chromium's
    virtual clock and in real time) beside native zav (headless), each against the display's
    56.42;
  - benchmark mode (/B) frames per second: the page against native zav in a window on Xvfb;
  - CPU of the browser's renderer processes in normal mode, the picture 1280 x 800 (sharp
    scaling at a whole factor: the 1 x canvas), against native zav in its 1280 x 800 window
    on Xvfb; and the page in a 1920 x 1080 window (a 3 x canvas smoothed down to 1668 x 1043)
    against native zav full screen at 1920 x 1080; each also as CPU time per frame shown.
Usage: page_figures.py WEB_DIR ZAV_EXECUTABLE [ROUNDS]   (default 3 rounds)"""

import gzip
import os
import random
import re
import resource
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_browser import Browser, PageServer, cpu_seconds, virtual_time_dom  # noqa: E402

BENCH_FRAMES = 20000
PACE_FRAMES = 564
DISPLAY_RATE = 56.42
CPU_SECONDS = 15
SERVED = {"wasm": ["zav.wasm"], "script": ["zav.js", "zav-page.js"],
          "page": ["index.html", "zav-page.css"]}


def load():
    return "load %.1f" % os.getloadavg()[0]


def sizes(web_dir):
    print("transferred size (bytes, plain / gzip -9):")
    groups = dict(SERVED, data=sorted(f for f in os.listdir(web_dir) if f.endswith(".bft")))
    total_plain = total_gz = 0
    for group, names in groups.items():
        plain = gz = 0
        for name in names:
            with open(os.path.join(web_dir, name), "rb") as f:
                data = f.read()
            plain += len(data)
            gz += len(gzip.compress(data, 9))
        total_plain += plain
        total_gz += gz
        print("  %-7s %8d / %7d  (%s)" % (group, plain, gz, " ".join(names)))
    print("  %-7s %8d / %7d  (%.1f KB gzip)" % ("total", total_plain, total_gz, total_gz / 1024))
    for name in ("zav-files.js", "zav.html"):
        with open(os.path.join(web_dir, name), "rb") as f:
            data = f.read()
        print("  from disk only: %s %d / %d" % (name, len(data), len(gzip.compress(data, 9))))


def first_frame(base, runs=3):
    times = []
    for _ in range(runs):
        browser = Browser()
        try:
            browser.open(base + "?fast=1")
            times.append(float(browser.wait_for("document.body?.dataset.firstFrameMs", 60,
                                                "the first frame")))
        finally:
            browser.close()
    print("first frame after navigation (fresh profile each, local server): median %.0f ms "
          "of %s" % (statistics.median(times), ", ".join("%.0f" % t for t in times)))


def page_stats(browser, base, query, timeout):
    browser.navigate(base + "?" + query)
    return browser.wait_for("location.search === %r && document.body?.dataset.state === 'ended'"
                            " && document.body.dataset.stats" % ("?" + query), timeout, query)


def native_stats(zav, args, env):
    result = subprocess.run([zav] + args + ["--stats"], capture_output=True, text=True, env=env,
                            check=True)
    return result.stderr.strip().splitlines()[-1]


def rate(stats):
    return float(re.search(r"([\d.]+) frames/s", stats).group(1))


def start_xvfb():
    # A display number of a wide range, so that runs of other people on this machine are safe.
    for _ in range(20):
        display = ":%d" % random.randint(2000, 60000)
        if os.path.exists("/tmp/.X11-unix/X" + display[1:]):
            continue
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        if xvfb.poll() is None:
            return xvfb, dict(os.environ, DISPLAY=display)
    raise RuntimeError("no free X display")


def pace(browser, base, zav, rounds):
    print("pace, real clock, %d frames (the display: %.2f frames/s), alternated (native "
          "headless; the page on Chromium's virtual clock, then in real time):"
          % (PACE_FRAMES, DISPLAY_RATE))
    query = "time=1993-04-01T06:00:00&frames=%d" % PACE_FRAMES
    for r in range(rounds):
        native = rate(native_stats(zav, ["--headless", "--time", "1993-04-01 06:00:00",
                                         "--frames", str(PACE_FRAMES)], os.environ))
        dom = virtual_time_dom(base + "?" + query, 120000)
        virtual = rate(re.search(r'data-stats="([^"]*)"', dom).group(1))
        real = rate(page_stats(browser, base, query, 120))
        print("  round %d: native %.2f frames/s, page %.2f on the virtual clock, %.2f in real "
              "time: page / native %.3f  (%s)" % (r + 1, native, virtual, real, real / native,
                                                  load()))


def benchmark(browser, base, zav, x_env, rounds):
    print("benchmark mode (/B), %d frames, real clock, alternated (native in a window, page):"
          % BENCH_FRAMES)
    ratios = []
    for r in range(rounds):
        native = native_stats(zav, ["--frames", str(BENCH_FRAMES), "/B"], x_env)
        page = page_stats(browser, base, "args=%%2FB&frames=%d" % BENCH_FRAMES, 300)
        ratios.append(rate(page) / rate(native))
        print("  round %d: native %.0f frames/s, page %.0f frames/s: page / native = %.2f  (%s)"
              % (r + 1, rate(native), rate(page), ratios[-1], load()))
    print("  page / native: median %.2f, range %.2f-%.2f"
          % (statistics.median(ratios), min(ratios), max(ratios)))


def page_cpu(browser, base, r):
    query = "fast=0"
    browser.navigate(base + "?" + query)
    browser.wait_for("location.search === %r && document.body?.dataset.firstFrameMs" % ("?" + query),
                     60, "the first frame")
    time.sleep(1.0)  # past the start
    pids = browser.renderer_pids()
    before = sum(cpu_seconds(p) for p in pids)
    pictures = browser.evaluate("zavShown.pictures")
    start = time.monotonic()
    time.sleep(CPU_SECONDS)
    used = sum(cpu_seconds(p) for p in pids) - before
    wall = time.monotonic() - start
    pictures = browser.evaluate("zavShown.pictures") - pictures
    browser.evaluate("document.getElementById('zav-end').click()")
    return used / wall, pictures / wall


def frames_per_second(stats):
    found = re.search(r"(\d+) frames in ([\d.]+) s", stats)
    return int(found.group(1)) / float(found.group(2))


def native_cpu(zav, x_env, full):
    usage_before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    stats = native_stats(zav, ["--seconds", str(CPU_SECONDS)] + (["--fullscreen"] if full else []),
                         x_env)
    wall = time.monotonic() - start
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    used = (usage.ru_utime - usage_before.ru_utime) + (usage.ru_stime - usage_before.ru_stime)
    return used / wall, stats


def cpu(browser, base, zav, x_env, rounds, full):
    # At 1280 x 800 the page's picture is as large as the native window's: the page's window
    # that high plus the bar (2.6 lines of 14 px). At 1920 x 1080 the page fills the window
    # (its picture 1668 x 1043 above the bar, drawn as a 2 x canvas) and native zav the screen.
    browser.full = full
    if full:
        browser.viewport(1920, 1080)
        print("normal mode, real clock, %d s each, alternated (native full screen 1920 x 1080, "
              "page in a 1920 x 1080 window, sharp scaling: a 3 x canvas smoothed down):"
              % CPU_SECONDS)
    else:
        browser.viewport(1280, 837)
        print("normal mode, real clock, %d s each, alternated (native 1280 x 800 window, page "
              "with its picture 1280 x 800):" % CPU_SECONDS)
    ratios = []
    try:
        for r in range(rounds):
            native, stats = native_cpu(zav, x_env, full)
            page, pictures = page_cpu(browser, base, r)
            # Per frame shown: CPU time over the frames each side made in that time.
            native_ms = 1000 * native / frames_per_second(stats)
            page_ms = 1000 * page / pictures
            ratios.append(page_ms / native_ms)
            print("  round %d: native %.1f%% of a core (%s), page renderer %.1f%% (%.1f pictures/s);"
                  " per frame native %.2f ms, page %.2f ms: page / native = %.2f  (%s)"
                  % (r + 1, 100 * native, stats, 100 * page, pictures, native_ms, page_ms,
                     ratios[-1], load()))
    finally:
        browser.viewport(1920, 1080)
    print("  page / native: median %.2f, range %.2f-%.2f"
          % (statistics.median(ratios), min(ratios), max(ratios)))


def main():
    web_dir, zav = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    print("machine: %d cores, %s at the start" % (os.cpu_count(), load()))
    sizes(web_dir)
    server = PageServer(web_dir)
    xvfb, x_env = start_xvfb()
    browser = Browser()
    try:
        first_frame(server.url)
        browser.open("about:blank")
        browser.viewport(1920, 1080)
        pace(browser, server.url, zav, rounds)
        benchmark(browser, server.url, zav, x_env, rounds)
        cpu(browser, server.url, zav, x_env, rounds, full=False)
        cpu(browser, server.url, zav, x_env, rounds, full=True)
    finally:
        browser.close()
        server.close()
        xvfb.terminate()
        xvfb.wait()
    print("%s at the end" % load())


if __name__ == "__main__":
    main()
