// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
// The keys the reception judges by: read from the keys file beside a real settings file, read again
// when another process changes it, and never a keyed remote taken for a plain one when the file
// cannot be used (malformed, writable by others, a link).
#include "reception/remotekeyring.h"
#include "settings/settingsplace.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QByteArray Key3 = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

} // namespace

class TestRemoteKeyRing : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_settings;
    QString m_keys;

    void writeKeys(const QByteArray &text, mode_t mode = 0600)
    {
        QFile::remove(m_keys);
        QVERIFY(writeWholeFile(m_keys, text));
        ::chmod(QFile::encodeName(m_keys).constData(), mode);
    }

private slots:
    void init()
    {
        m_settings = m_dir.filePath(QStringLiteral("Quorvantel.ini"));
        m_keys = m_dir.filePath(QStringLiteral("Quorvantel.keys"));
        QFile::remove(m_keys);
        QVERIFY(writeWholeFile(m_settings, "[Quorvantel]\n"));
    }

    void followsTheFile()
    {
        RemoteKeyRing ring(std::make_shared<SettingsPlace>(m_settings));
        ring.reload();
        QVERIFY(ring.usable());
        QVERIFY(!ring.hasKey(3));

        // Made by another process: picked up without being asked.
        QSignalSpy changed(&ring, &RemoteKeyRing::keysChanged);
        writeKeys("003 " + Key3.toHex() + '\n');
        QTRY_COMPARE(ring.key(3), Key3);
        QVERIFY(!ring.hasKey(4));
        QVERIFY(!changed.isEmpty());

        // Taken away, through a replace (a new file renamed over the old one).
        RemoteKeys none;
        QVERIFY(none.saveBeside(m_settings));
        QTRY_VERIFY(!ring.hasKey(3));
    }

    void unusableFileKeepsKeyedRemotesRefusing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mode");
        QTest::newRow("malformed") << QByteArray("003 not-a-key\n") << 0600;
        QTest::newRow("writable by the group") << ("003 " + Key3.toHex() + '\n') << 0620;
        QTest::newRow("writable by all") << ("003 " + Key3.toHex() + '\n') << 0606;
    }

    void unusableFileKeepsKeyedRemotesRefusing()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, mode);

        // Keyed before: keyed still, with a key nobody holds; plain remotes stay plain.
        writeKeys("003 " + Key3.toHex() + '\n');
        RemoteKeyRing ring(std::make_shared<SettingsPlace>(m_settings));
        ring.reload();
        QCOMPARE(ring.key(3), Key3);
        writeKeys(text, static_cast<mode_t>(mode));
        ring.reload();
        QVERIFY(!ring.usable());
        QVERIFY(ring.hasKey(3));
        QVERIFY(ring.key(3) != Key3);
        QVERIFY(!ring.hasKey(4));
        QVERIFY(!ring.error().contains(QLatin1String(Key3.toHex().left(16))));

        // Unusable from the start: nothing is known, so no remote is taken for plain.
        RemoteKeyRing fresh(std::make_shared<SettingsPlace>(m_settings));
        fresh.reload();
        for (const int remote : {1, 3, 4, 128})
            QVERIFY(fresh.hasKey(remote));

        // Mended: the file's keys again.
        writeKeys("003 " + Key3.toHex() + '\n');
        ring.reload();
        fresh.reload();
        QVERIFY(ring.usable() && fresh.usable());
        QCOMPARE(ring.key(3), Key3);
        QCOMPARE(fresh.key(3), Key3);
        QVERIFY(!fresh.hasKey(4));
    }

    void linkIsNeverFollowed()
    {
        const QString target = m_dir.filePath(QStringLiteral("elsewhere.keys"));
        QVERIFY(writeWholeFile(target, "003 " + Key3.toHex() + '\n'));
        ::chmod(QFile::encodeName(target).constData(), 0600);
        QVERIFY(QFile::link(target, m_keys));
        RemoteKeyRing ring(std::make_shared<SettingsPlace>(m_settings));
        ring.reload();
        QVERIFY(!ring.usable());
        QVERIFY(ring.key(3) != Key3);
        QVERIFY(ring.hasKey(4));
    }
};

QTEST_GUILESS_MAIN(TestRemoteKeyRing)
#include "tst_remotekeyring.moc"
