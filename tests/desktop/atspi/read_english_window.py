# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
"""Starts the real receiver in English (LANGUAGE=en, LANG=en_US.UTF-8) on a private X server and
reads every control's name and description over AT-SPI: none may be one of the Italian source texts
of the receiver's catalogue (those the translation leaves alike, names and numbers, excepted), and
the texts a person sees first are the English ones. With --screenshot FILE it also saves the window."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

import pyatspi

from read_window import (SKIP, clean_up, fail, reach_receiver, require_accessibility_bus, start_receiver,
                         start_x_server, wait_for)


def italian_patterns(catalogue):
    """A pattern per Italian source text that the English translation changes; %1 matches anything."""
    patterns = []
    for message in ElementTree.parse(catalogue).getroot().iter("message"):
        source = message.findtext("source")
        translation = message.findtext("translation")
        if source is None or source.replace("&", "") == (translation or "").replace("&", ""):
            continue
        text = re.escape(source.replace("&", ""))
        patterns.append((source, re.compile(re.sub(r"%\d", ".*", text))))
    return patterns


def xwd_to_png(dump, png, width, height):
    """The top left corner of a TrueColor X window dump, 24 or 32 bits a pixel, as a PNG, without an
    image library."""
    with open(dump, "rb") as source:
        data = source.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, bits_per_pixel, bytes_per_line, byte_order = fields[0], fields[11], fields[12], fields[7]
    ncolors, screen_width, screen_height = fields[19], fields[4], fields[5]
    if bits_per_pixel not in (24, 32):
        fail("cannot read a %d-bit screen dump" % bits_per_pixel)
    step = bits_per_pixel // 8
    width, height = min(width, screen_width), min(height, screen_height)
    pixels = data[header_size + 12 * ncolors:]
    rows = bytearray()
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + step * width]
        rows.append(0)
        for x in range(0, len(row), step):
            b, g, r = (row[x], row[x + 1], row[x + 2]) if byte_order == 0 else (row[x + step - 1], row[x + step - 2],
                                                                                 row[x + step - 3])
            rows += bytes((r, g, b))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(png, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def every_node(node):
    yield node
    children = list(node)
    if node.getRoleName() == "list":
        children = children[:3]  # 128 rows alike: the first few say it
    for child in children:
        if child is not None:
            yield from every_node(child)


def main():
    receiver_source, catalogue = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--screenshot" else None
    require_accessibility_bus()
    patterns = italian_patterns(catalogue)
    if len(patterns) < 50:
        fail("only %d Italian texts read from %s" % (len(patterns), catalogue))

    x_server, display = start_x_server()
    folder = tempfile.mkdtemp(prefix="quorvantel-english-")
    receiver = None
    try:
        receiver, port = start_receiver(receiver_source, display, folder,
                                        {"LANGUAGE": "en", "LANG": "en_US.UTF-8"})
        app, client = reach_receiver(port)
        client.sendall(b"0123456789ABCDEF012")  # a wrong check digit: refused

        def refused():
            return [node for node in every_node(app) if node.name == "Bad request"]

        wait_for('"Bad request" read from the window', refused, 10)
        client.close()

        texts = []
        for node in every_node(app):
            texts += [(node.getRoleName(), text) for text in (node.name, node.description) if text]
        shown = {text for _, text in texts}
        italian = [(role, text, source) for role, text in texts for source, pattern in patterns
                   if pattern.fullmatch(text.replace("&", ""))]
        if italian:
            fail("Italian left in the English window: %s" % italian)
        # Controls on every tab, the menus and the tool tips are in the tree, in English.
        for expected in ("Receiver tabs", "Remotes", "Coding", "Incoming frame:", "Private IP address:",
                         "Channel 1 function:", "Run the function of the first channel", "Select All",
                         "Reset Remotes", "Receiver number:", "Sound:", "Options", "Exit", "About...",
                         "Communication port number. Valid values are 1 to 65535", "Remote 001"):
            if expected not in shown and expected not in {text.replace("&", "") for text in shown}:
                fail("%r not read from the English window; read: %s" % (expected, sorted(shown)))
        print("read over AT-SPI: %d texts, none of the %d Italian ones" % (len(texts), len(patterns)))

        if screenshot:
            dump = os.path.join(folder, "screen.xwd")
            subprocess.run(["xwd", "-root", "-silent", "-display", display, "-out", dump], check=True)
            xwd_to_png(dump, screenshot, 440, 360)
    finally:
        clean_up(receiver, x_server, folder)


if __name__ == "__main__":
    main()
