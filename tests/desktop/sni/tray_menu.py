# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
"""Plays the StatusNotifierItem host of a desktop panel against the real receiver: a watcher on a
private session bus, the receiver on a private X server, started with the session so that its window
waits hidden behind the icon. The icon must register, export its menu over com.canonical.dbusmenu
with the two commands in order, come back on Activate (a left click), and answer the menu's clicks:
"Apri il ricevitore" shows the window, "Fine programma" ends the receiver and takes the icon away."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from gi.repository import Gio, GLib

SKIP = 77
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


def start_x_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        print("SKIP: the X server did not start")
        sys.exit(SKIP)
    return server, ":" + number


def window_shown(display):
    """True when a window captioned "Quorvantel" is mapped and viewable on the X server."""
    tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"],
                          capture_output=True, text=True, timeout=5).stdout
    for line in tree.splitlines():
        fields = line.split()
        if len(fields) > 1 and fields[1].startswith('"Quorvantel"'):
            info = subprocess.run(["xwininfo", "-display", display, "-id", fields[0]],
                                  capture_output=True, text=True, timeout=5).stdout
            if "IsViewable" in info:
                return True
    return False


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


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
    if not menu_path or menu_path == "/":
        fail("the item exports no menu: %r" % props)
    entries = menu_entries(bus, item, menu_path)
    labels = [label for _, label, _ in entries]
    if labels != ["Apri il ricevitore", "-", "Fine programma"]:
        fail("menu read over D-Bus as %r" % labels)
    if not all(enabled for _, _, enabled in entries):
        fail("a menu entry is disabled: %r" % entries)
    return menu_path, {label: entry_id for entry_id, label, _ in entries}


def main():
    receiver_source = sys.argv[1]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    watcher = Watcher(bus)
    x_server, display = start_x_server()
    receivers = []
    try:
        # A left click: the host calls Activate. Then "Fine programma" from the host's menu.
        before = len(watcher.items)
        receiver = Receiver(receiver_source, display)
        receivers.append(receiver)
        item = registered_item(watcher, receiver, before)
        menu_path, ids = check_item(bus, item)
        time.sleep(0.5)
        if window_shown(display):
            fail("the window shows although the receiver started with the session behind its icon")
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
        before = len(watcher.items)
        receiver = Receiver(receiver_source, display)
        receivers.append(receiver)
        item = registered_item(watcher, receiver, before)
        menu_path, ids = check_item(bus, item)
        time.sleep(0.5)
        if window_shown(display):
            fail("the window shows although the receiver started with the session behind its icon")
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
    main()
