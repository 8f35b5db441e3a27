<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
<!-- Copyright (C) 2026 The Quorvantel developers -->
<TS version="2.1" language="en" sourcelanguage="it">
<context>
    <name>AboutWindow</name>
    <message>
        <source>Informazioni su...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Avvertenza: questo ricevitore dimostrativo è fornito così com&apos;è, senza garanzie di alcun tipo. Non usarlo per comandare impianti da cui dipende la sicurezza di persone o cose. Copia e distribuzione sono soggette alle leggi sul diritto d&apos;autore.</source>
        <translation>Warning: this demonstration receiver is provided as is, without warranty of any kind. Do not use it to control installations on which the safety of people or property depends. Copying and distribution are subject to copyright law.</translation>
    </message>
    <message>
        <source>Separatore</source>
        <translation>Separator</translation>
    </message>
    <message>
        <source>Nome del prodotto</source>
        <translation>Product name</translation>
    </message>
    <message>
        <source>Versione</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Versione %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Diritti d&apos;autore</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Avvertenza legale</source>
        <translation>Legal notice</translation>
    </message>
    <message>
        <source>Area dell&apos;indirizzo di posta</source>
        <translation>Mail address area</translation>
    </message>
    <message>
        <source>Indirizzo di posta elettronica</source>
        <translation>E-mail address</translation>
    </message>
    <message>
        <source>Indirizzo di posta elettronica: scrive un nuovo messaggio a questo indirizzo</source>
        <translation>E-mail address: writes a new message to this address</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Ricevitore di comandi a codice variabile (rolling code) via TCP.</source>
        <translation>Receiver of rolling-code commands over TCP.</translation>
    </message>
    <message>
        <source>Mostra questo aiuto.</source>
        <translation>Displays this help.</translation>
    </message>
    <message>
        <source>Usa FILE come file delle impostazioni invece di Quorvantel.ini accanto al programma o in $XDG_CONFIG_HOME/Quorvantel/.</source>
        <translation>Uses FILE as the settings file instead of Quorvantel.ini beside the program or in $XDG_CONFIG_HOME/Quorvantel/.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Quorvantel: argomento inatteso: %1 (vedi --help)</source>
        <translation>Quorvantel: unexpected argument: %1 (see --help)</translation>
    </message>
    <message>
        <source>Quorvantel: --settings vuole il nome di un file</source>
        <translation>Quorvantel: --settings needs a file name</translation>
    </message>
    <message>
        <source>Quorvantel: chiave non cambiata: %1</source>
        <translation>Quorvantel: key not changed: %1</translation>
    </message>
    <message>
        <source>Telecomando %1: chiave tolta, torna ai frame senza chiave.</source>
        <translation>Remote %1: key removed, back to frames without a key.</translation>
    </message>
    <message>
        <source>Il telecomando %1 non aveva una chiave.</source>
        <translation>Remote %1 had no key.</translation>
    </message>
    <message>
        <source>Quorvantel: chiave non creata: %1</source>
        <translation>Quorvantel: key not made: %1</translation>
    </message>
    <message>
        <source>Telecomando %1: nuova chiave, la vecchia non funziona più.</source>
        <translation>Remote %1: new key, the old one no longer works.</translation>
    </message>
    <message>
        <source>Telecomando %1: registrare il trasmettitore con questo URI (quorvantel-tx enrol URI) o con il codice QR. Mostrati solo ora: chi li vede può inviare i comandi del telecomando.</source>
        <translation>Remote %1: enrol the transmitter with this URI (quorvantel-tx enrol URI) or with the QR code. Shown only now: whoever sees them can send the remote&apos;s commands.</translation>
    </message>
    <message>
        <source>Crea una nuova chiave per il telecomando N (1-128), ne mostra l&apos;URI e il codice QR ed esce.</source>
        <translation>Makes a new key for remote N (1-128), shows its URI and QR code, and exits.</translation>
    </message>
    <message>
        <source>Toglie la chiave al telecomando N (1-128) ed esce.</source>
        <translation>Takes the key away from remote N (1-128) and exits.</translation>
    </message>
    <message>
        <source>Quorvantel: --enrol e --revoke non vanno insieme</source>
        <translation>Quorvantel: --enrol and --revoke cannot be used together</translation>
    </message>
    <message>
        <source>Quorvantel: %1 vuole un telecomando da 1 a 128, non &quot;%2&quot;</source>
        <translation>Quorvantel: %1 needs a remote from 1 to 128, not &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>CommandReceiver</name>
    <message>
        <source>Richiesta errata</source>
        <translation>Bad request</translation>
    </message>
</context>
<context>
    <name>ListeningTexts</name>
    <message>
        <source>In ascolto</source>
        <translation>Listening</translation>
    </message>
    <message>
        <source>Non in ascolto</source>
        <translation>Not listening</translation>
    </message>
    <message>
        <source>Le porte sotto la 1024 richiedono i privilegi di root o la capacità cap_net_bind_service. Due soluzioni: scegliere una porta da 1024 in su (Opzioni, Configura il ricevitore), oppure dare la capacità al programma con: sudo setcap cap_net_bind_service=+ep %1</source>
        <translation>Ports below 1024 need root privileges or the cap_net_bind_service capability. Two ways out: choose a port of 1024 or more (Options, Configure the receiver), or give the program the capability with: sudo setcap cap_net_bind_service=+ep %1</translation>
    </message>
    <message>
        <source>Il ricevitore è in ascolto sulla porta %1.</source>
        <translation>The receiver is listening on port %1.</translation>
    </message>
    <message>
        <source>Il ricevitore non è in ascolto: la porta è chiusa durante la configurazione.</source>
        <translation>The receiver is not listening: the port is closed during configuration.</translation>
    </message>
    <message>
        <source>Il ricevitore non è in ascolto sulla porta %1: %2.</source>
        <translation>The receiver is not listening on port %1: %2.</translation>
    </message>
    <message>
        <source>La configurazione del ricevitore è stata salvata, ma il ricevitore NON è in ascolto: la porta %1 non si può aprire (%2).</source>
        <translation>The receiver configuration has been saved, but the receiver is NOT listening: port %1 cannot be opened (%2).</translation>
    </message>
    <message>
        <source>%1: in ascolto sulla porta %2</source>
        <translation>%1: listening on port %2</translation>
    </message>
    <message>
        <source>%1: non in ascolto (configurazione in corso)</source>
        <translation>%1: not listening (configuration in progress)</translation>
    </message>
    <message>
        <source>%1: non in ascolto sulla porta %2 (%3)</source>
        <translation>%1: not listening on port %2 (%3)</translation>
    </message>
</context>
<context>
    <name>NetInfo</name>
    <message>
        <source>Rilevamento indirizzo IP</source>
        <translation>IP address detection</translation>
    </message>
    <message>
        <source>Windows Sockets errore %1 occorso. Impossibli rilevare il nome del computer.</source>
        <translation>Windows Sockets error %1 occurred. Cannot detect the computer name.</translation>
    </message>
    <message>
        <source>Windows Socket (32 bit) non risponde.</source>
        <translation>Windows Socket (32 bit) does not respond.</translation>
    </message>
    <message>
        <source>Questa applicazione richiede almeno il supporto di %1 Windows Sockets.</source>
        <translation>This application needs support for at least %1 Windows Sockets.</translation>
    </message>
    <message>
        <source>Versione Windows Socket %1.%2 non supportata.</source>
        <translation>Windows Socket version %1.%2 is not supported.</translation>
    </message>
    <message>
        <source>Errore occorso in Windows Socket durante la chiusura.</source>
        <translation>An error occurred in Windows Socket while closing.</translation>
    </message>
    <message>
        <source>Windows Sockets non risponde. Impossibli rilevare il nome del computer.</source>
        <translation>Windows Sockets does not respond. Cannot detect the computer name.</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Paste</translation>
    </message>
</context>
<context>
    <name>ReceiverWindow</name>
    <message>
        <source>Telecomando %1</source>
        <translation>Remote %1</translation>
    </message>
    <message>
        <source>Inizializzazione telecomandi</source>
        <translation>Remote reset</translation>
    </message>
    <message>
        <source>Inizializzare il codice dei telecomandi selezionati ?</source>
        <translation>Reset the code of the selected remotes?</translation>
    </message>
    <message>
        <source>Attenzione: Per inizializzare i telecomandi occore selezionarli prima di attivare la procedura.</source>
        <translation>Note: to reset remotes, select them before starting the procedure.</translation>
    </message>
    <message>
        <source>I telecomandi selezionati sono stati inizializzati e pertanto potrebbero aver temporaneamente perso la loro funzionalità. Per ripristinarne la funzionalità attivare la relativa procedura su ciascun telecomando.</source>
        <translation>The selected remotes have been reset and may therefore have stopped working for now. To make them work again, run the reset procedure on each remote.</translation>
    </message>
    <message>
        <source>Attivare la procedura di configurazione del ricevitore ?</source>
        <translation>Start the receiver configuration procedure?</translation>
    </message>
    <message>
        <source>Configurazione del ricevitore</source>
        <translation>Receiver configuration</translation>
    </message>
    <message>
        <source>La configurazione del ricevitore è stata salvata ed il ricevitore è attivo con le nuove impostazioni.</source>
        <translation>The receiver configuration has been saved and the receiver is running with the new settings.</translation>
    </message>
    <message>
        <source>Salvataggio delle impostazioni</source>
        <translation>Saving the settings</translation>
    </message>
    <message>
        <source>(chiave)</source>
        <translation>(key)</translation>
    </message>
</context>
<context>
    <name>ReceiverWindowUi</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Esci</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>&amp;Opzioni</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>Avvio Automatico</source>
        <translation>Start Automatically</translation>
    </message>
    <message>
        <source>Crea collegamento sul desktop</source>
        <translation>Create desktop shortcut</translation>
    </message>
    <message>
        <source>Elimina collegamento dal desktop</source>
        <translation>Remove desktop shortcut</translation>
    </message>
    <message>
        <source>Inizializza comunicazione</source>
        <translation>Restart communication</translation>
    </message>
    <message>
        <source>Configura il ricevitore</source>
        <translation>Configure the receiver</translation>
    </message>
    <message>
        <source>Salva la configurazione</source>
        <translation>Save the configuration</translation>
    </message>
    <message>
        <source>Informazioni  su...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Salva</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Telecomandi</source>
        <translation>Remotes</translation>
    </message>
    <message>
        <source>Codifica</source>
        <translation>Coding</translation>
    </message>
    <message>
        <source>Schede del ricevitore</source>
        <translation>Receiver tabs</translation>
    </message>
    <message>
        <source>primo</source>
        <translation>first</translation>
    </message>
    <message>
        <source>secondo</source>
        <translation>second</translation>
    </message>
    <message>
        <source>terzo</source>
        <translation>third</translation>
    </message>
    <message>
        <source>quarto</source>
        <translation>fourth</translation>
    </message>
    <message>
        <source>Funzione %1° canale:</source>
        <translation>Channel %1 function:</translation>
    </message>
    <message>
        <source>Indirizzo IP privato:</source>
        <translation>Private IP address:</translation>
    </message>
    <message>
        <source>Indirizzo IP pubblico:</source>
        <translation>Public IP address:</translation>
    </message>
    <message>
        <source>Frame in arrivo:</source>
        <translation>Incoming frame:</translation>
    </message>
    <message>
        <source>Porta:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>Nome del computer</source>
        <translation>Computer name</translation>
    </message>
    <message>
        <source>Indirizzo IP privato</source>
        <translation>Private IP address</translation>
    </message>
    <message>
        <source>Indirizzo IP pubblico (internet)</source>
        <translation>Public IP address (internet)</translation>
    </message>
    <message>
        <source>Numero della porta di comunicazione. Sona validi i valori da 1 a 65535</source>
        <translation>Communication port number. Valid values are 1 to 65535</translation>
    </message>
    <message>
        <source>Porta</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Codice arrivato dal telecomando</source>
        <translation>Code received from the remote</translation>
    </message>
    <message>
        <source>Programma che si attiva alla pressione del %1 tasto sul telecomando</source>
        <translation>Program started when the %1 button on the remote is pressed</translation>
    </message>
    <message>
        <source>Esegui la funzione associata al %1 canale</source>
        <translation>Run the function of the %1 channel</translation>
    </message>
    <message>
        <source>Seleziona Tutto</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Seleziona tutti gli elementi della lista</source>
        <translation>Selects every item of the list</translation>
    </message>
    <message>
        <source>Deseleziona tutto</source>
        <translation>Deselect all</translation>
    </message>
    <message>
        <source>Deseleziona tutti gli elementi della lista</source>
        <translation>Deselects every item of the list</translation>
    </message>
    <message>
        <source>Inverti selezione</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>Inverte la selezione degli elementi della lista</source>
        <translation>Inverts the selection of the list items</translation>
    </message>
    <message>
        <source>Inizializza Telecomandi</source>
        <translation>Reset Remotes</translation>
    </message>
    <message>
        <source>Inizializza il rolling code dei telecomandi selezionati</source>
        <translation>Resets the rolling code of the selected remotes</translation>
    </message>
    <message>
        <source>Rileggi</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Carica le impostazioni salvate</source>
        <translation>Loads the saved settings</translation>
    </message>
    <message>
        <source>Salva le impostazioni</source>
        <translation>Saves the settings</translation>
    </message>
    <message>
        <source>Stato dei telecomandi associati al ricevitore</source>
        <translation>State of the remotes paired with the receiver</translation>
    </message>
    <message>
        <source>Numero del ricevitore:</source>
        <translation>Receiver number:</translation>
    </message>
    <message>
        <source>Suono:</source>
        <translation>Sound:</translation>
    </message>
    <message>
        <source>Numero del ricevitore. Sono validi i valori da 1 a 1048575</source>
        <translation>Receiver number. Valid values are 1 to 1048575</translation>
    </message>
    <message>
        <source>Numero del ricevitore</source>
        <translation>Receiver number</translation>
    </message>
    <message>
        <source>File sonoro per tasto premuto</source>
        <translation>Sound file for a pressed button</translation>
    </message>
    <message>
        <source>Suono</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Chiave del telecomando...</source>
        <translation>Remote key...</translation>
    </message>
</context>
<context>
    <name>RemoteKeyDialog</name>
    <message>
        <source>Chiave del telecomando %1</source>
        <translation>Key of remote %1</translation>
    </message>
    <message>
        <source>Codice QR della registrazione</source>
        <translation>Enrolment QR code</translation>
    </message>
    <message>
        <source>Testo della registrazione</source>
        <translation>Enrolment text</translation>
    </message>
    <message>
        <source>La chiave è mostrata solo ora: registrare adesso il trasmettitore (quorvantel-tx enrol URI o il codice QR). Chi vede questo codice può inviare i comandi del telecomando.</source>
        <translation>The key is shown only now: enrol the transmitter now (quorvantel-tx enrol URI or the QR code). Whoever sees this code can send the remote&apos;s commands.</translation>
    </message>
    <message>
        <source>Nuova chiave</source>
        <translation>New key</translation>
    </message>
    <message>
        <source>Togli la chiave</source>
        <translation>Remove the key</translation>
    </message>
    <message>
        <source>Il telecomando %1 ha una chiave: il ricevitore accetta solo i suoi frame con chiave.</source>
        <translation>Remote %1 has a key: the receiver accepts only its keyed frames.</translation>
    </message>
    <message>
        <source>Il telecomando %1 non ha una chiave: invia frame senza chiave, che chi li osserva può imitare.</source>
        <translation>Remote %1 has no key: it sends frames without a key, which anyone who watches them can imitate.</translation>
    </message>
    <message>
        <source>La chiave attuale del telecomando %1 smetterà di funzionare: il suo trasmettitore andrà registrato di nuovo. Creare una nuova chiave?</source>
        <translation>The current key of remote %1 will stop working: its transmitter will have to be enrolled again. Make a new key?</translation>
    </message>
    <message>
        <source>Da ora il telecomando %1 sarà accettato solo con frame con chiave: il suo trasmettitore andrà registrato. Creare la chiave?</source>
        <translation>From now on remote %1 will be accepted only with keyed frames: its transmitter will have to be enrolled. Make the key?</translation>
    </message>
    <message>
        <source>La chiave non è stata creata: %1</source>
        <translation>The key was not made: %1</translation>
    </message>
    <message>
        <source>Togliere la chiave al telecomando %1? Tornerà ai frame senza chiave.</source>
        <translation>Take the key away from remote %1? It will go back to frames without a key.</translation>
    </message>
    <message>
        <source>La chiave non è stata tolta: %1</source>
        <translation>The key was not removed: %1</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Apri il ricevitore</source>
        <translation>Open the receiver</translation>
    </message>
    <message>
        <source>Fine programma</source>
        <translation>Quit</translation>
    </message>
</context>
</TS>
