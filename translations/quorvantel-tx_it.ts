<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
<!-- Copyright (C) 2026 The Quorvantel developers -->
<TS version="2.1" language="it" sourcelanguage="en">
<context>
    <name>TxCore</name>
    <message>
        <source>the keys in %1 cannot be used: %2</source>
        <translation>le chiavi in %1 non si possono usare: %2</translation>
    </message>
    <message>
        <source>the keys in %1 cannot be used: line %2 is malformed or repeats a remote</source>
        <translation>le chiavi in %1 non si possono usare: la riga %2 è malformata o ripete un telecomando</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>impossibile scrivere %1: %2</translation>
    </message>
    <message>
        <source>--%1 must be a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>--%1 deve essere un numero intero da %2 a %3, non &quot;%4&quot;</translation>
    </message>
    <message>
        <source>--host needs a host name or address</source>
        <translation>--host vuole un nome o un indirizzo del computer</translation>
    </message>
    <message>
        <source>--now must be a time of day HH:MM or a date and time YYYY-MM-DDTHH:MM, not &quot;%1&quot;</source>
        <translation>--now deve essere un&apos;ora del giorno HH:MM o una data e ora YYYY-MM-DDTHH:MM, non &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--key must be %1 bytes in base32 or in %2 hexadecimal digits</source>
        <translation>--key deve essere di %1 byte in base32 o di %2 cifre esadecimali</translation>
    </message>
    <message>
        <source>the FRAME to decode</source>
        <translation>il FRAME da decodificare</translation>
    </message>
    <message>
        <source>the enrolment URI</source>
        <translation>l&apos;URI di abbinamento</translation>
    </message>
    <message>
        <source>%1 needs %2</source>
        <translation>%1 vuole %2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>unknown option --%1 for %2</source>
        <translation>opzione sconosciuta --%1 per %2</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 vuole un valore</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 non vuole alcun valore</translation>
    </message>
    <message>
        <source>--%1 given twice</source>
        <translation>--%1 indicata due volte</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot; for %2</source>
        <translation>argomento inatteso &quot;%1&quot; per %2</translation>
    </message>
    <message>
        <source>malformed frame &quot;%1&quot;: %2</source>
        <translation>frame malformato &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>not an enrolment: %1</source>
        <translation>non è un abbinamento: %1</translation>
    </message>
    <message>
        <source>--code %1 with --count %2 goes past the last code, %3</source>
        <translation>--code %1 con --count %2 va oltre l&apos;ultimo codice, %3</translation>
    </message>
    <message>
        <source>no command given: use send, frame, decode, reset or enrol (see --help)</source>
        <translation>nessun comando: usa send, frame, decode, reset o enrol (vedi --help)</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;: use send, frame, decode, reset or enrol (see --help)</source>
        <translation>comando sconosciuto &quot;%1&quot;: usa send, frame, decode, reset o enrol (vedi --help)</translation>
    </message>
    <message>
        <source>Usage: quorvantel-tx COMMAND [OPTIONS]
A transmitter for a Quorvantel receiver: builds, sends and explains command frames.

Commands:
  send    build a frame and send it to a receiver, then advance the stored code
  frame   print the frame that send would send; sends and changes nothing
  decode  explain a frame field by field and say whether a receiver accepts it
  reset   set the stored code of a remote back to 1, after the receiver reset it
  enrol   take a remote&apos;s key and the receiver&apos;s address from the receiver&apos;s enrolment URI

Run &quot;quorvantel-tx COMMAND --help&quot; for the options of a command;
&quot;quorvantel-tx --version&quot; shows the version.
Stored codes: $XDG_CONFIG_HOME/quorvantel-tx.ini (default ~/.config/quorvantel-tx.ini);
keys of enrolled remotes beside it in quorvantel-tx.keys (private, mode 0600).
Exit status: 0 done (decode: accepted), 1 decode: refused, 2 bad arguments or a failure.
</source>
        <translation>Uso: quorvantel-tx COMANDO [OPZIONI]
Un trasmettitore per un ricevitore Quorvantel: compone, invia e spiega i frame di comando.

Comandi:
  send    compone un frame e lo invia a un ricevitore, poi fa avanzare il codice memorizzato
  frame   stampa il frame che send invierebbe; non invia e non cambia nulla
  decode  spiega un frame campo per campo e dice se un ricevitore lo accetta
  reset   riporta a 1 il codice memorizzato di un telecomando, dopo che il ricevitore lo ha inizializzato
  enrol   prende la chiave di un telecomando e l&apos;indirizzo del ricevitore dall&apos;URI di abbinamento del ricevitore

&quot;quorvantel-tx COMANDO --help&quot; mostra le opzioni di un comando;
&quot;quorvantel-tx --version&quot; mostra la versione.
Codici memorizzati: $XDG_CONFIG_HOME/quorvantel-tx.ini (in mancanza ~/.config/quorvantel-tx.ini);
chiavi dei telecomandi abbinati accanto, in quorvantel-tx.keys (privato, modo 0600).
Stato di uscita: 0 fatto (decode: accettato), 1 decode: rifiutato, 2 argomenti errati o un errore.
</translation>
    </message>
    <message>
        <source>Usage: quorvantel-tx send --receiver N --remote R --channel C [OPTIONS]
Presses a key of remote R: connects to the receiver, writes one frame per press
on that one connection and, after each press, advances the code this
transmitter holds for receiver N, remote R. The receiver answers nothing:
exit status 0 means sent, not accepted; decode tells what it will decide.
</source>
        <translation>Uso: quorvantel-tx send --receiver N --remote R --channel C [OPZIONI]
Preme un tasto del telecomando R: si collega al ricevitore, scrive un frame per pressione
su quell&apos;unica connessione e, dopo ogni pressione, fa avanzare il codice che questo
trasmettitore tiene per il ricevitore N, telecomando R. Il ricevitore non risponde:
stato di uscita 0 vuol dire inviato, non accettato; decode dice che cosa deciderà.
</translation>
    </message>
    <message>
        <source>Usage: quorvantel-tx frame --receiver N --remote R --channel C [OPTIONS]
Prints the frame, one line per press, that send would send with the same
options. Sends nothing and changes no stored code.
</source>
        <translation>Uso: quorvantel-tx frame --receiver N --remote R --channel C [OPZIONI]
Stampa il frame, una riga per pressione, che send invierebbe con le stesse
opzioni. Non invia nulla e non cambia alcun codice memorizzato.
</translation>
    </message>
    <message>
        <source>A remote enrolled with &quot;quorvantel-tx enrol&quot; sends keyed frames (the frame and
its MAC, 51 characters) to the address it was enrolled with.
</source>
        <translation>Un telecomando abbinato con &quot;quorvantel-tx enrol&quot; invia frame con chiave (il frame e
il suo MAC, 51 caratteri) all&apos;indirizzo con cui è stato abbinato.
</translation>
    </message>
    <message>
        <source>
  --host H        receiver&apos;s host name or address (default: the enrolled one, or 127.0.0.1)
  --port P        receiver&apos;s TCP port, 1..65535 (default: the enrolled one, or %1)
  --receiver N    receiver number, 0..1048575
  --remote R      remote control, 1..128
  --channel C     channel, 0..3 (the receiver&apos;s channels 1 to 4)
  --minute M      time stamp in minutes after midnight, 0..4095 (default: now)
  --spare S       spare nibble, 0..15 (default 0)
  --code K        rolling code of the first press, 0..1048575 (default: the stored code);
                  send stores the code after the last one sent
  --count K       number of presses, on the same connection (default 1)
  --interval MS   pause between presses in milliseconds (default 500). Never less
                  than %2: the receiver judges only a frame that arrives alone, so
                  each press waits at least that long after the one before
  --plain         a plain frame even for an enrolled remote (its receiver refuses it)
</source>
        <translation>
  --host H        nome o indirizzo del ricevitore (predefinito: quello dell&apos;abbinamento, o 127.0.0.1)
  --port P        porta TCP del ricevitore, 1..65535 (predefinita: quella dell&apos;abbinamento, o %1)
  --receiver N    numero del ricevitore, 0..1048575
  --remote R      telecomando, 1..128
  --channel C     canale, 0..3 (i canali da 1 a 4 del ricevitore)
  --minute M      marca temporale in minuti dalla mezzanotte, 0..4095 (predefinita: adesso)
  --spare S       nibble di riserva, 0..15 (predefinito 0)
  --code K        rolling code della prima pressione, 0..1048575 (predefinito: il codice memorizzato);
                  send memorizza il codice successivo all&apos;ultimo inviato
  --count K       numero di pressioni, sulla stessa connessione (predefinito 1)
  --interval MS   pausa tra le pressioni in millisecondi (predefinita 500). Mai meno
                  di %2: il ricevitore giudica solo un frame che arriva da solo, quindi
                  ogni pressione attende almeno tanto dopo la precedente
  --plain         un frame senza chiave anche per un telecomando abbinato (il suo ricevitore lo rifiuta)
</translation>
    </message>
    <message>
        <source>  --now T         the clock to stamp and sign by: HH:MM today, or a date and time
                  YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM] (default: now)
</source>
        <translation>  --now T         l&apos;orologio con cui marcare e firmare: HH:MM di oggi, o una data e ora
                  YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM] (predefinito: adesso)
</translation>
    </message>
    <message>
        <source>Usage: quorvantel-tx decode FRAME [--receiver N] [--expected K] [--now HH:MM] [--disabled] [--key KEY]
Shows every field of FRAME raw and decoded, the check digit present and expected, for a keyed
frame (51 characters) its MAC, and the verdict of a receiver with these settings, naming the
first check that fails.

  --receiver N    the receiver&apos;s number, 0..1048575 (default: the frame&apos;s own)
  --expected K    the code the receiver expects from this remote (default: the frame&apos;s own)
  --now T         the receiver&apos;s clock: HH:MM today, or a date and time
                  YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM] (default: the local time now)
  --disabled      the remote is not enabled on the receiver (default: enabled)
  --key KEY       the remote has this key (base32 or 64 hexadecimal digits): a keyed frame&apos;s
                  MAC is checked; without it the remote has none

Exit status: 0 accepted, 1 refused, 2 a malformed frame or bad arguments.
</source>
        <translation>Uso: quorvantel-tx decode FRAME [--receiver N] [--expected K] [--now HH:MM] [--disabled] [--key CHIAVE]
Mostra ogni campo di FRAME grezzo e decodificato, la cifra di controllo presente e attesa, per un frame
con chiave (51 caratteri) il suo MAC, e il verdetto di un ricevitore con queste impostazioni, indicando
il primo controllo che fallisce.

  --receiver N    il numero del ricevitore, 0..1048575 (predefinito: quello del frame)
  --expected K    il codice che il ricevitore attende da questo telecomando (predefinito: quello del frame)
  --now T         l&apos;orologio del ricevitore: HH:MM di oggi, o una data e ora
                  YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM] (predefinito: l&apos;ora locale adesso)
  --disabled      il telecomando non è abilitato sul ricevitore (predefinito: abilitato)
  --key CHIAVE    il telecomando ha questa chiave (base32 o 64 cifre esadecimali): il MAC di un
                  frame con chiave viene controllato; senza, il telecomando non ne ha

Stato di uscita: 0 accettato, 1 rifiutato, 2 un frame malformato o argomenti errati.
</translation>
    </message>
    <message>
        <source>Usage: quorvantel-tx reset --receiver N --remote R
Sets the code this transmitter holds for receiver N, remote R back to 1, as a remote
control does after the receiver has reset its code (&quot;Inizializza Telecomandi&quot;).

  --receiver N    receiver number, 0..1048575
  --remote R      remote control, 1..128
</source>
        <translation>Uso: quorvantel-tx reset --receiver N --remote R
Riporta a 1 il codice che questo trasmettitore tiene per il ricevitore N, telecomando R, come fa un
telecomando dopo che il ricevitore ne ha inizializzato il codice (&quot;Inizializza Telecomandi&quot;).

  --receiver N    numero del ricevitore, 0..1048575
  --remote R      telecomando, 1..128
</translation>
    </message>
    <message>
        <source>Usage: quorvantel-tx enrol URI
Enrols this transmitter for a keyed remote: URI is the text the receiver shows
(quorvantel://HOST:PORT/enrol?receiver=N&amp;remote=R&amp;code=K&amp;key=...). Stores the key,
privately, with the receiver&apos;s address, and K as the next code; send and frame then
sign that remote&apos;s frames. A new enrolment of the same remote replaces the old one.
Quote the URI in the shell: it holds &quot;&amp;&quot;.
</source>
        <translation>Uso: quorvantel-tx enrol URI
Abbina questo trasmettitore a un telecomando con chiave: URI è il testo che il ricevitore mostra
(quorvantel://HOST:PORT/enrol?receiver=N&amp;remote=R&amp;code=K&amp;key=...). Memorizza la chiave,
in privato, con l&apos;indirizzo del ricevitore, e K come codice successivo; send e frame poi
firmano i frame di quel telecomando. Un nuovo abbinamento dello stesso telecomando sostituisce il vecchio.
Nella shell metti l&apos;URI tra virgolette: contiene &quot;&amp;&quot;.
</translation>
    </message>
    <message>
        <source>character %1 is not plain ASCII</source>
        <translation>il carattere %1 non è ASCII semplice</translation>
    </message>
    <message>
        <source>%1 characters, a frame has %2 (a keyed frame %3)</source>
        <translation>%1 caratteri, un frame ne ha %2 (un frame con chiave %3)</translation>
    </message>
    <message>
        <source>character %1 (&quot;%2&quot;) is not a hexadecimal digit</source>
        <translation>il carattere %1 (&quot;%2&quot;) non è una cifra esadecimale</translation>
    </message>
    <message>
        <source>malformed frame
</source>
        <translation>frame malformato
</translation>
    </message>
</context>
<context>
    <name>TxTool</name>
    <message>
        <source>no configuration folder for the stored codes</source>
        <translation>nessuna cartella di configurazione per i codici memorizzati</translation>
    </message>
    <message>
        <source>the stored code for receiver %1, remote %2 is %3, which no frame can carry with --count %4: run &quot;quorvantel-tx reset&quot; after resetting the remote on the receiver</source>
        <translation>il codice memorizzato per il ricevitore %1, telecomando %2 è %3, che nessun frame può portare con --count %4: esegui &quot;quorvantel-tx reset&quot; dopo aver inizializzato il telecomando sul ricevitore</translation>
    </message>
    <message>
        <source>cannot connect to %1: %2</source>
        <translation>impossibile collegarsi a %1: %2</translation>
    </message>
    <message>
        <source>connection to %1 lost before press %2 was sent: %3</source>
        <translation>connessione a %1 persa prima di inviare la pressione %2: %3</translation>
    </message>
    <message>
        <source>sent %1 to %2 (code %3)</source>
        <translation>inviato %1 a %2 (codice %3)</translation>
    </message>
    <message>
        <source>sent code %1 but could not store the next code in %2</source>
        <translation>inviato il codice %1 ma impossibile memorizzare il codice successivo in %2</translation>
    </message>
    <message>
        <source>could not store code 1 for receiver %1, remote %2 in %3</source>
        <translation>impossibile memorizzare il codice 1 per il ricevitore %1, telecomando %2 in %3</translation>
    </message>
    <message>
        <source>receiver %1, remote %2: next code 1</source>
        <translation>ricevitore %1, telecomando %2: codice successivo 1</translation>
    </message>
    <message>
        <source>no configuration folder for the keys and codes</source>
        <translation>nessuna cartella di configurazione per le chiavi e i codici</translation>
    </message>
    <message>
        <source>stored the key but could not store the next code in %1</source>
        <translation>chiave memorizzata ma impossibile memorizzare il codice successivo in %1</translation>
    </message>
    <message>
        <source>receiver %1, remote %2 at %3: key stored in %4, next code %5</source>
        <translation>ricevitore %1, telecomando %2 su %3: chiave memorizzata in %4, codice successivo %5</translation>
    </message>
</context>
</TS>
