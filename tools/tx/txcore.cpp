// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "tx/txcore.h"

#include "frame/enrolmenturi.h"
#include "frame/keyedframe.h"
#include "settings/receiverkeys.h"

#include <QCommandLineOption>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <limits>

namespace TxCore {

int defaultPort()
{
    // The default port comes from the receiver's Port setting, so the transmitter and the receiver
    // share one default.
    return ReceiverKeys::entry(ReceiverKeys::Key::Port).defaultValue.toInt();
}

// Each option has exactly one row in OptionTable, which gives its name and whether it takes a
// value.
enum class Option {
    Host,
    Port,
    Receiver,
    Remote,
    Channel,
    Minute,
    Spare,
    Code,
    Count,
    Interval,
    Expected,
    Now,
    Disabled,
    Key,
    Plain
};

struct OptionInfo {
    Option option;
    const char *name;
    // False for flags (--disabled, --plain): the parser rejects a value given to them.
    bool takesValue;
};

namespace {

constexpr int MinutesPerDay = 24 * 60;
constexpr int MaxRemote = CommandFrame::MaxRemoteIndex;
constexpr int MaxChannel = CommandFrame::MaxChannel;
// The spare field is a single nibble, so it ranges from 0 to 15.
constexpr int MaxSpare = 0xF;
constexpr std::int64_t MaxCount = 1000000;
// One day in milliseconds.
constexpr std::int64_t MaxIntervalMs = 24LL * 3600 * 1000;

// The order of this table sets the order in which options are registered, checked for repeats and
// applied, so it decides which error is reported first.
constexpr std::array<OptionInfo, 15> OptionTable{{
    {Option::Host, "host", true},
    {Option::Port, "port", true},
    {Option::Receiver, "receiver", true},
    {Option::Remote, "remote", true},
    {Option::Channel, "channel", true},
    {Option::Minute, "minute", true},
    {Option::Spare, "spare", true},
    {Option::Code, "code", true},
    {Option::Count, "count", true},
    {Option::Interval, "interval", true},
    {Option::Expected, "expected", true},
    {Option::Now, "now", true},
    {Option::Disabled, "disabled", false},
    {Option::Key, "key", true},
    {Option::Plain, "plain", false},
}};

bool commandAccepts(Command command, Option option)
{
    switch (command) {
    case Command::Send:
    case Command::Frame:
        // send and frame accept the same options, except that --now belongs to frame alone. The
        // options are repeated in full because the switch has already fallen through for both
        // commands.
        return option == Option::Host || option == Option::Port || option == Option::Receiver ||
               option == Option::Remote || option == Option::Channel || option == Option::Minute ||
               option == Option::Spare || option == Option::Code || option == Option::Count ||
               option == Option::Interval || option == Option::Plain ||
               (command == Command::Frame && option == Option::Now);
    case Command::Decode:
        return option == Option::Receiver || option == Option::Expected || option == Option::Now ||
               option == Option::Disabled || option == Option::Key;
    case Command::Reset:
        return option == Option::Receiver || option == Option::Remote;
    case Command::Enrol:
        // enrol takes only its URI. Any option other than help is reported as unknown.
        return false;
    }
    return false;
}

std::optional<Command> commandNamed(const QString &name)
{
    // Command names match exactly, so "Send" or "SEND" is an unknown command.
    for (Command c : {Command::Send, Command::Frame, Command::Decode, Command::Reset, Command::Enrol})
        if (name == commandName(c))
            return c;
    return std::nullopt;
}

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// A plain decimal whole number, optionally negative; nothing else, no blanks.
std::optional<std::int64_t> wholeNumber(const QString &text)
{
    // A single leading '-' is allowed. "-" alone, "+5", " 5" and more than 12 digits are all
    // rejected. The 12-digit limit keeps values far inside int64, and "-0" gives 0.
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start || text.size() - start > 12)
        return std::nullopt;
    std::int64_t value = 0;
    for (int i = start; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + (u - u'0');
    }
    return start ? -value : value;
}

// "H:MM" or "HH:MM", 00:00 to 23:59.
std::optional<int> clockMinute(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // The colon must be the 2nd or 3rd character, with exactly two characters after it: "7:05" and
    // "07:05" pass, "07:5" and "123:00" fail.
    if (colon < 1 || colon > 2 || text.size() - colon != 3)
        return std::nullopt;
    const auto hour = wholeNumber(text.left(colon));
    const auto minute = wholeNumber(text.mid(colon + 1));
    // wholeNumber would accept a minus sign in either part, so "-1:30" and "1:-5" are ruled out
    // here.
    if (!hour || !minute || text.startsWith(QLatin1Char('-')) || text.at(colon + 1) == QLatin1Char('-'))
        return std::nullopt;
    if (*hour > 23 || *minute > 59)
        return std::nullopt;
    // For example, "7:05" gives 7 * 60 + 5 = 425.
    return static_cast<int>(*hour * 60 + *minute);
}

QString rangeError(const char *name, std::int64_t low, std::int64_t high, const QString &value)
{
    return QCoreApplication::translate("TxCore", "--%1 must be a whole number from %2 to %3, not \"%4\"")
        .arg(QLatin1String(name))
        .arg(low)
        .arg(high)
        .arg(value);
}

// Stores the value of one option, or says why it cannot.
QString applyOption(Arguments &a, const OptionInfo &option, const QString &value)
{
    // Every numeric option goes through wholeNumber, so "5.0", "0x10" and "1e3" are rejected as
    // not whole numbers.
    const auto inRange = [&](std::int64_t low, std::int64_t high) -> std::optional<std::int64_t> {
        const auto number = wholeNumber(value);
        if (!number || *number < low || *number > high)
            return std::nullopt;
        return number;
    };
    // On error the target keeps its earlier value and the message names the option and its allowed
    // range.
    const auto number = [&](std::int64_t low, std::int64_t high, auto &target) -> QString {
        const auto n = inRange(low, high);
        if (!n)
            return rangeError(option.name, low, high, value);
        target = static_cast<std::remove_reference_t<decltype(target)>>(*n);
        return {};
    };
    // The same for an option that stays absent until given.
    const auto optionalNumber = [&](std::int64_t low, std::int64_t high, auto &target) -> QString {
        // Takes the optional's value_type, so the value is parsed into a plain number and only
        // then assigned, leaving the option unset on error.
        typename std::remove_reference_t<decltype(target)>::value_type parsed{};
        const QString error = number(low, high, parsed);
        if (error.isEmpty())
            target = parsed;
        return error;
    };

    switch (option.option) {
    case Option::Host:
        // A blank host is rejected, but a non-blank value is stored untrimmed.
        if (value.trimmed().isEmpty())
            return QCoreApplication::translate("TxCore", "--host needs a host name or address");
        a.host = value;
        return {};
    case Option::Port:
        return number(1, 65535, a.port);
    case Option::Receiver:
        return optionalNumber(0, MaxReceiverNumber, a.receiver);
    case Option::Remote:
        return optionalNumber(1, MaxRemote, a.remote);
    case Option::Channel:
        return optionalNumber(0, MaxChannel, a.channel);
    case Option::Minute:
        return optionalNumber(0, MaxMinute, a.minute);
    case Option::Spare:
        return number(0, MaxSpare, a.spare);
    case Option::Code:
        return optionalNumber(0, CommandFrame::MaxCode, a.code);
    case Option::Count:
        return number(1, MaxCount, a.count);
    case Option::Interval:
        return number(0, MaxIntervalMs, a.intervalMs);
    case Option::Expected:
        // Any code a receiver can hold, past the last one a frame can carry included.
        return optionalNumber(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                              a.expected);
    case Option::Now: {
        if (const auto minute = clockMinute(value)) {
            // A time of day alone sets only nowMinute, and clockOf later places it on the date of
            // the real clock.
            a.nowMinute = *minute;
            return {};
        }
        // A whole date and time: local time, or UTC ("Z") or an offset ("+01:00") when it says so.
        const QDateTime moment = QDateTime::fromString(value, Qt::ISODate);
        // Requiring 'T' rules out a bare date, which Qt's ISO parser would otherwise accept as
        // midnight.
        if (!value.contains(QLatin1Char('T')) || !moment.isValid())
            return QCoreApplication::translate(
                       "TxCore", "--now must be a time of day HH:MM or a date and time YYYY-MM-DDTHH:MM, not \"%1\"")
                .arg(value);
        a.nowMoment = moment;
        // Both fields are set, so decode shows the full moment and the stamp still uses its minute
        // of day.
        a.nowMinute = KeyedFrame::minuteOfDay(moment);
        return {};
    }
    case Option::Disabled:
        a.disabled = true;
        return {};
    case Option::Key: {
        const auto key = keyFromText(value);
        if (!key)
            return QCoreApplication::translate("TxCore", "--key must be %1 bytes in base32 or in %2 hexadecimal digits")
                .arg(KeyedFrame::KeyBytes)
                .arg(2 * KeyedFrame::KeyBytes);
        a.key = *key;
        return {};
    }
    case Option::Plain:
        a.plain = true;
        return {};
    }
    return {};
}

QString missingOptions(const Arguments &a, bool frameGiven)
{
    QStringList missing;
    // All missing options are reported together: send given only --receiver yields "send needs
    // --remote, --channel".
    switch (*a.command) {
    case Command::Send:
    case Command::Frame:
        if (!a.receiver)
            missing << QStringLiteral("--receiver");
        if (!a.remote)
            missing << QStringLiteral("--remote");
        if (!a.channel)
            missing << QStringLiteral("--channel");
        break;
    case Command::Reset:
        if (!a.receiver)
            missing << QStringLiteral("--receiver");
        if (!a.remote)
            missing << QStringLiteral("--remote");
        break;
    case Command::Decode:
        if (!frameGiven)
            missing << QCoreApplication::translate("TxCore", "the FRAME to decode");
        break;
    case Command::Enrol:
        if (!frameGiven)
            missing << QCoreApplication::translate("TxCore", "the enrolment URI");
        break;
    }
    if (missing.isEmpty())
        return {};
    return QCoreApplication::translate("TxCore", "%1 needs %2")
        .arg(commandName(*a.command), missing.join(QCoreApplication::translate("TxCore", ", ")));
}

ParseResult failure(const QString &error)
{
    // The arguments are left at their defaults, so a failure is never mistaken for a help or
    // version request.
    return ParseResult{{}, error};
}

QString fieldNote(const CommandFrame::Fields &f, std::int32_t CommandFrame::Fields::*field)
{
    using Fields = CommandFrame::Fields;
    // The pointer to member picks which field is being shown. Only remote, channel and minute get
    // a note, and every other field returns empty.
    if (field == &Fields::remoteIndex)
        return f.remoteIndex < 1 || f.remoteIndex > MaxRemote ? QStringLiteral("  (outside 1..128)") : QString();
    if (field == &Fields::channel)
        return f.channel < 0 || f.channel > MaxChannel ? QStringLiteral("  (outside 0..3)") : QString();
    if (field == &Fields::minuteOfDay)
        return f.minuteOfDay < MinutesPerDay ? QStringLiteral("  (%1)").arg(clockText(f.minuteOfDay))
                                             : QStringLiteral("  (not a time of day)");
    return {};
}

} // namespace

// The same names are used by commandNamed for parsing and in every message and help text.
QString commandName(Command command)
{
    switch (command) {
    case Command::Send:
        return QStringLiteral("send");
    case Command::Frame:
        return QStringLiteral("frame");
    case Command::Decode:
        return QStringLiteral("decode");
    case Command::Reset:
        return QStringLiteral("reset");
    case Command::Enrol:
        return QStringLiteral("enrol");
    }
    return {};
}

CommandParser::CommandParser(Command command) : m_command(command)
{
    // Options are long only ("--port 5" or "--port=5"); "-h" is the one short name, for help.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Options are read after positional arguments too, so "decode FRAME --key KEY" works.
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Only help and the options the command accepts are registered, so an option belonging to
    // another command is reported as unknown.
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const OptionInfo &entry : OptionTable) {
        if (!commandAccepts(command, entry.option))
            continue;
        QCommandLineOption option(QLatin1String(entry.name));
        if (entry.takesValue)
            option.setValueName(QStringLiteral("value"));
        m_parser.addOption(option);
        // The entries point into the constant OptionTable and stay valid for the whole program.
        m_options.push_back(&entry);
    }
}

ParseResult CommandParser::parse(const QStringList &arguments)
{
    ParseResult result;
    Arguments &a = result.arguments;
    a.command = m_command;
    const QString name = commandName(m_command);
    // Help wins over every error in the other arguments.
    for (const QString &argument : arguments) {
        // This checks raw arguments, so an option value spelled "-h" or "--help" also means help.
        if (isHelp(argument)) {
            a.help = true;
            return result;
        }
    }

    // QCommandLineParser treats the first list item as the program name, so the command name
    // stands in for it.
    if (!m_parser.parse(QStringList{name} + arguments)) {
        if (const QStringList unknown = m_parser.unknownOptionNames(); !unknown.isEmpty())
            return failure(
                QCoreApplication::translate("TxCore", "unknown option --%1 for %2").arg(unknown.first(), name));
        // The parser's other complaints are a value missing or one given to a flag; say which option.
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            for (const OptionInfo *entry : m_options) {
                const QString dashed = QStringLiteral("--") + QLatin1String(entry->name);
                // A value-taking option given as the last argument has no value to take. For
                // example, "send --port" ends here.
                if (entry->takesValue && arguments.at(i) == dashed && i + 1 == arguments.size())
                    return failure(QCoreApplication::translate("TxCore", "%1 needs a value").arg(dashed));
                // A flag written with "=value" is the other case, for example "--plain=1".
                if (!entry->takesValue && arguments.at(i).startsWith(dashed + QLatin1Char('=')))
                    return failure(QCoreApplication::translate("TxCore", "%1 takes no value").arg(dashed));
            }
        }
        return failure(m_parser.errorText());
    }

    for (const OptionInfo *entry : m_options) {
        const QStringList values = m_parser.values(QLatin1String(entry->name));
        // A value option is repeated when it has more than one value. A flag has no values, so its
        // repeats are counted among the option names seen.
        if (values.size() > 1 || (!entry->takesValue && m_parser.optionNames().count(QLatin1String(entry->name)) > 1))
            return failure(QCoreApplication::translate("TxCore", "--%1 given twice").arg(QLatin1String(entry->name)));
    }
    const QStringList positional = m_parser.positionalArguments();
    bool frameGiven = false;
    for (const QString &argument : positional) {
        // The one positional argument is the frame of decode, the URI of enrol.
        if ((m_command == Command::Decode || m_command == Command::Enrol) && !frameGiven) {
            (m_command == Command::Decode ? a.frame : a.uri) = argument;
            frameGiven = true;
            continue;
        }
        return failure(QCoreApplication::translate("TxCore", "unexpected argument \"%1\" for %2").arg(argument, name));
    }
    for (const OptionInfo *entry : m_options) {
        if (!m_parser.isSet(QLatin1String(entry->name)))
            continue;
        // Only options actually given are applied, in table order, and the first bad value ends
        // the parse.
        const QString error = applyOption(a, *entry, m_parser.value(QLatin1String(entry->name)));
        if (!error.isEmpty())
            return failure(error);
    }

    // Missing options are checked after values are applied, so a bad value is reported before
    // anything missing.
    if (const QString missing = missingOptions(a, frameGiven); !missing.isEmpty())
        return failure(missing);
    if (m_command == Command::Decode) {
        // decode's frame has its shape checked here, so explain normally sees a well-formed frame.
        if (const QString problem = frameProblem(a.frame); !problem.isEmpty())
            return failure(QCoreApplication::translate("TxCore", "malformed frame \"%1\": %2").arg(a.frame, problem));
    }
    if (m_command == Command::Enrol) {
        // The URI holds a key: the message names what is wrong without repeating it.
        if (const QString error = EnrolmentUri::parse(a.uri).error; !error.isEmpty())
            return failure(QCoreApplication::translate("TxCore", "not an enrolment: %1").arg(error));
    }
    // This uses int64 to avoid overflow: --code equal to MaxCode with --count 2 would need MaxCode
    // + 1, so it is rejected.
    if ((m_command == Command::Send || m_command == Command::Frame) && a.code &&
        std::int64_t{*a.code} + a.count - 1 > CommandFrame::MaxCode)
        return failure(QCoreApplication::translate("TxCore", "--code %1 with --count %2 goes past the last code, %3")
                           .arg(*a.code)
                           .arg(a.count)
                           .arg(CommandFrame::MaxCode));
    return result;
}

ParseResult parseArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return failure(QCoreApplication::translate(
            "TxCore", "no command given: use send, frame, decode, reset or enrol (see --help)"));
    // Help and --version are recognised only as the first argument. "send --version" fails as an
    // unknown option.
    if (isHelp(arguments.first())) {
        ParseResult result;
        result.arguments.help = true;
        return result;
    }
    if (arguments.first() == QLatin1String("--version")) {
        ParseResult result;
        result.arguments.version = true;
        return result;
    }
    const auto command = commandNamed(arguments.first());
    if (!command)
        return failure(QCoreApplication::translate(
                           "TxCore", "unknown command \"%1\": use send, frame, decode, reset or enrol (see --help)")
                           .arg(arguments.first()));
    // The command word is removed, so the per-command parser sees only its own options and
    // positional arguments.
    return CommandParser(*command).parse(arguments.mid(1));
}

QString helpText(std::optional<Command> command)
{
    // With no command, the general help is shown. main prints it to stderr when no arguments are
    // given at all.
    if (!command) {
        return QCoreApplication::translate(
            "TxCore", "Usage: quorvantel-tx COMMAND [OPTIONS]\n"
                      "A transmitter for a Quorvantel receiver: builds, sends and explains command frames.\n"
                      "\n"
                      "Commands:\n"
                      "  send    build a frame and send it to a receiver, then advance the stored code\n"
                      "  frame   print the frame that send would send; sends and changes nothing\n"
                      "  decode  explain a frame field by field and say whether a receiver accepts it\n"
                      "  reset   set the stored code of a remote back to 1, after the receiver reset it\n"
                      "  enrol   take a remote's key and the receiver's address from the receiver's enrolment URI\n"
                      "\n"
                      "Run \"quorvantel-tx COMMAND --help\" for the options of a command;\n"
                      "\"quorvantel-tx --version\" shows the version.\n"
                      "Stored codes: $XDG_CONFIG_HOME/quorvantel-tx.ini (default ~/.config/quorvantel-tx.ini);\n"
                      "keys of enrolled remotes beside it in quorvantel-tx.keys (private, mode 0600).\n"
                      "Exit status: 0 done (decode: accepted), 1 decode: refused, 2 bad arguments or a failure.\n");
    }
    switch (*command) {
    case Command::Send:
    case Command::Frame: {
        const bool send = *command == Command::Send;
        QString text =
            send ? QCoreApplication::translate(
                       "TxCore", "Usage: quorvantel-tx send --receiver N --remote R --channel C [OPTIONS]\n"
                                 "Presses a key of remote R: connects to the receiver, writes one frame per press\n"
                                 "on that one connection and, after each press, advances the code this\n"
                                 "transmitter holds for receiver N, remote R. The receiver answers nothing:\n"
                                 "exit status 0 means sent, not accepted; decode tells what it will decide.\n")
                 : QCoreApplication::translate(
                       "TxCore", "Usage: quorvantel-tx frame --receiver N --remote R --channel C [OPTIONS]\n"
                                 "Prints the frame, one line per press, that send would send with the same\n"
                                 "options. Sends nothing and changes no stored code.\n");
        text += QCoreApplication::translate(
            "TxCore", "A remote enrolled with \"quorvantel-tx enrol\" sends keyed frames (the frame and\n"
                      "its MAC, 51 characters) to the address it was enrolled with.\n");
        text += QCoreApplication::translate(
                    "TxCore",
                    "\n"
                    "  --host H        receiver's host name or address (default: the enrolled one, or 127.0.0.1)\n"
                    "  --port P        receiver's TCP port, 1..65535 (default: the enrolled one, or %1)\n"
                    "  --receiver N    receiver number, 0..1048575\n"
                    "  --remote R      remote control, 1..128\n"
                    "  --channel C     channel, 0..3 (the receiver's channels 1 to 4)\n"
                    "  --minute M      time stamp in minutes after midnight, 0..4095 (default: now)\n"
                    "  --spare S       spare nibble, 0..15 (default 0)\n"
                    "  --code K        rolling code of the first press, 0..1048575 (default: the stored code);\n"
                    "                  send stores the code after the last one sent\n"
                    "  --count K       number of presses, on the same connection (default 1)\n"
                    "  --interval MS   pause between presses in milliseconds (default 500). Never less\n"
                    "                  than %2: the receiver judges only a frame that arrives alone, so\n"
                    "                  each press waits at least that long after the one before\n"
                    "  --plain         a plain frame even for an enrolled remote (its receiver refuses it)\n")
                    .arg(defaultPort())
                    .arg(MinimumIntervalMs);
        // --now is listed only for frame, matching commandAccepts.
        if (!send)
            text += QCoreApplication::translate(
                "TxCore", "  --now T         the clock to stamp and sign by: HH:MM today, or a date and time\n"
                          "                  YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM] (default: now)\n");
        return text;
    }
    case Command::Decode:
        return QCoreApplication::translate(
            "TxCore",
            "Usage: quorvantel-tx decode FRAME [--receiver N] [--expected K] [--now HH:MM] [--disabled] [--key KEY]\n"
            "Shows every field of FRAME raw and decoded, the check digit present and expected, for a keyed\n"
            "frame (51 characters) its MAC, and the verdict of a receiver with these settings, naming the\n"
            "first check that fails.\n"
            "\n"
            "  --receiver N    the receiver's number, 0..1048575 (default: the frame's own)\n"
            "  --expected K    the code the receiver expects from this remote (default: the frame's own)\n"
            "  --now T         the receiver's clock: HH:MM today, or a date and time\n"
            "                  YYYY-MM-DDTHH:MM[:SS][Z|+HH:MM] (default: the local time now)\n"
            "  --disabled      the remote is not enabled on the receiver (default: enabled)\n"
            "  --key KEY       the remote has this key (base32 or 64 hexadecimal digits): a keyed frame's\n"
            "                  MAC is checked; without it the remote has none\n"
            "\n"
            "Exit status: 0 accepted, 1 refused, 2 a malformed frame or bad arguments.\n");
    case Command::Reset:
        return QCoreApplication::translate(
            "TxCore", "Usage: quorvantel-tx reset --receiver N --remote R\n"
                      "Sets the code this transmitter holds for receiver N, remote R back to 1, as a remote\n"
                      "control does after the receiver has reset its code (\"Inizializza Telecomandi\").\n"
                      "\n"
                      "  --receiver N    receiver number, 0..1048575\n"
                      "  --remote R      remote control, 1..128\n");
    case Command::Enrol:
        return QCoreApplication::translate(
            "TxCore", "Usage: quorvantel-tx enrol URI\n"
                      "Enrols this transmitter for a keyed remote: URI is the text the receiver shows\n"
                      "(quorvantel://HOST:PORT/enrol?receiver=N&remote=R&code=K&key=...). Stores the key,\n"
                      "privately, with the receiver's address, and K as the next code; send and frame then\n"
                      "sign that remote's frames. A new enrolment of the same remote replaces the old one.\n"
                      "Quote the URI in the shell: it holds \"&\".\n");
    }
    return {};
}

CommandFrame::Fields pressFields(const Arguments &arguments, std::int32_t firstCode, int press, int nowMinute)
{
    CommandFrame::Fields fields;
    // The zero fallbacks are never used for send and frame, whose parse requires --receiver,
    // --remote and --channel.
    fields.receiverNumber = arguments.receiver.value_or(0);
    fields.remoteIndex = arguments.remote.value_or(0);
    fields.channel = arguments.channel.value_or(0);
    // The stamp is the current minute unless --minute is given. receivedCode is firstCode plus the
    // press index, so a first code of 40 gives 42 for the third press.
    fields.minuteOfDay = arguments.minute.value_or(nowMinute);
    fields.spareNibble = arguments.spare;
    fields.receivedCode = firstCode + press;
    return fields;
}

QString pressText(const Arguments &arguments, std::int32_t firstCode, int press, const QDateTime &now,
                  const QByteArray &key)
{
    const int nowMinute = KeyedFrame::minuteOfDay(now);
    const CommandFrame::Fields fields = pressFields(arguments, firstCode, press, nowMinute);
    const QString frame = CommandFrame::encode(fields);
    // Frames are plain when the remote has no key or --plain is given. The key is then ignored
    // entirely.
    if (key.isEmpty() || arguments.plain)
        return frame;
    // The moment the stamp names with the clock's offset now: with --minute far from now a minute the
    // receiver refuses for its time, as it refuses the stamp.
    const std::int64_t madeAt = KeyedFrame::absoluteMinuteOf(now) + (fields.minuteOfDay - nowMinute);
    return KeyedFrame::sign(key, frame, madeAt);
}

int pauseBeforePressMs(const Arguments &arguments)
{
    // For example, --interval 100 with a larger MinimumIntervalMs waits MinimumIntervalMs, while a
    // larger interval is used as given.
    return std::max(arguments.intervalMs, MinimumIntervalMs);
}

QDateTime clockOf(const Arguments &arguments, const QDateTime &clock)
{
    // A full --now moment wins over everything. A time of day is placed on the date and time spec
    // of the given clock, and without --now the clock is used unchanged.
    if (arguments.nowMoment)
        return *arguments.nowMoment;
    if (!arguments.nowMinute)
        return clock;
    // Safe because clockMinute limits nowMinute to 0..1439, so the hour and minute are always
    // valid.
    const QTime time(*arguments.nowMinute / 60, *arguments.nowMinute % 60);
    const QDateTime local(clock.date(), time, clock.timeSpec());
    // A time of day that this date skips (the hour daylight saving leaves out) is taken as UTC.
    return local.isValid() ? local : QDateTime(clock.date(), time, Qt::UTC);
}

QString frameProblem(const QString &frame)
{
    // The checks run in a fixed order: non-ASCII characters, then length, then hex digits.
    // Positions in messages count from 1.
    for (qsizetype i = 0; i < frame.size(); ++i) {
        if (frame.at(i).unicode() > 0x7F)
            return QCoreApplication::translate("TxCore", "character %1 is not plain ASCII").arg(i + 1);
    }
    if (frame.size() != CommandFrame::Length && frame.size() != KeyedFrame::Length)
        return QCoreApplication::translate("TxCore", "%1 characters, a frame has %2 (a keyed frame %3)")
            .arg(frame.size())
            .arg(CommandFrame::Length)
            .arg(KeyedFrame::Length);
    // Only the characters before the check digit must be hex digits. The check digit and the MAC
    // part of a keyed frame are left for the decoder and judge.
    for (int i = 0; i < CommandFrame::CheckDigitOffset; ++i) {
        if (!QStringLiteral("0123456789ABCDEFabcdef").contains(frame.at(i)))
            return QCoreApplication::translate("TxCore", "character %1 (\"%2\") is not a hexadecimal digit")
                .arg(i + 1)
                .arg(frame.at(i));
    }
    return {};
}

std::optional<QByteArray> keyFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Hex is tried only for a text of exactly twice KeyBytes characters. Any other text, or a text
    // of that length that fails as hex, is tried as base32.
    if (trimmed.size() == 2 * KeyedFrame::KeyBytes) {
        const QByteArray latin = trimmed.toLatin1();
        const QByteArray bytes = QByteArray::fromHex(latin);
        // fromHex skips what is not a digit: only a text of digits alone gives its 32 bytes.
        if (bytes.size() == KeyedFrame::KeyBytes && bytes.toHex() == latin.toLower())
            return bytes;
    }
    const auto bytes = EnrolmentUri::fromBase32(trimmed);
    // Base32 text counts only when it decodes to exactly KeyBytes bytes.
    if (bytes && bytes->size() == KeyedFrame::KeyBytes)
        return bytes;
    return std::nullopt;
}

QString clockText(int minuteOfDay)
{
    // Values outside one day are shown as plain numbers, and 425 is shown as "07:05".
    if (minuteOfDay < 0 || minuteOfDay >= MinutesPerDay)
        return QString::number(minuteOfDay);
    return QStringLiteral("%1:%2")
        .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

Explanation explain(const Arguments &arguments, const QDateTime &clock)
{
    const QString &frame = arguments.frame;
    // Only the first Length characters are decoded, so a keyed frame's trailing MAC does not
    // disturb the fields.
    const auto decoded = CommandFrame::decode(frame.left(CommandFrame::Length));
    // This path gives a one-line answer with outcome NotHexadecimal, so decode exits with status
    // 1.
    if (!decoded || frameProblem(frame).size())
        return {QCoreApplication::translate("TxCore", "malformed frame\n"), CommandFrame::Outcome::NotHexadecimal};
    const CommandFrame::Fields &f = decoded->fields;
    const bool keyed = frame.size() == KeyedFrame::Length;
    const QDateTime now = clockOf(arguments, clock);

    CommandFrame::Receiver receiver;
    receiver.receiverNumber = arguments.receiver.value_or(f.receiverNumber);
    const bool enabled = !arguments.disabled;
    // The callbacks ignore the remote index: every remote is treated as equally enabled and as
    // expecting the same code.
    receiver.isEnabled = [enabled](int) { return enabled; };
    // Without --expected, the frame's own code is expected, so the code check passes by
    // construction.
    const std::int32_t expected = arguments.expected.value_or(f.receivedCode);
    receiver.expectedCode = [expected](int) { return expected; };
    receiver.nowMinute = KeyedFrame::minuteOfDay(now);
    const std::int64_t nowUtcMinute = KeyedFrame::absoluteMinuteOf(now);
    const QByteArray key = arguments.key;
    // Every remote is given the same key. An empty key stands for a remote without one, so a keyed
    // frame cannot be verified.
    const CommandFrame::Verdict verdict = KeyedFrame::judge(
        frame, static_cast<int>(frame.size()), receiver, [&key](int) { return key; }, nowUtcMinute);

    const auto line = [](const QString &label, const QString &rest) {
        // Labels are padded to 17 columns, so the values line up in one column.
        return label.leftJustified(17) + rest + QLatin1Char('\n');
    };

    QString text = line(QStringLiteral("frame"), frame);
    text += line(QStringLiteral("field"), QStringLiteral("raw    decoded"));
    for (const CommandFrame::FieldLayout &field : CommandFrame::FieldTable) {
        // Each row shows the raw characters, padded to 7 columns, then the value decoded through
        // the field's member pointer, then fieldNote's remark.
        text += line(QLatin1String(field.name), frame.mid(field.offset, field.width).leftJustified(7) +
                                                    QString::number(f.*field.member) + fieldNote(f, field.member));
    }
    // The check digit is recomputed from the decoded fields. A mismatch is flagged here, while
    // judge gives the verdict.
    const QChar expectedDigit = CommandFrame::checkDigitFor(f);
    text += line(QStringLiteral("check digit"),
                 QString(decoded->checkDigit).leftJustified(7) +
                     QStringLiteral("expected %1%2")
                         .arg(expectedDigit)
                         .arg(decoded->checkDigit == expectedDigit ? QString() : QStringLiteral("  (differs)")));
    if (keyed) {
        // madeAt is the absolute minute that the stamp names, given the receiver's clock. It is
        // empty when absoluteMinute finds no such minute, and the MAC is then not checked.
        const auto madeAt = KeyedFrame::absoluteMinute(f.minuteOfDay, receiver.nowMinute, nowUtcMinute);
        QString check;
        if (key.isEmpty())
            check = QStringLiteral("not checked: give the remote's --key");
        else if (!madeAt)
            check = QStringLiteral("not checked: the stamp is not within five minutes of the clock");
        else if (verdict.macVerified)
            check = QStringLiteral("right");
        else
            check = QStringLiteral("expected %1")
                        .arg(QString::fromLatin1(
                            KeyedFrame::mac(key, frame.left(CommandFrame::Length).toLatin1(), *madeAt).toHex()));
        text += line(QStringLiteral("MAC"), frame.mid(CommandFrame::Length) + QStringLiteral("  ") + check);
        if (madeAt) {
            // madeAt counts minutes, so multiplying by 60 gives the seconds since the epoch for
            // the UTC timestamp shown.
            text += line(QStringLiteral("made at"), QStringLiteral("minute %1 (%2 UTC)")
                                                        .arg(*madeAt)
                                                        .arg(QDateTime::fromSecsSinceEpoch(*madeAt * 60, Qt::UTC)
                                                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        }
    }
    const QString fromFrame = QStringLiteral(" (the frame's own)");
    // A full --now moment is shown in ISO form. Otherwise the clock's time of day is shown, marked
    // "(now)" when no --now was given.
    const QString clockShown =
        arguments.nowMoment ? arguments.nowMoment->toString(Qt::ISODate) : clockText(KeyedFrame::minuteOfDay(now));
    text +=
        line(QStringLiteral("judged by"), QStringLiteral("receiver %1%2, remote %3%4, expected code %5%6, clock %7%8")
                                              .arg(receiver.receiverNumber)
                                              .arg(arguments.receiver ? QString() : fromFrame)
                                              .arg(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                                              .arg(key.isEmpty() ? QString() : QStringLiteral(" with the key"))
                                              .arg(expected)
                                              .arg(arguments.expected ? QString() : fromFrame)
                                              .arg(clockShown)
                                              .arg(arguments.nowMinute ? QString() : QStringLiteral(" (now)")));
    QString outcome =
        verdict.accepted()
            ? QStringLiteral("accepted, the receiver then expects code %1").arg(verdict.nextCode)
            : QStringLiteral("refused: %1").arg(QLatin1String(CommandFrame::outcomeName(verdict.outcome)));
    // Noting a correct MAC separates a frame refused for its code, clock or remote from one
    // refused for its signature.
    if (!verdict.accepted() && verdict.macVerified)
        outcome += QStringLiteral(" (the MAC is right)");
    text += line(QStringLiteral("verdict"), outcome);
    return {text, verdict.outcome};
}

} // namespace TxCore
