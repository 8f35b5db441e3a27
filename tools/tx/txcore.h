// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include "frame/commandframe.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The pure half of quorvantel-tx: its command line read into plain values, the frames a press builds,
// and the explanation of a frame. Nothing here touches a file, a socket or the clock.
namespace TxCore {

inline constexpr int DefaultIntervalMs = 500;
// The least pause between two presses on one connection, whatever --interval says: the receiver
// judges only a frame that arrives alone, and frames written back to back arrive in one read.
inline constexpr int MinimumIntervalMs = 50;
inline const QString DefaultHost = QStringLiteral("127.0.0.1");
inline constexpr std::int32_t MaxReceiverNumber = 0xFFFFF;
inline constexpr int MaxMinute = 0xFFF; // what the minute field can carry, not only 0..1439

// The receiver's own default port, from its table of settings.
int defaultPort();

enum class Command { Send, Frame, Decode, Reset, Enrol };

struct Arguments {
    std::optional<Command> command; // none: the program's own help or version
    bool help = false;
    bool version = false;

    // send, frame; without them the enrolled receiver's address, else DefaultHost and defaultPort()
    std::optional<QString> host;
    std::optional<int> port;
    std::optional<std::int32_t> receiver;
    std::optional<int> remote;
    std::optional<int> channel;
    std::optional<int> minute;
    int spare = 0;
    std::optional<std::int32_t> code;
    int count = 1;
    int intervalMs = DefaultIntervalMs;
    bool plain = false; // send, frame: no MAC even when a key is held

    // decode
    QString frame;
    std::optional<std::int32_t> expected;
    bool disabled = false;
    QByteArray key; // --key: the remote's key, to check a keyed frame's MAC

    // decode, frame: --now, the clock, as a time of day (today) or as a whole date and time
    std::optional<int> nowMinute;
    std::optional<QDateTime> nowMoment;

    // enrol
    QString uri;

    friend bool operator==(const Arguments &, const Arguments &) = default;
};

struct ParseResult {
    Arguments arguments;
    QString error; // one line; empty when the arguments are sound

    bool ok() const { return error.isEmpty(); }
};

struct OptionInfo;

// The command line of one command: a parser of its own that knows that command's options only.
class CommandParser
{
public:
    explicit CommandParser(Command command);

    // The arguments after the command's name.
    ParseResult parse(const QStringList &arguments);

private:
    Command m_command;
    QCommandLineParser m_parser;
    std::vector<const OptionInfo *> m_options;
};

// Reads the command line without the program name. A request for help wins over every other error
// once the command is known, so "send --channel 9 --help" still shows the help of send.
ParseResult parseArguments(const QStringList &arguments);

// The help of the program (no command) or of one command.
QString helpText(std::optional<Command> command);

// The name a command is typed with.
QString commandName(Command command);

// The fields of press number `press` (0 for the first) of a send or frame command whose arguments
// parsed; firstCode is the code of the first press, nowMinute the local minute when --minute is absent.
CommandFrame::Fields pressFields(const Arguments &arguments, std::int32_t firstCode, int press, int nowMinute);

// The text a press sends at the clock `now`: the plain frame, or with a key (and no --plain) the keyed
// frame, signed for the minute the frame's stamp names (with --minute far from now, the minute as far
// from now as the stamp is from now's minute of the day: a frame the receiver refuses for its time).
QString pressText(const Arguments &arguments, std::int32_t firstCode, int press, const QDateTime &now,
                  const QByteArray &key);

// The pause before each press after the first: --interval, but never below MinimumIntervalMs.
int pauseBeforePressMs(const Arguments &arguments);

// The clock that decode and frame judge and stamp by: --now when given (a time of day is taken on
// the date of `clock`), else clock.
QDateTime clockOf(const Arguments &arguments, const QDateTime &clock);

// Why the frame text cannot be explained, or an empty text when it can: a frame to decode must be
// 19 single-byte characters whose six value fields are hexadecimal, or such a frame and 32
// characters of MAC (51 in all).
QString frameProblem(const QString &frame);

// A key as the user gives it: 32 bytes in base32 (as in the enrolment URI) or in 64 hexadecimal digits.
std::optional<QByteArray> keyFromText(const QString &text);

struct Explanation {
    QString text; // the report, one line per field and check, ending in a newline
    CommandFrame::Outcome outcome = CommandFrame::Outcome::WrongLength;
};

// The report of `decode`: each field raw and decoded, the check digit present and expected, for a
// keyed frame its MAC and whether it is right, and the judgement of a receiver with the given number,
// enabled flag, expected code, key and clock. Arguments not given are taken from the frame itself
// (number, code); clock is the local clock (see clockOf). Call only for a frame without a frameProblem().
Explanation explain(const Arguments &arguments, const QDateTime &clock);

// "HH:MM" for a minute of the day; other minute values as a plain number.
QString clockText(int minuteOfDay);

} // namespace TxCore
