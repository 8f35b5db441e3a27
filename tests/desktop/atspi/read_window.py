# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers

"""Starts the real receiver on a private X server with accessibility on, sends it a refused frame
over loopback, and reads from its accessibility tree what a screen reader would say: the host name,
the private address and "Richiesta errata", each tied to its caption."""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xserver import free_port, start_x_server  # noqa: E402 - after the path it comes from

SKIP = 77


def global_ipv4_addresses():
    """The IPv4 addresses of interfaces that are up, loopback excluded (empty when `ip` is missing)."""
    try:
        out = subprocess.run(["ip", "-4", "-o", "addr", "show", "up", "scope", "global"],
                             capture_output=True, text=True, timeout=5).stdout
    except (OSError, subprocess.SubprocessError):
        return []
    return [field.split("/")[0] for line in out.splitlines()
            for field in line.split()[3:4]]


def require_accessibility_bus():
    """Brings the accessibility bus up; exits as skipped when it does not start."""
    try:
        pyatspi.Registry.getDesktop(0).childCount
    except Exception as error:  # noqa: BLE001 - any failure means no bus
        print("SKIP: the accessibility bus does not start: %s" % error)
        sys.exit(SKIP)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def start_receiver(receiver_source, display, folder, language, port=None):
    """Starts a copy of the receiver in folder, beside a settings file with port (a free one when
    None), with accessibility on and the desktop's language taken from `language` alone (LANGUAGE,
    LC_* and LANG entries). Returns the process and its port."""
    executable = os.path.join(folder, "quorvantel")
    shutil.copy(receiver_source, executable)
    port = port or free_port()
    with open(os.path.join(folder, "Quorvantel.ini"), "w") as ini:
        ini.write("[Quorvantel]\nPorta=%d\nID_Dis=1\n" % port)
    env = {key: value for key, value in os.environ.items()
           if key not in ("LANGUAGE", "LANG") and not key.startswith("LC_")}
    env.update(language, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=os.path.join(folder, "config"))
    return subprocess.Popen([executable], cwd=folder, env=env, stdout=subprocess.DEVNULL), port


def wait_for_application():
    """The receiver's application on the accessibility bus."""
    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Quorvantel":
                return app
        return None

    return wait_for("the receiver on the accessibility bus", application, 20)


def reach_receiver(port):
    """The receiver's application on the accessibility bus and a connection to its port."""
    app = wait_for_application()

    def connected():
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            return None

    return app, wait_for("the receiver's port", connected, 20)


def clean_up(receiver, x_server, folder):
    """Ends what a reading started: the receiver (when it started), the X server, the folder."""
    for process in (receiver, x_server):
        if process is not None:
            process.kill()
            process.wait()
    shutil.rmtree(folder, ignore_errors=True)


def walk(node):
    yield node
    for child in node:
        if child is not None and child.getRoleName() != "list":  # 128 rows say nothing here
            yield from walk(child)


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def main():
    receiver_source = sys.argv[1]
    require_accessibility_bus()

    x_server, display = start_x_server()
    folder = tempfile.mkdtemp(prefix="quorvantel-atspi-")
    receiver = None
    try:
        # The window in its own language, Italian, whatever the desktop's is.
        receiver, port = start_receiver(receiver_source, display, folder, {"LANG": "C.UTF-8"})
        app, client = reach_receiver(port)
        client.sendall(b"0123456789ABCDEF012")  # a wrong check digit: refused

        def by_description(description):
            return [node for node in walk(app) if node.description == description]

        def refused():
            found = [node for node in by_description("Codice arrivato dal telecomando")
                     if node.name == "Richiesta errata"]
            return found[0] if found else None

        frame = wait_for('"Richiesta errata" read from the window', refused, 10)
        client.close()
        if "Frame in arrivo:" not in labelled_by(frame):
            fail("the frame field is not tied to its caption: %s" % labelled_by(frame))

        host = by_description("Nome del computer")
        expected_host = socket.gethostname() or "Anonimo"
        if len(host) != 1 or host[0].name != expected_host:
            fail("host name read as %r, expected %r" % ([n.name for n in host], expected_host))
        if "Host:" not in labelled_by(host[0]):
            fail("the host name is not tied to its caption")

        private = by_description("Indirizzo IP privato")
        if len(private) != 1:
            fail("no private address field")
        address = private[0].name
        if not (re.fullmatch(r"\d{1,3}(\.\d{1,3}){3}", address) or address == "---.---.---.---"):
            fail("private address read as %r" % address)
        # The address a transmitter can reach: a global IPv4 address of an interface that is up,
        # never the loopback address the host name resolves to, whenever the machine has one.
        machine = global_ipv4_addresses()
        if machine and address not in machine:
            fail("private address %r is not one of this machine's addresses %r" % (address, machine))
        if "Indirizzo IP privato:" not in labelled_by(private[0]):
            fail("the private address is not tied to its caption")
        print("read over AT-SPI: host %r, private address %r, frame %r" % (host[0].name, address, frame.name))
    finally:
        clean_up(receiver, x_server, folder)


if __name__ == "__main__":
    main()
