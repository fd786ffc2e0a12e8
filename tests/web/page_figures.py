#!/usr/bin/env python3
"""Figures of the web page beside the native build, measured in one run on this machine:
  - the page's transferred size, plain and gzip-compressed;
  - the time from navigation to the first frame on the canvas (headless Chromium, local server);
  - benchmark mode (/B) frames per second: the page against native zav, headless and windowed;
  - CPU of the browser's renderer process over 30 s of normal mode, against native zav in a
    window under Xvfb for the same 30 s.
Usage: page_figures.py WEB_DIR ZAV_EXECUTABLE [XVFB_DISPLAY]   (display default :160)"""

import gzip
import os
import re
import resource
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_browser import Browser, PageServer, cpu_seconds  # noqa: E402

BENCH_FRAMES = 20000
CPU_SECONDS = 30


def sizes(web_dir):
    print("transferred size (bytes, plain / gzip -9):")
    groups = {"wasm": ["zav.wasm"], "script": ["zav.js", "zav-page.js"],
              "page": ["index.html", "zav-page.css"],
              "data": sorted(f for f in os.listdir(web_dir) if f.endswith(".bft"))}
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
    print("  %-7s %8d / %7d" % ("total", total_plain, total_gz))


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
                            " && document.getElementById('zav-status').textContent"
                            % ("?" + query), timeout, query)


def native_stats(zav, args, env=None):
    result = subprocess.run([zav] + args + ["--stats"], capture_output=True, text=True, env=env,
                            check=True)
    return result.stderr.strip().splitlines()[-1]


def rate(stats):
    return float(re.search(r"([\d.]+) frames/s", stats).group(1))


def start_xvfb(display):
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return xvfb, dict(os.environ, DISPLAY=display)


def benchmark(browser, base, zav, x_env):
    frames = ["--frames", str(BENCH_FRAMES), "/B"]
    page = page_stats(browser, base, "args=%%2FB&frames=%d" % BENCH_FRAMES, 300)
    headless = native_stats(zav, ["--headless"] + frames)
    windowed = native_stats(zav, frames, x_env)
    print("benchmark mode (/B), %d frames, real clock:" % BENCH_FRAMES)
    print("  page (headless Chromium): %s" % page)
    print("  native, headless:         %s" % headless)
    print("  native, window on Xvfb:   %s" % windowed)
    print("  page / native headless = %.2f, page / native windowed = %.2f"
          % (rate(page) / rate(headless), rate(page) / rate(windowed)))


def cpu(browser, base, zav, x_env):
    # A run of 1800 frames (32 s at 56.42 a second, real clock) in each, measured from the
    # first frame on for 30 s in the page, and whole (start-up and shut-down too) natively.
    frames = 1800
    query = "frames=%d" % frames
    browser.navigate(base + "?" + query)
    browser.wait_for("location.search === %r && document.body?.dataset.firstFrameMs" % ("?" + query),
                     60, "the first frame")
    pids = browser.renderer_pids()
    everything = browser.process_ids()
    before = sum(cpu_seconds(p) for p in pids)
    before_all = sum(cpu_seconds(p) for p in everything)
    start = time.monotonic()
    time.sleep(CPU_SECONDS)
    page_cpu = sum(cpu_seconds(p) for p in pids) - before
    browser_cpu = sum(cpu_seconds(p) for p in everything) - before_all
    wall = time.monotonic() - start
    page = page_stats(browser, base, query, 60)

    usage_before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    native = native_stats(zav, ["--frames", str(frames)], x_env)
    native_wall = time.monotonic() - start
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    native_cpu = (usage.ru_utime - usage_before.ru_utime) + (usage.ru_stime - usage_before.ru_stime)
    print("normal mode, real clock, %d frames, CPU time:" % frames)
    print("  page, renderer processes %s: %.2f s in %.1f s (%.1f%% of a core); %s"
          % (pids, page_cpu, wall, 100 * page_cpu / wall, page))
    print("  page, the whole browser (%d processes, the compositing GPU process too): %.2f s "
          "(%.1f%% of a core)" % (len(everything), browser_cpu, 100 * browser_cpu / wall))
    print("  native zav, 1280 x 800 window on Xvfb: %.2f s in %.1f s (%.1f%% of a core); %s"
          % (native_cpu, native_wall, 100 * native_cpu / native_wall, native))
    print("  page / native (per second) = %.2f"
          % ((page_cpu / wall) / (native_cpu / native_wall) if native_cpu > 0 else float("inf")))


def main():
    web_dir, zav = sys.argv[1], sys.argv[2]
    display = sys.argv[3] if len(sys.argv) > 3 else ":160"
    print("machine: %d cores, load average %.1f at the start" % (os.cpu_count(), os.getloadavg()[0]))
    sizes(web_dir)
    server = PageServer(web_dir)
    xvfb, x_env = start_xvfb(display)
    browser = Browser()
    try:
        first_frame(server.url)
        browser.open("about:blank")
        benchmark(browser, server.url, zav, x_env)
        cpu(browser, server.url, zav, x_env)
    finally:
        browser.close()
        server.close()
        xvfb.terminate()
        xvfb.wait()
    print("load average %.1f at the end" % os.getloadavg()[0])


if __name__ == "__main__":
    main()
