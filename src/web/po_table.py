#!/usr/bin/env python3
"""A catalogue of the host's messages for a host without gettext (the page, zav.scr): a gettext
catalogue (a .po file) as a C++ table of English formats and their translations, sorted by the
English bytes, for host::catalogue_translation (src/host/catalogue.h) to look up. Entries marked
fuzzy, untranslated or obsolete are left out, as msgfmt leaves them out of a .mo file.
Usage: po_table.py LANGUAGE.po OUTPUT.cpp HEADER NAMESPACE TABLE_NAME
(HEADER declares TABLE_NAME in NAMESPACE)"""

import ast
import sys


def entries(path):
    """(msgid, msgstr) of each entry, unescaped, with whether it is fuzzy."""
    found = []
    current = {"flags": "", "msgid": None, "msgstr": None}
    field = None

    def close():
        if current["msgid"] is not None and current["msgstr"] is not None:
            found.append((current["msgid"], current["msgstr"], "fuzzy" in current["flags"]))
        current.update(flags="", msgid=None, msgstr=None)

    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                close()
                field = None
            elif line.startswith("#~"):
                continue
            elif line.startswith("#,"):
                if current["msgid"] is not None and current["msgstr"] is not None:
                    close()
                current["flags"] += line[2:]
            elif line.startswith("#"):
                continue
            elif line.startswith('"'):
                current[field] += ast.literal_eval(line)
            else:
                keyword, _, text = line.partition(" ")
                if keyword not in ("msgid", "msgstr"):
                    raise SystemExit("%s: %s is not a field this table takes" % (path, keyword))
                if keyword == "msgid" and current["msgstr"] is not None:
                    close()
                field = keyword
                current[field] = ast.literal_eval(text)
    close()
    return [(english, text) for english, text, fuzzy in found if english and text and not fuzzy]


def literal(text):
    """A C++ string literal of text: UTF-8 as it is, control characters as octal escapes."""
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append("\\%03o" % ord(c))
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def main():
    po, output, header, space, name = sys.argv[1:6]
    table = sorted(entries(po), key=lambda e: e[0].encode("utf-8"))
    rows = "".join("    {%s,\n     %s},\n" % (literal(e), literal(t)) for e, t in table)
    text = ("// Made by src/web/po_table.py from po/%s: do not edit.\n"
            "#include \"%s\"\n\n"
            "#include <span>\n\n"
            "#include \"host/catalogue.h\"\n\n"
            "namespace %s {\n\n"
            "namespace {\n\n"
            "using host::CatalogueEntry;\n\n"
            "constexpr CatalogueEntry entries[] = {\n%s};\n\n"
            "}  // namespace\n\n"
            "std::span<const CatalogueEntry> %s() { return entries; }\n\n"
            "}  // namespace %s\n" % (po.replace("\\", "/").split("/")[-1], header, space, rows,
                                       name, space))
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
