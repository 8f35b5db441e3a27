// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
// The keys file: private from its first byte whatever the umask and the settings file's mode, owned
// by whoever owned it, and read only when nobody else could have written it. A file that cannot be
// read whole gives no keys at all, so that a keyed remote is never taken for a plain one.
#include "settings/remotekeys.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

// When ::stat fails, the zero-initialised struct comes back as it is, so a missing path reads as
// mode 0 and owner uid 0.
struct stat statOf(const QString &path)
{
    struct stat info {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Stored for remote 3 in most tests; its hex form is what the tests search for in the keys file,
// the settings file and error messages.
const QByteArray Key3 = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
// Stored for remote 128, the highest number setKey accepts; failedSaveLeavesTheOldFile shows 129
// is refused.
const QByteArray Key128 = QByteArray(32, '\xa5');

// Restores the umask when the test ends.
class Umask
{
public:
    // ::umask returns the mask it replaces, so the old mask is kept at the same moment the new one
    // takes effect.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    // Putting the old mask back keeps later test functions, which run in the same process, from
    // inheriting the row's mask.
    ~Umask() { ::umask(m_old); }
    // Copies are ruled out because each copy would put a mask back on destruction, and the last
    // one to do so would win.
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_old;
};

} // namespace

// Each test that touches files makes its own QTemporaryDir, so no keys file or folder mode carries
// over from one test function to the next.
class TestRemoteKeys : public QObject
{
    Q_OBJECT

private slots:
    void filePathFor_data();
    void filePathFor();
    void madeKeysAreNewEachTime();
    void savedFileIsPrivateAndReadsBack_data();
    void savedFileIsPrivateAndReadsBack();
    void parse_data();
    void parse();
    void untrustedFilesGiveNoKeys_data();
    void untrustedFilesGiveNoKeys();
    void ownerIsKept();
    void failedSaveLeavesTheOldFile();
    void besideAnUnsafeFolderGivesNoKeys();
};

// Only the last suffix of the file name is replaced by .keys, and .keys is appended when the name
// has none; "site.a.ini" keeps "site.a", and neither a dot in a folder nor the leading dot of a
// hidden name counts as a suffix.
void TestRemoteKeys::filePathFor_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("keys");
    QTest::newRow("beside the executable") << "/opt/q/Quorvantel.ini"
                                           << "/opt/q/Quorvantel.keys";
    QTest::newRow("no suffix") << "/home/u/receiver"
                               << "/home/u/receiver.keys";
    QTest::newRow("dot in the folder only") << "/home/u/my.conf/receiver"
                                            << "/home/u/my.conf/receiver.keys";
    QTest::newRow("two suffixes") << "/home/u/site.a.ini"
                                  << "/home/u/site.a.keys";
    QTest::newRow("hidden file") << "/home/u/.quorvantel"
                                 << "/home/u/.quorvantel.keys";
    QTest::newRow("relative") << "Quorvantel.ini"
                              << "Quorvantel.keys";
}

void TestRemoteKeys::filePathFor()
{
    QFETCH(QString, settings);
    QFETCH(QString, keys);
    QCOMPARE(RemoteKeys::filePathFor(settings), keys);
}

// Randomness cannot be tested directly, so the test only checks the length, that two calls differ
// and that the key is not all zero bytes.
void TestRemoteKeys::madeKeysAreNewEachTime()
{
    const QByteArray first = RemoteKeys::makeKey();
    QCOMPARE(first.size(), RemoteKeys::KeyBytes);
    QVERIFY(first != RemoteKeys::makeKey());
    QVERIFY(first != QByteArray(RemoteKeys::KeyBytes, '\0'));
}

// For every row the keys file must end at 0600, whether it is new or was left readable by all. The
// settings file must keep its own mode.
void TestRemoteKeys::savedFileIsPrivateAndReadsBack_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("settingsMode");
    QTest::addColumn<int>("oldKeysMode"); // -1: no keys file yet
    QTest::newRow("new file, no umask") << 0 << 0666 << -1;
    QTest::newRow("new file, usual umask") << 022 << 0644 << -1;
    QTest::newRow("old file readable by all") << 022 << 0644 << 0644;
    QTest::newRow("old file private") << 077 << 0600 << 0600;
}

void TestRemoteKeys::savedFileIsPrivateAndReadsBack()
{
    QFETCH(int, umask);
    QFETCH(int, settingsMode);
    QFETCH(int, oldKeysMode);
    // The mask stays in force until the function returns, so it applies when saveBeside creates
    // the file. The row with umask 0 shows that the 0600 comes from the save itself and not from
    // the mask.
    const Umask mask(static_cast<mode_t>(umask));
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Quorvantel.ini"));
    QVERIFY(writeWholeFile(settings, "[Quorvantel]\nPorta=5000\n"));
    ::chmod(QFile::encodeName(settings).constData(), static_cast<mode_t>(settingsMode));
    const QString path = RemoteKeys::filePathFor(settings);
    // Where the row has an old keys file, it gets a comment line and the row's mode first, so the
    // save has to narrow a file that already exists, not only create a new one.
    if (oldKeysMode >= 0) {
        QVERIFY(writeWholeFile(path, "# nothing yet\n"));
        ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(oldKeysMode));
    }

    RemoteKeys keys;
    QVERIFY(keys.setKey(3, Key3));
    QVERIFY(keys.setKey(128, Key128));
    const RemoteKeys::SaveResult saved = keys.saveBeside(settings);
    QVERIFY2(saved, qPrintable(saved.error));
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits, so a stray special bit would also fail the comparison.
    QCOMPARE(statOf(path).st_mode & 07777, mode_t{0600});
    QCOMPARE(statOf(settings).st_mode & 07777, static_cast<mode_t>(settingsMode));
    // The keys go only to the keys file; the settings file never receives their hex form.
    QVERIFY(!readWholeFile(settings).contains(Key3.toHex()));

    const RemoteKeys::LoadResult loaded = RemoteKeys::load(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.keys.remotes(), (QList<int>{3, 128}));
    QCOMPARE(loaded.keys.key(3), Key3);
    QCOMPARE(loaded.keys.key(128), Key128);
    // A remote without a key reads back as an empty array; it is not an error.
    QVERIFY(loaded.keys.key(4).isEmpty());
    // The file's one line per remote, as the page describes it.
    QVERIFY(readWholeFile(path).contains("\n003 " + Key3.toHex() + '\n'));

    // Taken away: the file no longer holds it.
    RemoteKeys fewer = loaded.keys;
    // save on a fewer set rewrites the whole file: the line for remote 3 must be gone and the mode
    // must still be 0600.
    fewer.removeKey(3);
    QVERIFY(fewer.save(path));
    QVERIFY(!readWholeFile(path).contains(Key3.toHex()));
    QCOMPARE(RemoteKeys::load(path).keys.remotes(), QList<int>{128});
    QCOMPARE(statOf(path).st_mode & 07777, mode_t{0600});
}

// The error column holds only a piece of the expected message, matched with contains. Every row
// with an error expects no remotes at all, even when earlier lines were valid.
void TestRemoteKeys::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("remotes"); // empty with an error
    QTest::addColumn<QString>("error");      // a part of it
    const QByteArray key = Key3.toHex();
    // Empty text is valid and names no remote, the same outcome a missing file gives.
    QTest::newRow("empty") << QByteArray() << QList<int>{} << QString();
    QTest::newRow("comments and blanks") << "# x\n\n   \n# 003 " + key + "\n" << QList<int>{} << QString();
    QTest::newRow("two remotes, any spacing, no last newline")
        << "3 " + key + "\n\t128\t\t" + key.toUpper() << QList<int>{3, 128} << QString();
    QTest::newRow("leading zeros, CRLF") << "003 " + key + "\r\n" << QList<int>{3} << QString();
    QTest::newRow("remote 0") << "0 " + key << QList<int>{} << QStringLiteral("line 1");
    QTest::newRow("remote 129") << "# k\n129 " + key << QList<int>{} << QStringLiteral("line 2");
    // Leading zeros are accepted up to three digits ("003"); a fourth digit is refused even though
    // the value is still 3.
    QTest::newRow("remote in four digits") << "0003 " + key << QList<int>{} << QStringLiteral("line 1");
    QTest::newRow("short key") << "3 " + key.left(62) << QList<int>{} << QStringLiteral("line 1");
    QTest::newRow("key not hexadecimal") << "3 " + key.left(63) + 'g' << QList<int>{} << QStringLiteral("line 1");
    QTest::newRow("a third word") << "3 " + key + " x" << QList<int>{} << QStringLiteral("line 1");
    QTest::newRow("remote alone") << QByteArray("3\n") << QList<int>{} << QStringLiteral("line 1");
    // Duplicates are found by number, not by text, so "3" and "003" are the same remote.
    QTest::newRow("named twice") << "3 " + key + "\n003 " + key << QList<int>{} << QStringLiteral("second time");
    QTest::newRow("good line, then a bad one") << "3 " + key + "\nbad" << QList<int>{} << QStringLiteral("line 2");
}

void TestRemoteKeys::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, remotes);
    QFETCH(QString, error);
    const RemoteKeys::LoadResult parsed = RemoteKeys::parse(text);
    QCOMPARE(parsed.keys.remotes(), remotes);
    QCOMPARE(parsed.ok(), error.isEmpty());
    // QString::contains with an empty string is true for any text, so rows without an error are
    // checked only through ok() on the line above.
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    // A key, whole or in part, never reaches a message that may be logged.
    QVERIFY(!parsed.error.contains(QLatin1String(Key3.toHex().left(16)), Qt::CaseInsensitive));
}

// A key file may be readable by its group but not writable by anyone other than its owner. A
// folder or a symbolic link in its place is refused outright.
void TestRemoteKeys::untrustedFilesGiveNoKeys_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("private") << 0600 << false << true;
    QTest::newRow("readable by the group") << 0640 << false << true;
    QTest::newRow("writable by the group") << 0620 << false << false;
    QTest::newRow("writable by all") << 0606 << false << false;
    QTest::newRow("a folder") << 0700 << true << false;
    // A mode of -1 marks the symbolic-link row rather than a mode to set.
    QTest::newRow("a symbolic link to a private file") << -1 << false << false;
}

void TestRemoteKeys::untrustedFilesGiveNoKeys()
{
    QFETCH(int, mode);
    QFETCH(bool, directory);
    QFETCH(bool, trusted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvantel.keys"));
    if (directory) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Quorvantel.keys")));
    } else if (mode < 0) {
        // Never followed, whoever made it: the file it names could be anyone's.
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        // The target holds a valid line at 0600, so a refusal can only come from the path being a
        // link.
        QVERIFY(writeWholeFile(target, "003 " + Key3.toHex() + '\n'));
        ::chmod(QFile::encodeName(target).constData(), 0600);
        QVERIFY(QFile::link(target, path));
    } else {
        QVERIFY(writeWholeFile(path, "003 " + Key3.toHex() + '\n'));
    }
    // The link row skips chmod because ::chmod follows the link and would change the target
    // instead.
    if (mode >= 0)
        ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
    const QString settings = dir.filePath(QStringLiteral("Quorvantel.ini"));
    QVERIFY(writeWholeFile(settings, "[Quorvantel]\n"));
    // loadBeside finds the file through filePathFor, which turns Quorvantel.ini into the
    // Quorvantel.keys written above.
    const RemoteKeys::LoadResult loaded = RemoteKeys::loadBeside(settings);
    QCOMPARE(loaded.ok(), trusted);
    QCOMPARE(loaded.keys.hasKey(3), trusted);
    // The refusal names the file, so the message says which path to fix.
    if (!trusted)
        QVERIFY2(loaded.error.contains(path), qPrintable(loaded.error));

    // Missing is no error: no remote has a key.
    const RemoteKeys::LoadResult missing = RemoteKeys::load(dir.filePath(QStringLiteral("none.keys")));
    // A missing file gives ok() and an empty set, not an error.
    QVERIFY(missing.ok());
    QVERIFY(missing.keys.remotes().isEmpty());
}

void TestRemoteKeys::ownerIsKept()
{
    // chown to another user needs root, so other accounts skip the whole test.
    if (::geteuid() != 0)
        QSKIP("giving files away needs root");
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Quorvantel.ini"));
    QVERIFY(writeWholeFile(settings, "[Quorvantel]\n"));
    // The settings file is given away before the first save, so the new keys file has an owner to
    // copy.
    QCOMPARE(::chown(QFile::encodeName(settings).constData(), Nobody, Nobody), 0);
    RemoteKeys keys;
    keys.setKey(3, Key3);

    // A new keys file made by root belongs to the settings file's owner, or that user's receiver
    // could not read it.
    const QString path = RemoteKeys::filePathFor(settings);
    QVERIFY(keys.saveBeside(settings));
    QCOMPARE(statOf(path).st_uid, Nobody);
    QCOMPARE(statOf(path).st_gid, gid_t{Nobody});
    QCOMPARE(statOf(path).st_mode & 07777, mode_t{0600});

    // An existing one keeps its owner, whoever owns the settings file.
    QCOMPARE(::chown(QFile::encodeName(settings).constData(), 0, 0), 0);
    // The settings file now belongs to root, yet the saved file must still belong to Nobody, so an
    // existing file's owner wins over the settings file's.
    keys.setKey(128, Key128);
    QVERIFY(keys.saveBeside(settings));
    QCOMPARE(statOf(path).st_uid, Nobody);
    QCOMPARE(statOf(path).st_mode & 07777, mode_t{0600});
    // The rewrite holds both keys, the one from the first save and the one added since.
    QCOMPARE(RemoteKeys::load(path).keys.remotes(), (QList<int>{3, 128}));
}

void TestRemoteKeys::failedSaveLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvantel.keys"));
    RemoteKeys keys;
    keys.setKey(3, Key3);
    QVERIFY(keys.save(path));
    const QByteArray before = readWholeFile(path);

    // Refused values change nothing.
    QVERIFY(!keys.setKey(0, Key128));
    QVERIFY(!keys.setKey(129, Key128));
    // A key one byte short of Key128's 32 bytes is refused like an out-of-range remote.
    QVERIFY(!keys.setKey(4, Key128.left(31)));
    QCOMPARE(keys.remotes(), QList<int>{3});

    // A folder where the file should be: nothing written, and the reason given.
    const QString blocked = dir.filePath(QStringLiteral("file/Quorvantel.keys"));
    // A plain file called "file" stands where the parent folder of the target would be, so the
    // target cannot be created at all.
    QVERIFY(writeWholeFile(dir.filePath(QStringLiteral("file")), "x"));
    const RemoteKeys::SaveResult failed = keys.save(blocked);
    QVERIFY(!failed);
    QVERIFY2(failed.error.contains(blocked), qPrintable(failed.error));
    // The earlier file must be unchanged byte for byte after the failed save to another path.
    QCOMPARE(readWholeFile(path), before);
}

void TestRemoteKeys::besideAnUnsafeFolderGivesNoKeys()
{
    // Another user could swap the keys file between two steps: its keys are not used, and no new one
    // is written there.
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Quorvantel.ini"));
    QVERIFY(writeWholeFile(settings, "[Quorvantel]\n"));
    RemoteKeys keys;
    keys.setKey(3, Key3);
    QVERIFY(keys.saveBeside(settings));
    QVERIFY(RemoteKeys::loadBeside(settings).keys.hasKey(3));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const RemoteKeys::LoadResult loaded = RemoteKeys::loadBeside(settings);
    QVERIFY(!loaded.ok());
    QVERIFY(loaded.keys.remotes().isEmpty());
    QVERIFY2(loaded.error.contains(QLatin1String("every user")), qPrintable(loaded.error));
    keys.setKey(128, Key128);
    // The save is refused too, and the load after the mode is restored to 0700 proves that remote
    // 128 never reached the file.
    QVERIFY(!keys.saveBeside(settings));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    QCOMPARE(RemoteKeys::loadBeside(settings).keys.remotes(), QList<int>{3});
}

QTEST_GUILESS_MAIN(TestRemoteKeys)
#include "tst_remotekeys.moc"
