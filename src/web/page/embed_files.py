#!/usr/bin/env python3
"""The page's forms for opening from disk, where a browser fetches nothing:
  zav-files.js  the program (zav.wasm) and the pattern files as base64, for index.html to
                load with a script element when it is opened as a file:// URL;
  zav.html      the whole page in one file: its style, its scripts and those files inside.
Usage: embed_files.py WEB_DIR PATTERN_FILE...   (reads and writes the files of the built page
there; the pattern files are named by the build's list, assets/pattern_files.cmake)"""

import base64
import json
import os
import sys

def read(folder, name, mode="rb"):
    with open(os.path.join(folder, name), mode) as f:
        return f.read()


def inline_script(text):
    # Nothing in a script element may close it early.
    return "<script>\n" + text.replace("</script", "<\\/script") + "\n</script>\n"


def main():
    folder, pattern_files = sys.argv[1], sys.argv[2:]
    assert pattern_files, "no pattern files named"
    files = {name: base64.b64encode(read(folder, name)).decode("ascii")
             for name in ["zav.wasm"] + pattern_files}
    files_script = "window.zavFiles = " + json.dumps(files, separators=(",", ":")) + ";\n"
    with open(os.path.join(folder, "zav-files.js"), "w") as f:
        f.write("// The page's files for opening it from disk (see zav-page.js).\n" + files_script)

    page = read(folder, "index.html", "r")
    style = read(folder, "zav-page.css", "r")
    link = '<link rel="stylesheet" href="zav-page.css">'
    script = '<script src="zav-page.js" defer></script>'
    manifest = '<link rel="manifest" href="zav.webmanifest">\n'  # for the served page only
    assert link in page and script in page and manifest in page and "</body>" in page, \
        "index.html changed its form"
    page = page.replace(link, "<style>\n" + style + "</style>").replace(script + "\n", "")
    page = page.replace(manifest, "")
    scripts = (inline_script(files_script) + inline_script(read(folder, "zav.js", "r")) +
               inline_script(read(folder, "zav-page.js", "r")))
    page = page.replace("</body>", scripts + "</body>")
    with open(os.path.join(folder, "zav.html"), "w") as f:
        f.write(page)


if __name__ == "__main__":
    main()
