#include "tx/txcore.h"

#include "settings/receiverkeys.h"

#include <QCommandLineOption>

#include <array>
#include <limits>

namespace TxCore {

int defaultPort()
{
    return ReceiverKeys::entry(ReceiverKeys::Key::Port).defaultValue.toInt();
}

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
    Disabled
};

struct OptionInfo {
    Option option;
    const char *name;
    bool takesValue;
};

namespace {

constexpr int MinutesPerDay = 24 * 60;
constexpr int MaxRemote = CommandFrame::MaxRemoteIndex;
constexpr int MaxChannel = CommandFrame::MaxChannel;
constexpr int MaxSpare = 0xF;
constexpr std::int64_t MaxCount = 1000000;
constexpr std::int64_t MaxIntervalMs = 24LL * 3600 * 1000;

constexpr std::array<OptionInfo, 13> OptionTable{{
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
}};

bool commandAccepts(Command command, Option option)
{
    switch (command) {
    case Command::Send:
    case Command::Frame:
        return option == Option::Host || option == Option::Port || option == Option::Receiver ||
               option == Option::Remote || option == Option::Channel || option == Option::Minute ||
               option == Option::Spare || option == Option::Code || option == Option::Count ||
               option == Option::Interval;
    case Command::Decode:
        return option == Option::Receiver || option == Option::Expected || option == Option::Now ||
               option == Option::Disabled;
    case Command::Reset:
        return option == Option::Receiver || option == Option::Remote;
    }
    return false;
}

std::optional<Command> commandNamed(const QString &name)
{
    for (Command c : {Command::Send, Command::Frame, Command::Decode, Command::Reset})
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
    if (colon < 1 || colon > 2 || text.size() - colon != 3)
        return std::nullopt;
    const auto hour = wholeNumber(text.left(colon));
    const auto minute = wholeNumber(text.mid(colon + 1));
    if (!hour || !minute || text.startsWith(QLatin1Char('-')) || text.at(colon + 1) == QLatin1Char('-'))
        return std::nullopt;
    if (*hour > 23 || *minute > 59)
        return std::nullopt;
    return static_cast<int>(*hour * 60 + *minute);
}

QString rangeError(const char *name, std::int64_t low, std::int64_t high, const QString &value)
{
    return QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
        .arg(QLatin1String(name))
        .arg(low)
        .arg(high)
        .arg(value);
}

// Stores the value of one option, or says why it cannot.
QString applyOption(Arguments &a, const OptionInfo &option, const QString &value)
{
    const auto inRange = [&](std::int64_t low, std::int64_t high) -> std::optional<std::int64_t> {
        const auto number = wholeNumber(value);
        if (!number || *number < low || *number > high)
            return std::nullopt;
        return number;
    };
    const auto number = [&](std::int64_t low, std::int64_t high, auto &target) -> QString {
        const auto n = inRange(low, high);
        if (!n)
            return rangeError(option.name, low, high, value);
        target = static_cast<std::remove_reference_t<decltype(target)>>(*n);
        return {};
    };
    // The same for an option that stays absent until given.
    const auto optionalNumber = [&](std::int64_t low, std::int64_t high, auto &target) -> QString {
        typename std::remove_reference_t<decltype(target)>::value_type parsed{};
        const QString error = number(low, high, parsed);
        if (error.isEmpty())
            target = parsed;
        return error;
    };

    switch (option.option) {
    case Option::Host:
        if (value.trimmed().isEmpty())
            return QStringLiteral("--host needs a host name or address");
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
        const auto minute = clockMinute(value);
        if (!minute)
            return QStringLiteral("--now must be a time of day HH:MM, not \"%1\"").arg(value);
        a.nowMinute = *minute;
        return {};
    }
    case Option::Disabled:
        a.disabled = true;
        return {};
    }
    return {};
}

QString missingOptions(const Arguments &a, bool frameGiven)
{
    QStringList missing;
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
            missing << QStringLiteral("the FRAME to decode");
        break;
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("%1 needs %2").arg(commandName(*a.command), missing.join(QStringLiteral(", ")));
}

ParseResult failure(const QString &error)
{
    return ParseResult{{}, error};
}

QString fieldNote(const CommandFrame::Fields &f, std::int32_t CommandFrame::Fields::*field)
{
    using CommandFrame::Fields;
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
    }
    return {};
}

CommandParser::CommandParser(Command command) : m_command(command)
{
    // Options are long only ("--port 5" or "--port=5"); "-h" is the one short name, for help.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const OptionInfo &entry : OptionTable) {
        if (!commandAccepts(command, entry.option))
            continue;
        QCommandLineOption option(QLatin1String(entry.name));
        if (entry.takesValue)
            option.setValueName(QStringLiteral("value"));
        m_parser.addOption(option);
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
        if (isHelp(argument)) {
            a.help = true;
            return result;
        }
    }

    if (!m_parser.parse(QStringList{name} + arguments)) {
        if (const QStringList unknown = m_parser.unknownOptionNames(); !unknown.isEmpty())
            return failure(QStringLiteral("unknown option --%1 for %2").arg(unknown.first(), name));
        // The parser's other complaints are a value missing or one given to a flag; say which option.
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            for (const OptionInfo *entry : m_options) {
                const QString dashed = QStringLiteral("--") + QLatin1String(entry->name);
                if (entry->takesValue && arguments.at(i) == dashed && i + 1 == arguments.size())
                    return failure(QStringLiteral("%1 needs a value").arg(dashed));
                if (!entry->takesValue && arguments.at(i).startsWith(dashed + QLatin1Char('=')))
                    return failure(QStringLiteral("%1 takes no value").arg(dashed));
            }
        }
        return failure(m_parser.errorText());
    }

    for (const OptionInfo *entry : m_options) {
        const QStringList values = m_parser.values(QLatin1String(entry->name));
        if (values.size() > 1 || (!entry->takesValue && m_parser.optionNames().count(QLatin1String(entry->name)) > 1))
            return failure(QStringLiteral("--%1 given twice").arg(QLatin1String(entry->name)));
    }
    const QStringList positional = m_parser.positionalArguments();
    bool frameGiven = false;
    for (const QString &argument : positional) {
        // The one positional argument is the frame of decode.
        if (m_command == Command::Decode && !frameGiven) {
            a.frame = argument;
            frameGiven = true;
            continue;
        }
        return failure(QStringLiteral("unexpected argument \"%1\" for %2").arg(argument, name));
    }
    for (const OptionInfo *entry : m_options) {
        if (!m_parser.isSet(QLatin1String(entry->name)))
            continue;
        const QString error = applyOption(a, *entry, m_parser.value(QLatin1String(entry->name)));
        if (!error.isEmpty())
            return failure(error);
    }

    if (const QString missing = missingOptions(a, frameGiven); !missing.isEmpty())
        return failure(missing);
    if (m_command == Command::Decode) {
        if (const QString problem = frameProblem(a.frame); !problem.isEmpty())
            return failure(QStringLiteral("malformed frame \"%1\": %2").arg(a.frame, problem));
    }
    if ((m_command == Command::Send || m_command == Command::Frame) && a.code &&
        std::int64_t{*a.code} + a.count - 1 > CommandFrame::MaxCode)
        return failure(QStringLiteral("--code %1 with --count %2 goes past the last code, %3")
                           .arg(*a.code)
                           .arg(a.count)
                           .arg(CommandFrame::MaxCode));
    return result;
}

ParseResult parseArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return failure(QStringLiteral("no command given: use send, frame, decode or reset (see --help)"));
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
        return failure(QStringLiteral("unknown command \"%1\": use send, frame, decode or reset (see --help)")
                           .arg(arguments.first()));
    return CommandParser(*command).parse(arguments.mid(1));
}

QString helpText(std::optional<Command> command)
{
    if (!command) {
        return QStringLiteral(
            "Usage: quorvantel-tx COMMAND [OPTIONS]\n"
            "A transmitter for a Quorvantel receiver: builds, sends and explains command frames.\n"
            "\n"
            "Commands:\n"
            "  send    build a frame and send it to a receiver, then advance the stored code\n"
            "  frame   print the frame that send would send; sends and changes nothing\n"
            "  decode  explain a frame field by field and say whether a receiver accepts it\n"
            "  reset   set the stored code of a remote back to 1, after the receiver reset it\n"
            "\n"
            "Run \"quorvantel-tx COMMAND --help\" for the options of a command;\n"
            "\"quorvantel-tx --version\" shows the version.\n"
            "Stored codes: $XDG_CONFIG_HOME/quorvantel-tx.ini (default ~/.config/quorvantel-tx.ini).\n"
            "Exit status: 0 done (decode: accepted), 1 decode: refused, 2 bad arguments or a failure.\n");
    }
    switch (*command) {
    case Command::Send:
    case Command::Frame: {
        const bool send = *command == Command::Send;
        QString text =
            send ? QStringLiteral("Usage: quorvantel-tx send --receiver N --remote R --channel C [OPTIONS]\n"
                                  "Presses a key of remote R: connects to the receiver, writes one frame per press\n"
                                  "on that one connection and, after each press, advances the code this\n"
                                  "transmitter holds for receiver N, remote R. The receiver answers nothing:\n"
                                  "exit status 0 means sent, not accepted; decode tells what it will decide.\n")
                 : QStringLiteral("Usage: quorvantel-tx frame --receiver N --remote R --channel C [OPTIONS]\n"
                                  "Prints the frame, one line per press, that send would send with the same\n"
                                  "options. Sends nothing and changes no stored code.\n");
        text +=
            QStringLiteral("\n"
                           "  --host H        receiver's host name or address (default 127.0.0.1)\n"
                           "  --port P        receiver's TCP port, 1..65535 (default %1)\n"
                           "  --receiver N    receiver number, 0..1048575\n"
                           "  --remote R      remote control, 1..128\n"
                           "  --channel C     channel, 0..3 (the receiver's channels 1 to 4)\n"
                           "  --minute M      time stamp in minutes after midnight, 0..4095 (default: now)\n"
                           "  --spare S       spare nibble, 0..15 (default 0)\n"
                           "  --code K        rolling code of the first press, 0..1048575 (default: the stored code);\n"
                           "                  send stores the code after the last one sent\n"
                           "  --count K       number of presses, on the same connection (default 1)\n"
                           "  --interval MS   pause between presses in milliseconds (default 500)\n")
                .arg(defaultPort());
        return text;
    }
    case Command::Decode:
        return QStringLiteral(
            "Usage: quorvantel-tx decode FRAME [--receiver N] [--expected K] [--now HH:MM] [--disabled]\n"
            "Shows every field of FRAME raw and decoded, the check digit present and expected,\n"
            "and the verdict of a receiver with these settings, naming the first check that fails.\n"
            "\n"
            "  --receiver N    the receiver's number, 0..1048575 (default: the frame's own)\n"
            "  --expected K    the code the receiver expects from this remote (default: the frame's own)\n"
            "  --now HH:MM     the receiver's clock (default: the local time now)\n"
            "  --disabled      the remote is not enabled on the receiver (default: enabled)\n"
            "\n"
            "Exit status: 0 accepted, 1 refused, 2 a malformed frame or bad arguments.\n");
    case Command::Reset:
        return QStringLiteral("Usage: quorvantel-tx reset --receiver N --remote R\n"
                              "Sets the code this transmitter holds for receiver N, remote R back to 1, as a remote\n"
                              "control does after the receiver has reset its code (\"Inizializza Telecomandi\").\n"
                              "\n"
                              "  --receiver N    receiver number, 0..1048575\n"
                              "  --remote R      remote control, 1..128\n");
    }
    return {};
}

CommandFrame::Fields pressFields(const Arguments &arguments, std::int32_t firstCode, int press, int nowMinute)
{
    CommandFrame::Fields fields;
    fields.receiverNumber = arguments.receiver.value_or(0);
    fields.remoteIndex = arguments.remote.value_or(0);
    fields.channel = arguments.channel.value_or(0);
    fields.minuteOfDay = arguments.minute.value_or(nowMinute);
    fields.spareNibble = arguments.spare;
    fields.receivedCode = firstCode + press;
    return fields;
}

QString frameProblem(const QString &frame)
{
    for (qsizetype i = 0; i < frame.size(); ++i) {
        if (frame.at(i).unicode() > 0x7F)
            return QStringLiteral("character %1 is not plain ASCII").arg(i + 1);
    }
    if (frame.size() != CommandFrame::Length)
        return QStringLiteral("%1 characters, a frame has %2").arg(frame.size()).arg(CommandFrame::Length);
    for (int i = 0; i < CommandFrame::CheckDigitOffset; ++i) {
        if (!QStringLiteral("0123456789ABCDEFabcdef").contains(frame.at(i)))
            return QStringLiteral("character %1 (\"%2\") is not a hexadecimal digit").arg(i + 1).arg(frame.at(i));
    }
    return {};
}

QString clockText(int minuteOfDay)
{
    if (minuteOfDay < 0 || minuteOfDay >= MinutesPerDay)
        return QString::number(minuteOfDay);
    return QStringLiteral("%1:%2")
        .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

Explanation explain(const Arguments &arguments, int nowMinute)
{
    using namespace CommandFrame;
    const QString &frame = arguments.frame;
    const auto decoded = decode(frame);
    if (!decoded)
        return {QStringLiteral("malformed frame\n"), Outcome::NotHexadecimal};
    const Fields &f = decoded->fields;

    Receiver receiver;
    receiver.receiverNumber = arguments.receiver.value_or(f.receiverNumber);
    const bool enabled = !arguments.disabled;
    receiver.isEnabled = [enabled](int) { return enabled; };
    const std::int32_t expected = arguments.expected.value_or(f.receivedCode);
    receiver.expectedCode = [expected](int) { return expected; };
    receiver.nowMinute = arguments.nowMinute.value_or(nowMinute);
    const Verdict verdict = judge(frame, static_cast<int>(frame.size()), receiver);

    const auto line = [](const QString &label, const QString &rest) {
        return label.leftJustified(17) + rest + QLatin1Char('\n');
    };

    QString text = line(QStringLiteral("frame"), frame);
    text += line(QStringLiteral("field"), QStringLiteral("raw    decoded"));
    for (const FieldLayout &field : FieldTable) {
        text += line(QLatin1String(field.name), frame.mid(field.offset, field.width).leftJustified(7) +
                                                    QString::number(f.*field.member) + fieldNote(f, field.member));
    }
    const QChar expectedDigit = checkDigitFor(f);
    text += line(QStringLiteral("check digit"),
                 QString(decoded->checkDigit).leftJustified(7) +
                     QStringLiteral("expected %1%2")
                         .arg(expectedDigit)
                         .arg(decoded->checkDigit == expectedDigit ? QString() : QStringLiteral("  (differs)")));
    const QString fromFrame = QStringLiteral(" (the frame's own)");
    text += line(QStringLiteral("judged by"), QStringLiteral("receiver %1%2, remote %3, expected code %4%5, clock %6%7")
                                                  .arg(receiver.receiverNumber)
                                                  .arg(arguments.receiver ? QString() : fromFrame)
                                                  .arg(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                                                  .arg(expected)
                                                  .arg(arguments.expected ? QString() : fromFrame)
                                                  .arg(clockText(receiver.nowMinute))
                                                  .arg(arguments.nowMinute ? QString() : QStringLiteral(" (now)")));
    text +=
        line(QStringLiteral("verdict"),
             verdict.accepted() ? QStringLiteral("accepted, the receiver then expects code %1").arg(verdict.nextCode)
                                : QStringLiteral("refused: %1").arg(QLatin1String(outcomeName(verdict.outcome))));
    return {text, verdict.outcome};
}

} // namespace TxCore
