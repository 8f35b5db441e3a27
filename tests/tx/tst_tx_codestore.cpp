// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "tx/codestore.h"
#include "tx/keystore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Checks CodeStore and KeyStore against real files in a temporary folder that is made fresh for
// each test, then opens those files directly to see what was written.
class TestTxCodeStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void nothingStoredReadsAsOne();
    void codesAreKeptPerReceiverAndRemote();
    void fileIsPlainIni();
    void unreadableValueReadsAsOne_data();
    void unreadableValueReadsAsOne();
    void refusedWriteIsReported();
    void folderInTheWayIsReported();
    void keysArePrivateAndKeptPerReceiverAndRemote();
    void malformedKeysAreNeverWrittenOver();

private:
    // Held in an optional so that init() can replace the folder before every test. Emplacing
    // destroys the previous QTemporaryDir, which removes it and its files, so no test sees another
    // test's store.
    std::optional<QTemporaryDir> m_dir;
    // Points into a "config" subfolder that init() does not create, so every test starts with
    // neither the folder nor the file present.
    QString m_file;
};

void TestTxCodeStore::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // A configuration folder that does not exist yet, as on a fresh account.
    m_file = CodeStore::filePath(m_dir->filePath(QStringLiteral("config")));
}

void TestTxCodeStore::nothingStoredReadsAsOne()
{
    // Reading a store that does not exist gives 1, and the read must not create the file.
    QCOMPARE(CodeStore::nextCode(m_file, 1, 3), 1);
    QVERIFY(!QFile::exists(m_file));
}

void TestTxCodeStore::codesAreKeptPerReceiverAndRemote()
{
    // Codes are keyed by receiver and remote together. Three pairs that share either receiver 1 or
    // remote 3 must not overwrite each other, and the unset pairs (4711, 128) and (2, 3) still
    // read as 1. The value 1048576 shows that codes far wider than the three-digit key are kept.
    QVERIFY(CodeStore::setNextCode(m_file, 1, 3, 3));
    QVERIFY(CodeStore::setNextCode(m_file, 1, 128, 1048576));
    QVERIFY(CodeStore::setNextCode(m_file, 4711, 3, 38));
    QCOMPARE(CodeStore::nextCode(m_file, 1, 3), 3);
    QCOMPARE(CodeStore::nextCode(m_file, 1, 128), 1048576);
    QCOMPARE(CodeStore::nextCode(m_file, 4711, 3), 38);
    QCOMPARE(CodeStore::nextCode(m_file, 4711, 128), 1);
    QCOMPARE(CodeStore::nextCode(m_file, 2, 3), 1);

    // Writing 1 over an existing code changes only that pair: receiver 4711 keeps code 38 for the
    // same remote.
    QVERIFY(CodeStore::setNextCode(m_file, 1, 3, 1));
    QCOMPARE(CodeStore::nextCode(m_file, 1, 3), 1);
    QCOMPARE(CodeStore::nextCode(m_file, 4711, 3), 38);
}

// Editable by hand, in the receiver's own key style.
void TestTxCodeStore::fileIsPlainIni()
{
    // Two remotes of one receiver must share the single section "[Receiver 1]", each under a
    // zero-padded three-digit key.
    QVERIFY(CodeStore::setNextCode(m_file, 1, 3, 2));
    QVERIFY(CodeStore::setNextCode(m_file, 1, 7, 10));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // On failure QVERIFY2 prints the whole file text.
    QVERIFY2(text.contains("[Receiver 1]") && text.contains("003=2") && text.contains("007=10"), text.constData());
    QCOMPARE(QFileInfo(m_file).fileName(), QStringLiteral("quorvantel-tx.ini"));
}

void TestTxCodeStore::unreadableValueReadsAsOne_data()
{
    // Each row is the raw file text to plant as the store, together with the code nextCode must
    // then return for receiver 1, remote 3.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::int32_t>("code");
    QTest::newRow("not a number") << QByteArray("[Receiver 1]\n003=abc\n") << 1;
    QTest::newRow("empty") << QByteArray("[Receiver 1]\n003=\n") << 1;
    // A fraction is expected to read as its whole part, 12, rather than falling back to 1.
    QTest::newRow("fraction") << QByteArray("[Receiver 1]\n003=12.9\n") << 12;
    // The length is given explicitly because the text starts with a NUL byte, where a plain
    // C-string constructor would stop.
    QTest::newRow("binary junk") << QByteArray("\x00\xff[Receiver 1\n003=\x01\x02\n", 20) << 1;
    // A code stored under receiver 2 must not be read for receiver 1.
    QTest::newRow("other section") << QByteArray("[Receiver 2]\n003=9\n") << 1;
}

void TestTxCodeStore::unreadableValueReadsAsOne()
{
    QFETCH(QByteArray, text);
    QFETCH(std::int32_t, code);
    // The folder does not exist after init(), so it has to be made before the raw text can be
    // written.
    QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QCOMPARE(CodeStore::nextCode(m_file, 1, 3), code);
}

void TestTxCodeStore::refusedWriteIsReported()
{
    // The superuser ignores folder permission bits, so the refusal could not be provoked.
    if (::geteuid() == 0)
        QSKIP("the superuser writes into read-only folders");
    // This first write creates the folder and records 5, the value the refused write must leave in
    // place.
    QVERIFY(CodeStore::setNextCode(m_file, 1, 3, 5));
    const QString folder = QFileInfo(m_file).absolutePath();
    // Read and search only: the folder's contents can no longer be changed, so the next
    // setNextCode must return false.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool written = CodeStore::setNextCode(m_file, 1, 3, 6);
    // Write permission is restored before the checks, so a failing check still leaves a folder the
    // temporary directory can remove.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!written);
    // The failed write left the earlier content intact.
    QCOMPARE(CodeStore::nextCode(m_file, 1, 3), 5);
}

// A file where the configuration folder belongs: nothing can be stored, and that is said.
void TestTxCodeStore::folderInTheWayIsReported()
{
    // An empty file is created at the path of the config folder, so the folder can never be made
    // there.
    QFile blocker(QFileInfo(m_file).absolutePath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!CodeStore::setNextCode(m_file, 1, 3, 2));
    QCOMPARE(CodeStore::nextCode(m_file, 1, 3), 1);
}

void TestTxCodeStore::keysArePrivateAndKeptPerReceiverAndRemote()
{
    // The key store lives in the same config folder; its file name comes from KeyStore::filePath.
    const QString file = KeyStore::filePath(m_dir->filePath(QStringLiteral("config")));
    QVERIFY(KeyStore::load(file).ok()); // none yet
    // renewed has the same receiver and remote as first, so storing it must replace first rather
    // than add a third entry.
    const KeyStore::Entry first{1, 3, QStringLiteral("192.168.1.20"), 5000, QByteArray(32, 'a')};
    const KeyStore::Entry other{1, 4, QStringLiteral("fe80::1"), 100, QByteArray(32, 'b')};
    const KeyStore::Entry renewed{1, 3, QStringLiteral("ricevitore.example"), 5001, QByteArray(32, 'c')};
    QCOMPARE(KeyStore::store(file, first), QString());
    QCOMPARE(KeyStore::store(file, other), QString());
    QCOMPARE(KeyStore::store(file, renewed), QString());

    const KeyStore::LoadResult loaded = KeyStore::load(file);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.entries.size(), 2);
    QCOMPARE(loaded.find(1, 3), std::optional(renewed));
    QCOMPARE(loaded.find(1, 4), std::optional(other));
    // An unknown pair gives an empty optional.
    QVERIFY(!loaded.find(2, 3));
    struct stat info {
    };
    // stat gives the raw mode bits. The 07777 mask keeps the setuid, setgid and sticky bits too,
    // so the check demands exactly 0600: owner read and write, nothing else.
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t{0600});
}

void TestTxCodeStore::malformedKeysAreNeverWrittenOver()
{
    // A store that cannot be read could hold any remote's key: sending, and storing, stop there.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("config"))));
    const QString file = KeyStore::filePath(m_dir->filePath(QStringLiteral("config")));
    // Written into each line as the key text. The error message must never echo even its first 8
    // characters.
    const QString key(64, QLatin1Char('a'));
    // Three stores that must not load: an extra field, a zero where the others have 5000, and the
    // same receiver and remote listed twice.
    for (const QString &text :
         {QStringLiteral("1 3 host 5000 %1 extra\n").arg(key), QStringLiteral("1 3 host 0 %1\n").arg(key),
          QStringLiteral("1 3 host 5000 %1\n1 3 host 5000 %1\n").arg(key)}) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        out.close();
        // Gives the file the 0600 mode the store itself uses, so only its text is at fault.
        QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const KeyStore::LoadResult loaded = KeyStore::load(file);
        QVERIFY(!loaded.ok());
        QVERIFY(loaded.entries.isEmpty());
        QVERIFY(!loaded.error.contains(key.left(8)));
        // Even an unrelated receiver and remote cannot be stored while the file is unreadable:
        // store returns a non-empty error.
        QVERIFY(!KeyStore::store(file, {2, 5, QStringLiteral("h"), 1, QByteArray(32, 'x')}).isEmpty());
        QVERIFY(out.open(QIODevice::ReadOnly));
        // The malformed file is left byte for byte as it was.
        QCOMPARE(out.readAll(), text.toUtf8());
        out.close();
    }
}

// No application object is needed; every test works on files only.
QTEST_APPLESS_MAIN(TestTxCodeStore)
#include "tst_tx_codestore.moc"
