#include "core/Settings.h"

#include "core/QSError.h"
#include "core/Toolkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Settings {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QSettings splits keys at "/" and "\"; column headers and sections are free
// text, so those two characters are escaped along with the escape itself.
QString Escape(const QString &strName)
{
    QString strResult = strName;
    strResult.replace(QLatin1Char('%'), QLatin1String("%25"));
    strResult.replace(QLatin1Char('/'), QLatin1String("%2F"));
    strResult.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return strResult;
}

QString Unescape(const QString &strName)
{
    QString strResult = strName;
    strResult.replace(QLatin1String("%2F"), QLatin1String("/"));
    strResult.replace(QLatin1String("%5C"), QLatin1String("\\"));
    strResult.replace(QLatin1String("%25"), QLatin1String("%"));
    return strResult;
}

QString Key(const QString &strSection, const QString &strKey)
{
    return Escape(strSection) + QLatin1Char('/') + Escape(strKey);
}

// The file is created empty and private before QSettings first writes it, as
// it will hold the account; QSettings keeps the mode of an existing file.
void EnsurePrivateFile(const QString &strPath)
{
    if (QFileInfo::exists(strPath))
        return;
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile objFile(strPath);
    if (objFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        objFile.close();
    QFile::setPermissions(strPath, kOwnerOnly);
}

void Commit(QSettings &objStore, const QString &strSource)
{
    objStore.sync();
    if (objStore.status() != QSettings::NoError)
        throw QSError(QSError::PathFileAccessError, strSource,
                      QStringLiteral("Cannot write the settings file %1").arg(objStore.fileName()));
}

} // namespace

QString FilePath()
{
    const QString strConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return strConfig + QLatin1Char('/') + Toolkit::AppTitle() + QLatin1Char('/') + Toolkit::AppTitle() +
           QStringLiteral(".ini");
}

QString GetSetting(const QString &strSection, const QString &strKey, const QString &strDefault)
{
    const QSettings objStore(FilePath(), QSettings::IniFormat);
    if (objStore.status() != QSettings::NoError)
        return strDefault;
    const QVariant varValue = objStore.value(Key(strSection, strKey));
    return varValue.isValid() ? varValue.toString() : strDefault;
}

void SaveSetting(const QString &strSection, const QString &strKey, const QString &strValue)
{
    const QString strPath = FilePath();
    EnsurePrivateFile(strPath);
    QSettings objStore(strPath, QSettings::IniFormat);
    objStore.setValue(Key(strSection, strKey), strValue);
    Commit(objStore, QStringLiteral("SaveSetting"));
}

QList<QPair<QString, QString>> GetAllSettings(const QString &strSection)
{
    QList<QPair<QString, QString>> pairs;
    QSettings objStore(FilePath(), QSettings::IniFormat);
    if (objStore.status() != QSettings::NoError)
        return pairs;
    objStore.beginGroup(Escape(strSection));
    const QStringList keys = objStore.childKeys();
    for (const QString &strKey : keys)
        pairs.append({Unescape(strKey), objStore.value(strKey).toString()});
    objStore.endGroup();
    return pairs;
}

void DeleteSetting(const QString &strSection)
{
    const QString strPath = FilePath();
    QSettings objStore(strPath, QSettings::IniFormat);
    objStore.beginGroup(Escape(strSection));
    const bool blnPresent = !objStore.childKeys().isEmpty();
    objStore.endGroup();
    if (!blnPresent)
        throw QSError(QSError::InvalidProcedureCall, QStringLiteral("DeleteSetting"),
                      QStringLiteral("Invalid procedure call or argument"));
    objStore.remove(Escape(strSection));
    Commit(objStore, QStringLiteral("DeleteSetting"));
}

} // namespace Settings
