// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers
#pragma once

#include "support/receiverharness.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QTest>

#include <functional>

// For a running receiver (remote 3 enabled) whose settings file cannot be written, with channel
// programs 1 to 3 that each touch marker(n): a frame is taken, the same code again is refused and
// the next one is taken, so the code moved on in memory. Fails the calling test otherwise.
inline void verifyCodesKeptInMemory(ReceiverHarness &receiver, const std::function<QString(int)> &marker)
{
    // Taken: the program of channel 1 runs, although the new code cannot be stored.
    QVERIFY(receiver.send(KnownFrames::remote3Now(0, 1)));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker(1)), 10000);
    auto client = receiver.openConnection();
    QVERIFY(client);
    QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(1, 1)));
    QVERIFY(ReceiverHarness::write(*client, KnownFrames::remote3Now(2, 2)));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker(3)), 10000);
    QVERIFY(!QFileInfo::exists(marker(2)));
}
