// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Utils.h"

#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Toolkit.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Utils {
namespace {

constexpr QChar kSeparator = QLatin1Char('/');
// Far beyond any text a user imports; reading more, and decoding it, could
// take all the memory there is.
constexpr qint64 kMaxTextBytes = qint64{256} * 1024 * 1024;

QString WithoutTrailingSeparator(QString strPath)
{
    while (strPath.size() > 1 && strPath.endsWith(kSeparator))
        strPath.chop(1);
    return strPath;
}

} // namespace

QString GetLoginName()
{
    // The account database, not $USER or $LOGNAME, which anyone can set.
    long lngSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (lngSize <= 0)
        lngSize = 1024;
    std::vector<char> buffer(static_cast<size_t>(lngSize));
    passwd objEntry{};
    passwd *objFound = nullptr;
    int lngError = 0;
    while ((lngError = getpwuid_r(geteuid(), &objEntry, buffer.data(), buffer.size(), &objFound)) == ERANGE &&
           buffer.size() < (size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (lngError != 0 || !objFound || !objFound->pw_name)
        return QString();
    return QFile::decodeName(objFound->pw_name);
}

QString DefaultIfEmpty(const QString &strValue, const QString &strDefault)
{
    return strValue.isEmpty() ? strDefault : strValue;
}

QString GetSpecialFolder(SpecialFolder enmFolder)
{
    // The generic data folder, not the application's own: the phone book's
    // place inside it ("Orvanto/Quillsend") is built by its caller.
    const bool blnData = enmFolder == SpecialFolder::AppData;
    QString strPath = QStandardPaths::writableLocation(blnData ? QStandardPaths::GenericDataLocation
                                                               : QStandardPaths::DocumentsLocation);
    // A relative folder would move with the working directory, and the phone
    // book with it; the XDG rules say to ignore one and take the default.
    if (!strPath.isEmpty() && !strPath.startsWith(kSeparator))
        strPath = QDir::homePath() + (blnData ? QStringLiteral("/.local/share") : QStringLiteral("/Documents"));
    return WithoutTrailingSeparator(strPath);
}

QString GetAppDataFolder()
{
    return GetSpecialFolder(SpecialFolder::AppData);
}

QString GetDocumentsFolder()
{
    return GetSpecialFolder(SpecialFolder::Documents);
}

bool FileExists(const QString &strFile)
{
    if (strFile.isEmpty())
        return false;
    struct stat objStat
    {
    };
    if (::stat(QFile::encodeName(strFile).constData(), &objStat) != 0)
        return false;
    return !S_ISDIR(objStat.st_mode);
}

bool CreateFolderPath(const QString &strPath)
{
    const QByteArray bytPath = QFile::encodeName(strPath);
    for (qsizetype lngAt = bytPath.indexOf('/'); lngAt >= 0; lngAt = bytPath.indexOf('/', lngAt + 1)) {
        const QByteArray bytFolder = bytPath.left(lngAt);
        if (bytFolder.isEmpty())
            continue; // the root
        // Looking at "folder/." needs the right to enter the folder, so this
        // tests what a change of directory would without making one.
        struct stat objStat
        {
        };
        if (::stat((bytFolder + "/.").constData(), &objStat) == 0)
            continue;
        if (errno != ENOENT)
            return false;
        // A folder that cannot be made is not reported: the walk goes on.
        // Private, as the data folders hold the user's phone book.
        ::mkdir(bytFolder.constData(), S_IRWXU);
    }
    return true;
}

QString ReadTextFile(const QString &strFile)
{
    // Read for import only: what other programs save, UTF-16 included.
    return Encodings::DecodeImportedText(ReadTextFileBytes(strFile));
}

QByteArray ReadTextFileBytes(const QString &strFile)
{
    const QString strSource = QStringLiteral("ReadTextFile");
    // Folders, devices, pipes and sockets count as absent: a pipe would never
    // end and a device is no text. A name starting with "." is only hidden
    // from listings here and is read like any other file.
    struct stat objStat
    {
    };
    if (strFile.isEmpty() || ::stat(QFile::encodeName(strFile).constData(), &objStat) != 0 || !S_ISREG(objStat.st_mode))
        throw QSError(QSError::FileNotFound, strSource, QStringLiteral("File not found"));

    if (objStat.st_size > kMaxTextBytes)
        throw QSError(QSError::PathFileAccessError, strSource,
                      QStringLiteral("%1 is too large to be read as text").arg(FileTitle(strFile)));

    QFile objFile(strFile);
    if (!objFile.open(QIODevice::ReadOnly))
        throw QSError::FromFile(objFile, strSource);
    QByteArray bytText = objFile.readAll();
    if (objFile.error() != QFileDevice::NoError) {
        const QSError objError = QSError::FromFile(objFile, strSource);
        objFile.close();
        throw objError;
    }
    objFile.close();
    return bytText;
}

QString FileTitle(const QString &strPath)
{
    return strPath.mid(strPath.lastIndexOf(kSeparator) + 1);
}

void OpenDocument(const QString &strTarget)
{
    // A failure shows the address, so the user can open it by hand.
    Toolkit::OpenDocument(strTarget);
}

} // namespace Utils
