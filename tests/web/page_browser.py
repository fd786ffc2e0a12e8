"""The web page in headless Chromium, driven over the DevTools protocol on a pipe (Python's
standard library only), served from 127.0.0.1 by a server of this process."""

import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    stalled = ()  # names of files whose body never comes
    slow = ()     # names of files sent in eight parts, 1.5 s apart (10.5 s in all)

    def log_message(self, *args):
        pass

    def do_GET(self):
        if os.path.basename(self.path.split("?")[0]) in self.stalled:
            # The headers, then nothing until the client gives up (or the server closes).
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.flush()
            for _ in range(600):
                time.sleep(0.1)
                if getattr(self.server, "closing", False):
                    break
            return
        name = os.path.basename(self.path.split("?")[0])
        if name in self.slow:
            with open(os.path.join(self.directory, name), "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            part = -(-len(data) // 8)
            for at in range(0, len(data), part):
                time.sleep(1.5)
                self.wfile.write(data[at:at + part])
                self.wfile.flush()
            return
        super().do_GET()


class PageServer:
    """A static server of a folder, on a free port of 127.0.0.1; the files named in `stalled`
    send their headers and then stall, those in `slow` come slowly."""

    def __init__(self, folder, stalled=(), slow=()):
        handler_class = type("Handler", (QuietHandler,), {"stalled": tuple(stalled),
                                                          "slow": tuple(slow)})
        handler = functools.partial(handler_class, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.closing = True
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Headless Chromium with a fresh profile; commands go to one page (a flat session)."""

    def __init__(self, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="zav-chromium-")
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        args = (chromium_args(self.profile) + list(extra_args) +
                ["--remote-debugging-pipe", "about:blank"])
        # The browser reads commands on its descriptor 3 and writes replies on 4.
        def wire():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)
        self.process = subprocess.Popen(args, preexec_fn=wire, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.to_browser = os.fdopen(to_browser_w, "wb", buffering=0)
        self.from_browser = os.fdopen(from_browser_r, "rb", buffering=0)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def _message(self):
        while b"\0" not in self.buffer:
            chunk = self.from_browser.read(65536)
            if not chunk:
                raise RuntimeError("Chromium went away")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=True):
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            command["sessionId"] = self.session
        self.to_browser.write(json.dumps(command).encode() + b"\0")
        while True:
            message = self._message()
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})

    def open(self, url):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.send("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True}, session=False)
        self.session = attached["sessionId"]
        self.send("Page.enable")
        self.send("Page.navigate", {"url": url})

    def navigate(self, url):
        """Loads url; returns once its document has replaced the one before, so that what is
        read next is the new page's (a reload of the same URL included)."""
        self.evaluate("window.zavBeforeNavigation = true")
        self.send("Page.navigate", {"url": url})
        self.wait_for("window.zavBeforeNavigation === undefined", 60, "the page of " + url[:80])

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("timed out after %d s waiting for %s" % (timeout, what))

    def key(self, kind, code, key, key_code, modifiers=0):
        self.send("Input.dispatchKeyEvent", {"type": kind, "code": code, "key": key,
                                             "windowsVirtualKeyCode": key_code,
                                             "modifiers": modifiers})

    def viewport(self, width, height, mobile=False):
        """The page's window size in CSS pixels; mobile: a phone's, touch events on."""
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": mobile, "maxTouchPoints": 5})

    def centre(self, element_id):
        return self.evaluate("(({x, y, width, height}) => [x + width / 2, y + height / 2])("
                             "document.getElementById(%r).getBoundingClientRect())" % element_id)

    def touch(self, x, y, hold=0.0):
        """A finger on (x, y), held for `hold` seconds."""
        self.send("Input.dispatchTouchEvent", {"type": "touchStart",
                                               "touchPoints": [{"x": x, "y": y}]})
        time.sleep(hold)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                   "button": "left", "clickCount": 1})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def renderer_pids(self):
        """The browser's renderer processes: its descendants started with --type=renderer."""
        return self.process_ids(renderers_only=True)

    def process_ids(self, renderers_only=False):
        """The browser and all its descendants, or only the renderers among them."""
        parents, cmdlines = {}, {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    cmdlines[int(entry)] = f.read()  # Chromium rewrites it as one string
            except OSError:
                continue

        def descends(pid):
            while pid > 1:
                pid = parents.get(pid, 0)
                if pid == self.process.pid:
                    return True
            return False
        if not renderers_only:
            return sorted([self.process.pid] + [pid for pid in cmdlines if descends(pid)])
        return sorted(pid for pid, cmdline in cmdlines.items()
                      if b" --type=renderer" in cmdline.replace(b"\0", b" ") and descends(pid))

    def close(self):
        try:
            self.send("Browser.close", session=False)
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def chromium_args(profile):
    args = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
    return args


def virtual_time_dom(url, budget_ms, timeout=300):
    """The page's DOM after budget_ms of Chromium's virtual clock, which runs a page's timers
    without waiting for them: a run paced by the page's timers takes its own length in virtual
    time, whatever the load of this machine."""
    profile = tempfile.mkdtemp(prefix="zav-chromium-")
    try:
        return subprocess.run(chromium_args(profile) + [
            "--virtual-time-budget=%d" % budget_ms, "--dump-dom", url],
            capture_output=True, text=True, timeout=timeout, check=True).stdout
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def cpu_seconds(pid):
    """User and system time of a process so far (0 once it has gone)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def decode_png(data):
    """Width, height and the rows of RGB bytes of an 8-bit RGB or RGBA PNG, not interlaced."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG form %r" % (header,)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        rgb = bytearray(line)
        if channels == 4:
            del rgb[3::4]
        rows.append(bytes(rgb))
    return width, height, rows


def decode_data_url(url):
    prefix = "data:image/png;base64,"
    assert url.startswith(prefix), "not a PNG data URL: %r" % url[:40]
    return decode_png(base64.b64decode(url[len(prefix):]))
