# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
"""Starts the real receiver on a port this test holds, and reads over AT-SPI, as a screen reader
would, what it says about listening: "Non in ascolto" beside the port with the system's reason, the
save message that says it is not listening; then, with the port let go and the configuration saved
again, "In ascolto" and the usual save message. Menus and buttons are used through their actions."""

import socket
import subprocess
import sys
import tempfile

from read_window import (clean_up, fail, require_accessibility_bus, start_receiver, start_x_server, wait_for,
                         wait_for_application, walk)

ACT = r"""
import sys, pyatspi
def walk(node):
    yield node
    for child in node:
        if child is not None and child.getRoleName() != "list":
            yield from walk(child)
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "Quorvantel":
        for node in walk(app):
            if node.name == sys.argv[1] and node.getRoleName() == sys.argv[2]:
                node.queryAction().doAction(0)
                sys.exit(0)
sys.exit(1)
"""


def held_port():
    holder = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    holder.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
    holder.bind(("::", 0))
    holder.listen()
    return holder, holder.getsockname()[1]


def main():
    receiver_source = sys.argv[1]
    require_accessibility_bus()

    x_server, display = start_x_server()
    folder = tempfile.mkdtemp(prefix="quorvantel-atspi-")
    receiver = None
    actions = []
    try:
        holder, port = held_port()
        # The window's source language, Italian, whatever the machine's.
        receiver, _ = start_receiver(receiver_source, display, folder, {"LANG": "C.UTF-8"}, port)
        app = wait_for_application()

        def state_label(expected):
            def probe():
                for node in walk(app):
                    if node.name == expected and node.description.startswith("Il ricevitore"):
                        return node
                return None
            return probe

        # The action may open a modal box, whose loop holds the answer back: run it on its own.
        def act(name, role):
            actions.append(subprocess.Popen([sys.executable, "-c", ACT, name, role]))
            return actions[-1]

        def press_in_box(text_part, button_names):
            def box():
                for node in walk(app):
                    if node.getRoleName() in ("alert", "dialog"):
                        texts = [n.name for n in walk(node) if text_part in (n.name or "")]
                        if texts:
                            return node, texts[0]
                return None
            dialog, text = wait_for("a box saying %r" % text_part, box, 15)
            for node in walk(dialog):
                if node.getRoleName() == "push button" and node.name in button_names:
                    node.queryAction().doAction(0)
                    return text
            fail("no %r button in the box" % (button_names,))

        # Each box is answered, and its action done, before the next one starts: a box still on its
        # way out would be found again and answered in vain.
        def finish(action):
            if action.wait(timeout=15) != 0:
                fail("the action did not find its menu item")

        def configure_and_save(expected_text):
            action = act("Configura il ricevitore", "menu item")
            press_in_box("Attivare la procedura", ("Sì", "&Sì", "Yes", "&Yes"))
            finish(action)
            action = act("Salva la configurazione", "menu item")
            text = press_in_box(expected_text, ("OK", "&OK"))
            finish(action)
            return text

        refused = wait_for('"Non in ascolto" beside the port', state_label("Non in ascolto"), 20)
        reason = refused.description
        if str(port) not in reason:
            fail("the reason does not name port %d: %r" % (port, reason))

        message = configure_and_save("NON è in ascolto")
        if str(port) not in message:
            fail("the save message does not name the port: %r" % message)
        wait_for('"Non in ascolto" after the save', state_label("Non in ascolto"), 10)

        holder.close()
        configure_and_save("è attivo con le nuove impostazioni")
        listening = wait_for('"In ascolto" beside the port', state_label("In ascolto"), 10)
        if listening.description != "Il ricevitore è in ascolto sulla porta %d." % port:
            fail("description while listening: %r" % listening.description)
        socket.create_connection(("127.0.0.1", port), timeout=5).close()
        print("read over AT-SPI: %r, then a save saying %r, then %r" % (reason, message, listening.description))
    finally:
        for action in actions:
            try:
                action.wait(timeout=10)
            except subprocess.TimeoutExpired:
                action.kill()
        clean_up(receiver, x_server, folder)


if __name__ == "__main__":
    main()
