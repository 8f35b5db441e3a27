# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Quorvantel developers
"""The command lines of the transmitter and the receiver follow the desktop's language: LANGUAGE's
list, then LC_ALL, LC_MESSAGES, LANG. Without a translation for it the transmitter speaks English and
the receiver Italian, byte for byte as before.
    languages.py TRANSMITTER RECEIVER"""

import os
import subprocess
import sys

ITALIAN_HELP = """Uso: quorvantel-tx COMANDO [OPZIONI]
Un trasmettitore per un ricevitore Quorvantel: compone, invia e spiega i frame di comando.

Comandi:
  send    compone un frame e lo invia a un ricevitore, poi fa avanzare il codice memorizzato
  frame   stampa il frame che send invierebbe; non invia e non cambia nulla
  decode  spiega un frame campo per campo e dice se un ricevitore lo accetta
  reset   riporta a 1 il codice memorizzato di un telecomando, dopo che il ricevitore lo ha inizializzato
  enrol   prende la chiave di un telecomando e l'indirizzo del ricevitore dall'URI di abbinamento del ricevitore

"quorvantel-tx COMANDO --help" mostra le opzioni di un comando;
"quorvantel-tx --version" mostra la versione.
Codici memorizzati: $XDG_CONFIG_HOME/quorvantel-tx.ini (in mancanza ~/.config/quorvantel-tx.ini);
chiavi dei telecomandi abbinati accanto, in quorvantel-tx.keys (privato, modo 0600).
Stato di uscita: 0 fatto (decode: accettato), 1 decode: rifiutato, 2 argomenti errati o un errore.
"""
ENGLISH_HELP_START = "Usage: quorvantel-tx COMMAND [OPTIONS]\nA transmitter for a Quorvantel receiver:"

TX_ITALIAN_ERROR = ('quorvantel-tx: comando sconosciuto "bogus": usa send, frame, decode, reset o enrol '
                    '(vedi --help)\n')
TX_ENGLISH_ERROR = 'quorvantel-tx: unknown command "bogus": use send, frame, decode, reset or enrol (see --help)\n'
TX_ITALIAN_RANGE = 'quorvantel-tx: --port deve essere un numero intero da 1 a 65535, non "0"\n'

RX_ITALIAN_ERROR = "Quorvantel: argomento inatteso: foo (vedi --help)\n"
RX_ENGLISH_ERROR = "Quorvantel: unexpected argument: foo (see --help)\n"

# (what, program, arguments, environment, exit status, expected standard output, expected standard error)
CASES = [
    ("tx help in Italian", "tx", ["--help"], {"LANG": "it_IT.UTF-8"}, 0, ITALIAN_HELP, ""),
    ("tx error in Italian", "tx", ["bogus"], {"LANG": "it_IT.UTF-8"}, 2, "", TX_ITALIAN_ERROR),
    ("tx range error in Italian", "tx", ["send", "--port", "0"], {"LANG": "it_IT.UTF-8"}, 2, "", TX_ITALIAN_RANGE),
    ("tx Italian through LC_ALL over LANG", "tx", ["bogus"], {"LC_ALL": "it_IT.UTF-8", "LANG": "en_GB.UTF-8"}, 2,
     "", TX_ITALIAN_ERROR),
    ("tx Italian through LC_MESSAGES", "tx", ["bogus"], {"LC_MESSAGES": "it_CH.UTF-8", "LANG": "en_US.UTF-8"}, 2,
     "", TX_ITALIAN_ERROR),
    ("tx LANGUAGE's list, first match", "tx", ["bogus"], {"LANGUAGE": "de:it:en", "LANG": "en_US.UTF-8"}, 2,
     "", TX_ITALIAN_ERROR),
    ("tx LANGUAGE naming English first", "tx", ["bogus"], {"LANGUAGE": "en:it", "LANG": "it_IT.UTF-8"}, 2,
     "", TX_ENGLISH_ERROR),
    ("tx C locale", "tx", ["bogus"], {"LANG": "C"}, 2, "", TX_ENGLISH_ERROR),
    ("tx C locale ignores LANGUAGE", "tx", ["bogus"], {"LANG": "C", "LANGUAGE": "it"}, 2, "", TX_ENGLISH_ERROR),
    ("tx no locale at all", "tx", ["bogus"], {}, 2, "", TX_ENGLISH_ERROR),
    ("tx unknown language", "tx", ["bogus"], {"LANG": "fr_FR.UTF-8"}, 2, "", TX_ENGLISH_ERROR),
    ("tx a hostile LANGUAGE", "tx", ["bogus"], {"LANG": "it_IT.UTF-8", "LANGUAGE": "../../etc/passwd:\x1b[31m"},
     2, "", TX_ITALIAN_ERROR),
    ("receiver error in English", "rx", ["foo"], {"LANG": "en_US.UTF-8"}, 1, "", RX_ENGLISH_ERROR),
    ("receiver English through LANGUAGE", "rx", ["foo"], {"LANGUAGE": "fr:en", "LANG": "fr_FR.UTF-8"}, 1, "",
     RX_ENGLISH_ERROR),
    ("receiver C locale", "rx", ["foo"], {"LANG": "C"}, 1, "", RX_ITALIAN_ERROR),
    ("receiver no locale at all", "rx", ["foo"], {}, 1, "", RX_ITALIAN_ERROR),
    ("receiver unknown language", "rx", ["foo"], {"LANG": "de_DE.UTF-8"}, 1, "", RX_ITALIAN_ERROR),
]


def run(program, arguments, environment):
    env = {key: value for key, value in os.environ.items()
           if key not in ("LANGUAGE", "LANG") and not key.startswith("LC_")}
    env.update(environment, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=os.environ.get("TMPDIR", "/tmp"))
    done = subprocess.run([program] + arguments, env=env, capture_output=True, timeout=30)
    # The receiver's own start-up warnings from Qt are not its texts.
    err = "".join(line for line in done.stderr.decode("utf-8").splitlines(keepends=True)
                  if not line.startswith("QStandardPaths:"))
    return done.returncode, done.stdout.decode("utf-8"), err


def main():
    programs = {"tx": sys.argv[1], "rx": sys.argv[2]}
    failures = []
    for what, program, arguments, environment, status, out, err in CASES:
        got = run(programs[program], arguments, environment)
        if got != (status, out, err):
            failures.append("%s: got %r, expected %r" % (what, got, (status, out, err)))
    # The English help is unchanged where no Italian is asked for.
    _, english, _ = run(programs["tx"], ["--help"], {"LANG": "C"})
    if not english.startswith(ENGLISH_HELP_START):
        failures.append("tx help in the C locale: %r" % english[:120])
    # The receiver's help: its own texts and Qt's follow the language.
    _, english, _ = run(programs["rx"], ["--help"], {"LANG": "en_US.UTF-8"})
    if "Displays this help." not in english or "Mostra" in english or "Usage:" not in english:
        failures.append("receiver help in English: %r" % english)
    _, italian, _ = run(programs["rx"], ["--help"], {"LANG": "C"})
    if "Mostra questo aiuto." not in italian or "Displays this help." in italian:
        failures.append("receiver help in the C locale: %r" % italian)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("%d cases and the help texts in the expected language" % len(CASES))


if __name__ == "__main__":
    main()
