// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#include "tx/keystore.h"

#include "frame/commandframe.h"
#include "frame/keyedframe.h"
#include "settings/privatefile.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Written at the top of every file that store produces; load skips these lines because they start
// with '#', and store writes them again each time.
const QByteArray Header = QByteArrayLiteral(
    "# quorvantel-tx: keys of the enrolled remotes, one line each:\n"
    "# receiver remote host port key. Private: whoever reads a key can send that remote's commands.\n");

// Takes digits only, with no sign and no blanks, and at most 10 of them, so the sum cannot
// overflow int64. Leading zeros are allowed: "007" with low 1 gives 7. Empty text gives nullopt.
std::optional<std::int64_t> decimal(const QByteArray &text, std::int64_t low, std::int64_t high)
{
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<KeyStore::Entry> entryOf(const QByteArray &line)
{
    // simplified() turns runs of spaces or tabs into single spaces, so "0  3 host 4000 <hex>"
    // still splits into exactly five words.
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() != 5)
        return std::nullopt;
    const auto receiver = decimal(words.at(0), 0, CommandFrame::MaxCode);
    const auto remote = decimal(words.at(1), 1, CommandFrame::MaxRemoteIndex);
    const auto port = decimal(words.at(3), 1, 65535);
    const QByteArray &hex = words.at(4);
    // fromHex skips characters that are not digits. Comparing toHex with the lowercased text
    // therefore rejects any stray character and any odd length, while uppercase digits still pass.
    const QByteArray key = QByteArray::fromHex(hex);
    if (!receiver || !remote || !port || key.size() != KeyedFrame::KeyBytes || key.toHex() != hex.toLower())
        return std::nullopt;
    return KeyStore::Entry{static_cast<std::int32_t>(*receiver), static_cast<int>(*remote),
                           QString::fromUtf8(words.at(2)), static_cast<int>(*port), key};
}

} // namespace

QString KeyStore::filePath(const QString &configFolder)
{
    return QDir(configFolder).filePath(FileName);
}

// Returns the first match. After a successful load there is at most one match, because load
// refuses a repeated receiver and remote pair.
std::optional<KeyStore::Entry> KeyStore::LoadResult::find(std::int32_t receiverNumber, int remote) const
{
    for (const Entry &entry : entries) {
        if (entry.receiverNumber == receiverNumber && entry.remote == remote)
            return entry;
    }
    return std::nullopt;
}

KeyStore::LoadResult KeyStore::load(const QString &file)
{
    const PrivateFile::ReadResult read = PrivateFile::read(file);
    // Whatever PrivateFile reports, its error becomes the whole result: no entries are returned
    // alongside an error.
    if (!read.error.isEmpty())
        return {{}, QCoreApplication::translate("TxCore", "the keys in %1 cannot be used: %2").arg(file, read.error)};
    LoadResult result;
    const QList<QByteArray> lines = read.data.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // trimmed() also removes a trailing '\r', so lines ending in CRLF parse the same way.
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto entry = entryOf(line);
        if (!entry || result.find(entry->receiverNumber, entry->remote))
            return {{},
                    QCoreApplication::translate(
                        "TxCore", "the keys in %1 cannot be used: line %2 is malformed or repeats a remote")
                        .arg(file)
                        .arg(i + 1)};
        result.entries.append(*entry);
    }
    return result;
}

QString KeyStore::store(const QString &file, const Entry &entry)
{
    // The file is reloaded each time, so this entry is merged with the file's current contents. A
    // store that cannot be loaded makes this return its error before anything is written.
    LoadResult stored = load(file);
    if (!stored.ok())
        return stored.error;
    QByteArray text = Header;
    bool replaced = false;
    // A replaced entry keeps its position, and a new one goes last. Lines that load skipped, such
    // as other comments or blank lines, are not written back.
    for (Entry &old : stored.entries) {
        if (old.receiverNumber == entry.receiverNumber && old.remote == entry.remote) {
            old = entry;
            replaced = true;
        }
    }
    if (!replaced)
        stored.entries.append(entry);
    for (const Entry &e : stored.entries) {
        text += QByteArray::number(e.receiverNumber) + ' ' + QByteArray::number(e.remote) + ' ' + e.host.toUtf8() +
                ' ' + QByteArray::number(e.port) + ' ' + e.key.toHex() + '\n';
    }
    // The whole file is rewritten with the Header followed by one line per entry. An empty result
    // string means the write succeeded.
    const PrivateFile::Result written = PrivateFile::replace(file, text);
    return written ? QString() : QCoreApplication::translate("TxCore", "cannot write %1: %2").arg(file, written.error);
}
