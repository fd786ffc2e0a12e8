#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: small valid BFNT pattern files of several layouts.

Run from anywhere: python3 tests/fuzz/make_corpus.py  (writes tests/fuzz/corpus/*.bft)
"""
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent / "corpus"


def header(dot_width, dot_height, first, last, extension=b"", first_record_size=0,
           palette=False):
    attributes = 0x80 if palette else 0
    return (b"BFNT\x1a" + bytes([attributes]) + b"\0\0" +
            struct.pack("<4H", dot_width, dot_height, first, last) + bytes(12) +
            struct.pack("<2H", len(extension), first_record_size))


def record(tag, contents, next_size):
    return bytes([tag]) + bytes(contents) + struct.pack("<H", next_size)


def pixels(dot_width, dot_height, count, seed):
    # Packed pixels, two a byte, in a simple repeatable picture per pattern.
    out = bytearray()
    for n in range(count):
        for line in range(dot_height):
            for x in range(0, dot_width, 2):
                left = (x + line + n + seed) % 16
                right = (x * 3 + line * 5 + n + seed) % 16
                out.append(left << 4 | right)
    return bytes(out)


def palette():
    return bytes((i * 17) % 256 for i in range(48))


def bfnt(dot_width, dot_height, count, seed=0, extension=b"", first_record_size=0,
         with_palette=False):
    data = header(dot_width, dot_height, 0, count - 1, extension, first_record_size,
                  with_palette)
    data += extension
    if with_palette:
        data += palette()
    return data + pixels(dot_width, dot_height, count, seed)


def main():
    OUT.mkdir(exist_ok=True)
    transparent = record(0x10, [0, 0, 5], 0)
    chain = record(0x01, [1, 2], 3) + record(0x02, [], 6) + record(0x10, [0, 0, 0xF7], 0)
    files = {
        "plain_8x1.bft": bfnt(8, 1, 1),
        "plain_16x16x3.bft": bfnt(16, 16, 3, seed=1),
        "palette_16x4x2.bft": bfnt(16, 4, 2, seed=2, with_palette=True),
        "transparent_24x8.bft": bfnt(24, 8, 2, seed=3, extension=transparent,
                                     first_record_size=len(transparent)),
        "chain_palette_8x8x4.bft": bfnt(8, 8, 4, seed=4, extension=chain, first_record_size=5,
                                        with_palette=True),
        "tiny_patterns_8x1x40.bft": bfnt(8, 1, 40, seed=5),
        "wide_64x2.bft": bfnt(64, 2, 1, seed=6),
    }
    for name, data in files.items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
