// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "app/desktoplog.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcDesktop, "quorvantel.desktop", QtInfoMsg)

namespace {

QtMessageHandler qtWriter = nullptr;
bool patternChosen = false;

void writeLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (patternChosen || type == QtFatalMsg || !qtWriter) {
        if (qtWriter)
            qtWriter(type, context, message);
        return;
    }
    QByteArray line;
    line.reserve(message.size() + 48);
    if (context.category && std::strcmp(context.category, "default") != 0) {
        line += context.category;
        line += ": ";
    }
    line += message.toUtf8();
    line += '\n';
    // One write per line, so that lines of several threads never mix; a reader that has gone (the
    // process ignores SIGPIPE) only loses the line.
    for (qsizetype written = 0; written < line.size();) {
        const ssize_t result =
            ::write(STDERR_FILENO, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        written += result;
    }
}

} // namespace

void DesktopLog::installLineWriter()
{
    patternChosen = qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN");
    qtWriter = qInstallMessageHandler(writeLine);
}
