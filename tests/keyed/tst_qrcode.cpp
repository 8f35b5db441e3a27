// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
// The enrolment's QR code, read back by a real QR reader (zbarimg): from the module matrix, and from
// the half blocks a terminal shows, so that a phone pointed at either gets the URI.
#include "enrolment/qrcode.h"
#include "frame/enrolmenturi.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Scale = 6; // pixels per module

const QString Uri =
    EnrolmentUri::build({QStringLiteral("192.168.1.20"), 5000, 1, 3, 17,
                         QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")});

// An image of modules (true is dark), scaled, with no border of its own.
QImage imageOf(const QList<QList<bool>> &rows)
{
    const int height = static_cast<int>(rows.size());
    const int width = height ? static_cast<int>(rows.first().size()) : 0;
    QImage image(width * Scale, height * Scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rows.at(y).at(x)) {
                for (int dy = 0; dy < Scale; ++dy)
                    for (int dx = 0; dx < Scale; ++dx)
                        image.setPixel(x * Scale + dx, y * Scale + dy, qRgb(0, 0, 0));
            }
        }
    }
    return image;
}

QList<QList<bool>> modulesWithQuietZone(const QrCode::Matrix &matrix)
{
    QList<QList<bool>> rows;
    for (int y = -QrCode::QuietZone; y < matrix.size + QrCode::QuietZone; ++y) {
        QList<bool> row;
        for (int x = -QrCode::QuietZone; x < matrix.size + QrCode::QuietZone; ++x)
            row.append(matrix.isDark(x, y));
        rows.append(row);
    }
    return rows;
}

// The modules a terminal shows: a drawn half block is light, a blank one dark (inverted: the other way).
QList<QList<bool>> modulesOfTerminalText(const QString &text, bool inverted)
{
    QList<QList<bool>> rows;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QList<bool> upper;
        QList<bool> lower;
        for (const QChar c : line) {
            const bool top = c == QChar(0x2580) || c == QChar(0x2588);
            const bool bottom = c == QChar(0x2584) || c == QChar(0x2588);
            upper.append(top == inverted);
            lower.append(bottom == inverted);
        }
        rows << upper << lower;
    }
    return rows;
}

// What zbarimg reads in the image; a null text when it could not be run.
QString readByZbar(const QImage &image)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        return {};
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(png))
        return {};
    QProcess zbar;
    zbar.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    if (!zbar.waitForFinished(30000))
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matrixIsReadBack();
    void terminalTextIsReadBack_data();
    void terminalTextIsReadBack();
    void terminalTextShape();
    void whatCannotBeEncoded();
};

void TestQrCode::initTestCase()
{
    QVERIFY(!Uri.isEmpty());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
             "zbarimg is missing (scripts/deps.sh test installs zbar-tools)");
}

void TestQrCode::matrixIsReadBack()
{
    const auto matrix = QrCode::encode(Uri.toUtf8());
    QVERIFY(matrix);
    // A version's side is 17 + 4 * version modules; the three finder patterns' corners are dark.
    QCOMPARE((matrix->size - 17) % 4, 0);
    QVERIFY(matrix->isDark(0, 0) && matrix->isDark(matrix->size - 1, 0) && matrix->isDark(0, matrix->size - 1));
    QVERIFY(!matrix->isDark(-1, 0) && !matrix->isDark(matrix->size, 0));
    QCOMPARE(readByZbar(imageOf(modulesWithQuietZone(*matrix))), Uri);
}

void TestQrCode::terminalTextIsReadBack_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::newRow("light on dark") << false;
    QTest::newRow("dark on light") << true;
}

void TestQrCode::terminalTextIsReadBack()
{
    QFETCH(bool, inverted);
    const auto matrix = QrCode::encode(Uri.toUtf8());
    QVERIFY(matrix);
    const QString text = QrCode::terminalText(*matrix, inverted);
    QCOMPARE(readByZbar(imageOf(modulesOfTerminalText(text, inverted))), Uri);
}

void TestQrCode::terminalTextShape()
{
    const auto matrix = QrCode::encode(QByteArrayLiteral("x"));
    QVERIFY(matrix);
    QCOMPARE(matrix->size, 21); // version 1
    const QString text = QrCode::terminalText(*matrix);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.last(), QString()); // ends in a newline
    // 21 + 2 * 4 = 29 modules a side: 15 lines of two rows, the last one's lower half outside.
    QCOMPARE(lines.size() - 1, 15);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines.at(i).size(), 29);
    // The quiet zone is light: drawn in full on a light-on-dark terminal, blank when inverted.
    QCOMPARE(lines.first(), QString(29, QChar(0x2588)));
    QCOMPARE(QrCode::terminalText(*matrix, true).split(QLatin1Char('\n')).first(), QString(29, QLatin1Char(' ')));
}

void TestQrCode::whatCannotBeEncoded()
{
    QVERIFY(!QrCode::encode(QByteArray()));
    QVERIFY(!QrCode::encode(QByteArray("a\0b", 3)));
    QVERIFY(!QrCode::encode(QByteArray(4000, 'a'))); // beyond version 40
}

QTEST_GUILESS_MAIN(TestQrCode)
#include "tst_qrcode.moc"
