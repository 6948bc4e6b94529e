// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the benchmarks that drive the program's code share: a timer's reading
// in milliseconds, letting posted work run, and a throw-away profile.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

inline double Ms(const QElapsedTimer &objTimer)
{
    return double(objTimer.nsecsElapsed()) / 1e6;
}

// Twice: work posted by the first round runs in the second.
inline void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Points HOME and the XDG folders into objHome, so that the user's own
// settings and phone book are never touched.
inline void UseThrowAwayProfile(const QTemporaryDir &objHome)
{
    for (const char *strVar : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(strVar, objHome.path().toLocal8Bit());
}
