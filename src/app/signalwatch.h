// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

// Turns termination signals (logout, kill, Ctrl+C) into a call on the event loop, so that the
// program leaves through its one exit path instead of dying with its icon still registered.
class SignalWatch : public QObject
{
    Q_OBJECT

public:
    SignalWatch(std::initializer_list<int> signalNumbers, std::function<void()> onSignal, QObject *parent = nullptr);
    ~SignalWatch() override;

private:
    std::function<void()> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
