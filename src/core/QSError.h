// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <exception>

class QFileDevice;

// The program's one error type: a number, the source that raised it and a
// description fit to show the user. Windows catch it and show Description().
class QSError : public std::exception
{
public:
    // Numbers the program raises itself.
    static constexpr qint32 InvalidProcedureCall = 5;
    static constexpr qint32 FileNotFound = 53;
    static constexpr qint32 DeviceIoError = 57;
    static constexpr qint32 DiskFull = 61;
    static constexpr qint32 PermissionDenied = 70;
    static constexpr qint32 PathFileAccessError = 75;
    static constexpr qint32 PathNotFound = 76;
    // The first application-defined error number (hexadecimal 80040001).
    static constexpr qint32 ApplicationError = static_cast<qint32>(0x80040001u);

    QSError(qint32 lngNumber, QString strSource, QString strDescription);

    // A failed file operation, described as the platform describes it.
    static QSError FromFile(const QFileDevice &objFile, const QString &strSource);

    qint32 Number() const { return m_lngNumber; }
    const QString &Source() const { return m_strSource; }
    const QString &Description() const { return m_strDescription; }

    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    qint32 m_lngNumber;
    QString m_strSource;
    QString m_strDescription;
    QByteArray m_utf8;
};
