#include "core/QSError.h"

#include <QFileDevice>
#include <QFileInfo>

QSError::QSError(qint32 lngNumber, QString strSource, QString strDescription)
    : m_lngNumber(lngNumber), m_strSource(std::move(strSource)),
      m_strDescription(std::move(strDescription)), m_utf8(m_strDescription.toUtf8())
{
}

QSError QSError::FromFile(const QFileDevice &objFile, const QString &strSource)
{
    qint32 lngNumber = PathFileAccessError;
    switch (objFile.error()) {
    case QFileDevice::OpenError:
        if (!objFile.fileName().isEmpty() && !QFileInfo::exists(objFile.fileName()))
            lngNumber = FileNotFound;
        break;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        lngNumber = DeviceIoError;
        break;
    case QFileDevice::PermissionsError:
        lngNumber = PermissionDenied;
        break;
    default:
        break;
    }
    QString strDescription = objFile.errorString();
    if (strDescription.isEmpty())
        strDescription = QStringLiteral("File access error");
    return QSError(lngNumber, strSource, strDescription);
}
