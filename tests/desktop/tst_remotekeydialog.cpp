// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
// The key of a remote from the window: only while the configuration is unlocked, a new key shown
// once (QR code and URI) and marked in the list, the old key's end announced, the key taken away, and
// nothing of it left in the window, its tool tips or the list once the dialog closes.
#include "desktop/remotekeydialog.h"
#include "frame/enrolmenturi.h"
#include "settings/remotekeys.h"
#include "support/windowfixture.h"

#include <QLineEdit>

class TestRemoteKeyDialog : public QObject
{
    Q_OBJECT

private:
    WindowFixture f;
    QString m_keys;

    RemoteKeyDialog *openFor(int remote)
    {
        f.control<QListWidget>(QStringLiteral("Lst_Telecomandi"))->setCurrentRow(remote - 1);
        f.menu(QStringLiteral("MenuChiaveTelecomando"))->trigger();
        return f.window->findChild<RemoteKeyDialog *>();
    }

    QString itemText(int remote)
    {
        return f.control<QListWidget>(QStringLiteral("Lst_Telecomandi"))->item(remote - 1)->text();
    }

    // Every text the window and its children show, tool tips and accessible names included.
    QString everythingShown()
    {
        QString all;
        for (QWidget *widget : f.window->findChildren<QWidget *>()) {
            all += widget->toolTip() + widget->accessibleName() + widget->accessibleDescription();
            if (auto *edit = qobject_cast<QLineEdit *>(widget))
                all += edit->text();
            if (auto *label = qobject_cast<QLabel *>(widget))
                all += label->text();
        }
        auto *list = f.control<QListWidget>(QStringLiteral("Lst_Telecomandi"));
        for (int row = 0; row < list->count(); ++row)
            all += list->item(row)->text() + list->item(row)->toolTip();
        return all;
    }

private slots:
    void init()
    {
        f.reset();
        m_keys = RemoteKeys::filePathFor(f.ini);
        QFile::remove(m_keys);
    }
    void cleanup()
    {
        f.tearDown();
        QFile::remove(m_keys);
    }

    void makeShowAndTakeAwayAKey()
    {
        f.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) +
                   "\nID_Dis=42\n[Telecomandi]\n003=1\n[Rolling Code]\n003=17\n");
        QAction *menu = f.menu(QStringLiteral("MenuChiaveTelecomando"));
        QVERIFY(!menu->isEnabled());
        QVERIFY(!openFor(3));

        f.fakes->messages.answers = {Messages::Answer::Yes};
        f.menu(QStringLiteral("MenuConfigura"))->trigger();
        QVERIFY(menu->isEnabled());
        RemoteKeyDialog *dialog = openFor(3);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("Cmd_TogliChiave"))->isEnabled(), false);

        // Answered No: nothing made.
        f.fakes->messages.shown.clear();
        f.fakes->messages.answers = {Messages::Answer::No};
        dialog->findChild<QPushButton *>(QStringLiteral("Cmd_NuovaChiave"))->click();
        QCOMPARE(f.fakes->messages.shown.size(), 1);
        QVERIFY(!QFile::exists(m_keys));
        QVERIFY(dialog->shownUri().isEmpty());

        dialog->findChild<QPushButton *>(QStringLiteral("Cmd_NuovaChiave"))->click();
        const auto parsed = EnrolmentUri::parse(dialog->shownUri());
        QVERIFY2(parsed.enrolment, qPrintable(parsed.error));
        QCOMPARE(parsed.enrolment->host, QStringLiteral("192.168.1.20"));
        QCOMPARE(parsed.enrolment->receiverNumber, 42);
        QCOMPARE(parsed.enrolment->remote, 3);
        QCOMPARE(parsed.enrolment->nextCode, 17);
        const QByteArray key = parsed.enrolment->key;
        QCOMPARE(RemoteKeys::load(m_keys).keys.key(3), key);
        QVERIFY(!dialog->findChild<QrCodeView *>()->isEmpty());
        QCOMPARE(itemText(3), QStringLiteral("Telecomando 003 (chiave)"));
        QCOMPARE(itemText(4), QStringLiteral("Telecomando 004"));

        // A second key: the old one's end is said first.
        f.fakes->messages.shown.clear();
        dialog->findChild<QPushButton *>(QStringLiteral("Cmd_NuovaChiave"))->click();
        QCOMPARE(f.fakes->messages.shown.size(), 1);
        QVERIFY(f.fakes->messages.shown[0].text.contains(QStringLiteral("smetterà di funzionare")));
        const QByteArray second = EnrolmentUri::parse(dialog->shownUri()).enrolment->key;
        QVERIFY(second != key);

        // Closed: the key is nowhere in the window.
        dialog->reject();
        QTRY_VERIFY(!f.window->findChild<RemoteKeyDialog *>());
        const QString shown = everythingShown();
        QVERIFY(!shown.contains(QString::fromLatin1(second.toHex()), Qt::CaseInsensitive));
        QVERIFY(!shown.contains(QStringLiteral("key=")));

        // Taken away: back to a plain remote.
        dialog = openFor(3);
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("Cmd_TogliChiave"))->isEnabled());
        dialog->findChild<QPushButton *>(QStringLiteral("Cmd_TogliChiave"))->click();
        QVERIFY(RemoteKeys::load(m_keys).keys.remotes().isEmpty());
        QCOMPARE(itemText(3), QStringLiteral("Telecomando 003"));
        dialog->reject();
    }

    void failedEnrolmentIsShownAndStoresNothing()
    {
        // No address to give the transmitter: nothing stored, and the reason in a box.
        f.fakes->socketLayer->address.reset();
        f.fakes->socketLayer->host.reset();
        f.loadWith("[Quorvantel]\nPorta=" + QByteArray::number(freeLoopbackPort()) + "\n");
        f.fakes->messages.answers = {Messages::Answer::Yes, Messages::Answer::Yes};
        f.menu(QStringLiteral("MenuConfigura"))->trigger();
        RemoteKeyDialog *dialog = openFor(5);
        f.fakes->messages.shown.clear();
        dialog->findChild<QPushButton *>(QStringLiteral("Cmd_NuovaChiave"))->click();
        QVERIFY(!f.fakes->messages.shown.isEmpty());
        QCOMPARE(f.fakes->messages.shown.constLast().style, Messages::Style::ErrorOk);
        QVERIFY(dialog->shownUri().isEmpty());
        QVERIFY(RemoteKeys::load(m_keys).keys.remotes().isEmpty());
        QCOMPARE(itemText(5), QStringLiteral("Telecomando 005"));
        dialog->reject();
    }
};

QTEST_MAIN(TestRemoteKeyDialog)
#include "tst_remotekeydialog.moc"
