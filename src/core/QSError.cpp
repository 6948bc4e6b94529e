// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/QSError.h"

#include <QFileDevice>
#include <QFileInfo>

namespace {

// A file that cannot be found is told apart from one whose folder is missing
// or may not be entered, which look the same to a failed open.
qint32 OpenErrorNumber(const QString &strFile)
{
    const QFileInfo objFile(strFile);
    if (strFile.isEmpty() || objFile.exists())
        return QSError::PathFileAccessError;
    const QFileInfo objFolder(objFile.absolutePath());
    if (!objFolder.exists())
        return QSError::PathNotFound;
    return objFolder.isExecutable() ? QSError::FileNotFound : QSError::PermissionDenied;
}

} // namespace

QSError::QSError(qint32 lngNumber, QString strSource, QString strDescription)
    : m_lngNumber(lngNumber), m_strSource(std::move(strSource)), m_strDescription(std::move(strDescription)),
      m_utf8(m_strDescription.toUtf8())
{
}

QSError QSError::FromFile(const QFileDevice &objFile, const QString &strSource)
{
    qint32 lngNumber = PathFileAccessError;
    switch (objFile.error()) {
    case QFileDevice::OpenError: lngNumber = OpenErrorNumber(objFile.fileName()); break;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError: lngNumber = DeviceIoError; break;
    case QFileDevice::PermissionsError: lngNumber = PermissionDenied; break;
    default: break;
    }
    QString strDescription = objFile.errorString();
    if (strDescription.isEmpty())
        strDescription = QStringLiteral("File access error");
    return QSError(lngNumber, strSource, strDescription);
}
