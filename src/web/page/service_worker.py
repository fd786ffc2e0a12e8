#!/usr/bin/env python3
"""The served page's service worker: zav-sw.js with the files it keeps and their version (the
start of a SHA-256 of their names and contents) written in.
Usage: service_worker.py TEMPLATE WEB_DIR FILE...   (writes WEB_DIR/zav-sw.js)"""

import hashlib
import json
import os
import sys


def main():
    template, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    digest = hashlib.sha256()
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read() + b"\0")
    with open(template) as f:
        text = f.read()
    assert "@VERSION@" in text and "@FILES@" in text, "zav-sw.js changed its form"
    text = text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(names))
    with open(os.path.join(folder, "zav-sw.js"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
