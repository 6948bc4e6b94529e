// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the benchmarks that drive the program's code share: a timer's reading
// in milliseconds, letting posted work run, a throw-away profile and the test
// gateway in a process of its own.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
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

// The test gateway in a process of its own, as a real server would be, with
// one account of a billion messages.
class BenchGateway
{
public:
    bool Start(const QString &strMode, const QString &strUser, const QString &strPassword)
    {
        m_prcGateway.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quillsend-test-gateway"),
                           {QStringLiteral("--mode"), strMode, QStringLiteral("--account"),
                            strUser + QLatin1Char(':') + strPassword + QStringLiteral(":1000000000")});
        if (!m_prcGateway.waitForStarted(5000) || !m_prcGateway.waitForReadyRead(5000))
            return false;
        const QString strGreeting = QString::fromLatin1(m_prcGateway.readLine());
        const QRegularExpressionMatch objPort = QRegularExpression(QStringLiteral("port (\\d+)")).match(strGreeting);
        if (!objPort.hasMatch())
            return false;
        m_strBase = QStringLiteral("http://127.0.0.1:%1").arg(objPort.captured(1));
        return true;
    }
    ~BenchGateway()
    {
        m_prcGateway.kill();
        m_prcGateway.waitForFinished(5000);
    }
    const QString &Base() const { return m_strBase; }

private:
    QProcess m_prcGateway;
    QString m_strBase;
};
