# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
"""Plays a desktop's notification area against the real receiver on a private X server, started with
the session so that its window waits hidden behind the icon.

  tray_menu.py sni RECEIVER: a StatusNotifierItem host, as a watcher on the private session bus. The
  icon must register, export its menu over com.canonical.dbusmenu with the two commands in order,
  come back on Activate (a left click), and answer the menu's clicks: "Apri il ricevitore" shows the
  window, "Fine programma" ends the receiver and takes the icon away.
  tray_menu.py xembed RECEIVER: an XEmbed tray (trayer) with no watcher on the bus, clicked with
  xdotool. A left click shows the window; a right click pops the menu up by the icon, and its two
  entries do the same as above. With QUORVANTEL_TRAY_SHOT=FILE, the open menu is saved there (xwd)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from gi.repository import Gio, GLib

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xserver import free_port, start_x_server  # noqa: E402 - after the path it comes from

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def pump(what, probe, seconds):
    """Runs the bus's main loop until probe() answers, so the watcher serves the receiver meanwhile."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        found = probe()
        if found:
            return found
        time.sleep(0.05)
    fail("timed out waiting for " + what)


class Watcher:
    """The panel's side: registers items, says a host is there."""

    def __init__(self, bus):
        self.bus = bus
        self.items = []  # (bus name, object path)
        node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
        bus.register_object("/StatusNotifierWatcher", node.interfaces[0], self.call, self.get, None)
        owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "RequestName", GLib.Variant("(su)", (WATCHER, 4)), GLib.VariantType("(u)"),
                              Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        if owned != 1:
            fail("the watcher's name is taken on the private bus")

    def call(self, _bus, sender, _path, _interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            # Either a bus name (the item at its usual path) or a path on the caller's connection.
            item = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            self.items.append(item)
            self.bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                                 GLib.Variant("(s)", (item[0] + item[1],)))
        invocation.return_value(None)

    def get(self, _bus, _sender, _path, _interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [name + path for name, path in self.items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)


def call(bus, name, path, interface, method, args, reply):
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def properties(bus, item):
    return call(bus, item[0], item[1], "org.freedesktop.DBus.Properties", "GetAll",
                GLib.Variant("(s)", (ITEM,)), "(a{sv})")[0]


def menu_entries(bus, item, menu_path):
    """The menu's top level as a host lays it out: (id, label or "-" for a separator, enabled)."""
    call(bus, item[0], menu_path, MENU, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
    _revision, (_root, _props, children) = call(bus, item[0], menu_path, MENU, "GetLayout",
                                                GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    entries = []
    for child_id, props, _grandchildren in children:
        if not props.get("visible", True):
            continue
        label = "-" if props.get("type") == "separator" else props.get("label", "")
        entries.append((child_id, label, props.get("enabled", True)))
    return entries


def click(bus, item, menu_path, entry_id):
    call(bus, item[0], menu_path, MENU, "Event",
         GLib.Variant("(isvu)", (entry_id, "clicked", GLib.Variant("i", 0), 0)), None)


class Receiver:
    """The real program in a folder of its own, started with the session."""

    def __init__(self, source, display):
        self.folder = tempfile.mkdtemp(prefix="quorvantel-sni-")
        executable = os.path.join(self.folder, "quorvantel")
        shutil.copy(source, executable)
        with open(os.path.join(self.folder, "Quorvantel.ini"), "w") as ini:
            ini.write("[Quorvantel]\nPorta=%d\nID_Dis=1\n" % free_port())
        config = os.path.join(self.folder, "config")
        os.makedirs(os.path.join(config, "autostart"))
        with open(os.path.join(config, "autostart", "quorvantel.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nExec=%s\n" % executable)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=config,
                   XDG_RUNTIME_DIR=self.folder)
        env.pop("QT_QPA_PLATFORMTHEME", None)
        self.process = subprocess.Popen([executable], cwd=self.folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=None if os.environ.get("SNI_DEBUG") else subprocess.DEVNULL)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def registered_item(watcher, receiver, before):
    """The first item registered after the watcher had seen `before` of them."""
    def probe():
        if receiver.process.poll() is not None:
            fail("the receiver ended with status %d before its icon registered" % receiver.process.returncode)
        return watcher.items[before] if len(watcher.items) > before else None
    return pump("the icon to register with the watcher", probe, 20)


def check_item(bus, item):
    props = properties(bus, item)
    if props.get("ItemIsMenu", False):
        fail("the item says it is only a menu: a left click would not bring the window back")
    menu_path = props.get("Menu")
    if not menu_path or menu_path in ("/", "/NO_DBUSMENU"):
        fail("the item exports no menu: %r" % props)
    entries = menu_entries(bus, item, menu_path)
    labels = [label for _, label, _ in entries]
    if labels != ["Apri il ricevitore", "-", "Fine programma"]:
        fail("menu read over D-Bus as %r" % labels)
    if not all(enabled for _, _, enabled in entries):
        fail("a menu entry is disabled: %r" % entries)
    return menu_path, {label: entry_id for entry_id, label, _ in entries}


WINDOW_LINE = re.compile(r'^\s*(0x[0-9a-f]+) "Quorvantel": \("quorvantel" [^)]*\)\s+(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+)')


def expect_hidden(display):
    """The window stays hidden: the receiver started with the session and its icon is there."""
    time.sleep(0.5)
    if window_shown(display):
        fail("the window shows although the receiver started with the session behind its icon")


def receiver_windows(display):
    """The receiver's windows on the X server: (id, width, height, x, y, viewable)."""
    tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"],
                          capture_output=True, text=True, timeout=5).stdout
    found = []
    for line in tree.splitlines():
        match = WINDOW_LINE.match(line)
        if match:
            window, width, height, x, y = match.groups()
            info = subprocess.run(["xwininfo", "-display", display, "-id", window],
                                  capture_output=True, text=True, timeout=5).stdout
            found.append((window, int(width), int(height), int(x), int(y), "IsViewable" in info))
    return found


def window_shown(display):
    """True when the receiver's main window is mapped and viewable (the icon's own window is small)."""
    return any(viewable and width > 200 for _, width, _, _, _, viewable in receiver_windows(display))


def xdotool(display, *args):
    subprocess.run(["xdotool"] + [str(arg) for arg in args], env=dict(os.environ, DISPLAY=display),
                   check=True, timeout=5)


def run_xembed(receiver_source):
    x_server, display = start_x_server()
    tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                             "--height", "28", "--transparent", "false", "--tint", "0xd8d8d8",
                             "--expand", "false"], env=dict(os.environ, DISPLAY=display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    receivers = []
    try:
        def start():
            receiver = Receiver(receiver_source, display)
            receivers.append(receiver)

            def icon():
                if receiver.process.poll() is not None:
                    fail("the receiver ended with status %d" % receiver.process.returncode)
                # Small and inside the tray, which is anchored at the bottom right.
                embedded = [w for w in receiver_windows(display) if w[1] <= 64 and w[2] <= 64 and w[4] > 500]
                return embedded[0] if embedded else None
            found = pump("the icon in the XEmbed tray", icon, 20)
            expect_hidden(display)
            return receiver, found[3] + found[1] // 2, found[4] + found[2] // 2

        def open_menu(x, y):
            xdotool(display, "mousemove", x, y, "click", 3)

            def popup():
                shown = [w for w in receiver_windows(display) if w[5] and 64 < w[1] <= 300 and w[2] <= 120]
                return shown[0] if shown else None
            menu = pump("the menu after a right click on the icon", popup, 10)
            _, width, height, left, top, _ = menu
            # By the icon, not in the middle of the screen.
            if abs(left + width / 2 - x) > width or abs(top + height / 2 - y) > height + 40:
                fail("the menu opened at %+d%+d, away from the icon at %+d%+d" % (left, top, x, y))
            return left + width // 2, top + height // 4, top + height * 3 // 4

        # A left click brings the window back; "Fine programma" ends the receiver.
        receiver, x, y = start()
        xdotool(display, "mousemove", x, y, "click", 1)
        pump("the window after a left click on the icon", lambda: window_shown(display), 10)
        menu_x, _, end_y = open_menu(x, y)
        shot = os.environ.get("QUORVANTEL_TRAY_SHOT")
        if shot:
            subprocess.run(["xwd", "-display", display, "-root", "-silent", "-out", shot], check=True, timeout=10)
        xdotool(display, "mousemove", menu_x, end_y, "click", 1)
        pump("the receiver to end after \"Fine programma\"", lambda: receiver.process.poll() is not None, 10)
        if receiver.process.returncode != 0:
            fail("the receiver ended with status %d" % receiver.process.returncode)

        # "Apri il ricevitore" brings the window back.
        receiver, x, y = start()
        menu_x, open_y, _ = open_menu(x, y)
        xdotool(display, "mousemove", menu_x, open_y, "click", 1)
        pump("the window after \"Apri il ricevitore\"", lambda: window_shown(display), 10)
        print("XEmbed tray: a left click and \"Apri il ricevitore\" showed the window, the menu opened by "
              "the icon, \"Fine programma\" ended the receiver")
    finally:
        for receiver in receivers:
            receiver.close()
        tray.kill()
        tray.wait()
        x_server.kill()
        x_server.wait()


def run_sni(receiver_source):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    watcher = Watcher(bus)
    x_server, display = start_x_server()
    receivers = []
    try:
        def start():
            before = len(watcher.items)
            receiver = Receiver(receiver_source, display)
            receivers.append(receiver)
            item = registered_item(watcher, receiver, before)
            menu_path, ids = check_item(bus, item)
            expect_hidden(display)
            return receiver, item, menu_path, ids

        # A left click: the host calls Activate. Then "Fine programma" from the host's menu.
        receiver, item, menu_path, ids = start()
        call(bus, item[0], item[1], ITEM, "Activate", GLib.Variant("(ii)", (0, 0)), None)
        pump("the window after Activate", lambda: window_shown(display), 10)
        click(bus, item, menu_path, ids["Fine programma"])
        pump("the receiver to end after \"Fine programma\"", lambda: receiver.process.poll() is not None, 10)
        if receiver.process.returncode != 0:
            fail("the receiver ended with status %d" % receiver.process.returncode)
        if call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                GLib.Variant("(s)", (item[0],)), "(b)")[0]:
            fail("the icon outlived the receiver")

        # "Apri il ricevitore" from the host's menu.
        receiver, item, menu_path, ids = start()
        click(bus, item, menu_path, ids["Apri il ricevitore"])
        pump("the window after \"Apri il ricevitore\"", lambda: window_shown(display), 10)
        if receiver.process.poll() is not None:
            fail("the receiver ended after \"Apri il ricevitore\"")
        print("menu over D-Bus: %s; Activate and \"Apri il ricevitore\" showed the window; "
              "\"Fine programma\" ended the receiver" % ", ".join(ids))
    finally:
        for receiver in receivers:
            receiver.close()
        x_server.kill()
        x_server.wait()


if __name__ == "__main__":
    mode, source = sys.argv[1], sys.argv[2]
    {"sni": run_sni, "xembed": run_xembed}[mode](source)
