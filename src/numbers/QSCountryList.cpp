// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "numbers/QSCountryList.h"

#include "core/Encodings.h"
#include "core/QSError.h"
#include "core/Toolkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QSCountryList gCountries;

namespace {

const QString g_strFileName = QStringLiteral("countries.csv");

// The table lists a few hundred short lines; anything far beyond that is not
// a country table and must not be read into memory whole.
constexpr qint64 MaxFileSize = qint64{4} * 1024 * 1024;
constexpr qsizetype MaxLineLength = 1024;

QString ReinstallAdvice()
{
    return QStringLiteral("\r\n\r\nPlease re-install ") + Toolkit::AppTitle() + QLatin1Char('.');
}

void ShowError(const QString &strText)
{
    Toolkit::MsgBox(strText, Toolkit::Buttons::OK, Toolkit::Icon::Critical);
}

// What a file that is not an ordinary one is, for a message.
QString KindOfFile(mode_t intMode)
{
    if (S_ISDIR(intMode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(intMode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(intMode))
        return QStringLiteral("a socket");
    if (S_ISCHR(intMode) || S_ISBLK(intMode))
        return QStringLiteral("a device");
    return QStringLiteral("a special file");
}

// The text of a number field ends at its first space.
QStringView NumberText(QStringView strField)
{
    const qsizetype lngSpace = strField.indexOf(u' ');
    return lngSpace < 0 ? strField : strField.first(lngSpace);
}

// A whole number: an optional sign and ASCII digits. Text that is not one
// reads as 0; nullopt only for a number outside the 16-bit range.
std::optional<qint16> ReadCode(QStringView strField)
{
    QStringView strText = NumberText(strField);
    const bool blnNegative = strText.startsWith(u'-');
    if (blnNegative || strText.startsWith(u'+'))
        strText = strText.sliced(1);
    if (strText.isEmpty())
        return qint16(0);
    qint32 lngValue = 0;
    bool blnTooLarge = false;
    for (QChar chrText : strText) {
        if (chrText < u'0' || chrText > u'9')
            return qint16(0);
        if (!blnTooLarge) {
            lngValue = lngValue * 10 + (chrText.unicode() - u'0');
            blnTooLarge = lngValue > 32768;
        }
    }
    if (blnTooLarge || (!blnNegative && lngValue > 32767))
        return std::nullopt;
    return static_cast<qint16>(blnNegative ? -lngValue : lngValue);
}

// Any number but 0 sets the flag; text that is not a number reads as 0.
bool ReadFlag(QStringView strField)
{
    QStringView strText = NumberText(strField);
    if (strText.startsWith(u'-') || strText.startsWith(u'+'))
        strText = strText.sliced(1);
    bool blnNonZero = false;
    for (QChar chrText : strText) {
        if (chrText < u'0' || chrText > u'9')
            return false;
        blnNonZero = blnNonZero || chrText != u'0';
    }
    return blnNonZero;
}

// Splits a record into its fields: spaces before a field are skipped; a
// field that begins with a double quote runs to the next one (so it may hold
// commas), any other to the next comma. false unless there are exactly three.
bool SplitRecord(QStringView strLine, QStringView (&arrFields)[3])
{
    const qsizetype lngLength = strLine.size();
    qsizetype lngPos = 0;
    int lngFields = 0;
    for (;;) {
        while (lngPos < lngLength && strLine.at(lngPos) == u' ')
            ++lngPos;
        QStringView strValue;
        if (lngPos < lngLength && strLine.at(lngPos) == u'"') {
            qsizetype lngClose = strLine.indexOf(u'"', lngPos + 1);
            if (lngClose < 0)
                lngClose = lngLength;
            strValue = strLine.sliced(lngPos + 1, lngClose - lngPos - 1);
            // Whatever stands between the closing quote and the comma is dropped.
            lngPos = lngClose < lngLength ? strLine.indexOf(u',', lngClose + 1) : -1;
            if (lngPos < 0)
                lngPos = lngLength;
        } else {
            qsizetype lngComma = strLine.indexOf(u',', lngPos);
            if (lngComma < 0)
                lngComma = lngLength;
            strValue = strLine.sliced(lngPos, lngComma - lngPos);
            lngPos = lngComma;
        }
        if (lngFields == 3)
            return false;
        arrFields[lngFields++] = strValue;
        if (lngPos >= lngLength)
            break;
        ++lngPos; // past the comma: a trailing comma leaves one more, empty field
    }
    return lngFields == 3;
}

bool ReadRecord(QStringView strLine, QSCountry &objCountry)
{
    // Binary data or a runaway line is no record, whatever its commas say.
    if (strLine.size() > MaxLineLength || strLine.contains(QChar(u'\0')))
        return false;
    QStringView arrFields[3];
    if (!SplitRecord(strLine, arrFields))
        return false;
    const std::optional<qint16> intCode = ReadCode(arrFields[0]);
    if (!intCode)
        return false;
    objCountry.CountryCode = *intCode;
    objCountry.CountryName = arrFields[1].toString();
    objCountry.Guaranteed = ReadFlag(arrFields[2]);
    return true;
}

// Hands out the lines of a text one by one; a line ends at LF, and a CR
// before it belongs to the line end.
class LineReader
{
public:
    explicit LineReader(QStringView strText) : m_strText(strText) {}

    bool Next(QStringView &strLine)
    {
        if (m_lngPos >= m_strText.size())
            return false;
        qsizetype lngEnd = m_strText.indexOf(u'\n', m_lngPos);
        const qsizetype lngNext = lngEnd < 0 ? m_strText.size() : lngEnd + 1;
        if (lngEnd < 0)
            lngEnd = m_strText.size();
        strLine = m_strText.sliced(m_lngPos, lngEnd - m_lngPos);
        if (strLine.endsWith(u'\r'))
            strLine.chop(1);
        m_lngPos = lngNext;
        return true;
    }

private:
    QStringView m_strText;
    qsizetype m_lngPos = 0;
};

} // namespace

const QSCountry &QSCountryList::Lookup(qint16 intCountryCode) const
{
    const auto itFound = m_index.constFind(intCountryCode);
    if (itFound == m_index.constEnd())
        throw QSError(QSError::InvalidProcedureCall, QStringLiteral("QSCountryList"),
                      QStringLiteral("Invalid procedure call or argument"));
    return m_countries.at(*itFound);
}

bool QSCountryList::Add(const QSCountry &objCountry)
{
    if (m_index.contains(objCountry.CountryCode))
        return false;
    m_index.insert(objCountry.CountryCode, m_countries.size());
    m_countries.append(objCountry);
    return true;
}

bool QSCountryList::Add(const QString &strCountryName, qint16 intCountryCode, bool blnGuaranteed)
{
    return Add(QSCountry{strCountryName, intCountryCode, blnGuaranteed});
}

void QSCountryList::Clear()
{
    m_countries.clear();
    m_index.clear();
}

QString QSCountryList::DefaultCountriesFile()
{
    const QDir objAppDir(Toolkit::AppPath());
    QString strBeside = objAppDir.filePath(g_strFileName);
    if (QFileInfo::exists(strBeside))
        return strBeside;
    // Installed, the table lies in the data folder of the same prefix.
    QString strInstalled = QDir::cleanPath(objAppDir.filePath(QStringLiteral(QS_DATA_FROM_BIN "/") + g_strFileName));
    if (QFileInfo::exists(strInstalled))
        return strInstalled;
    return strBeside;
}

void QSCountryList::LoadCountries()
{
    LoadCountries(DefaultCountriesFile());
}

void QSCountryList::LoadCountries(const QString &strPath)
{
    LoadCountries(strPath, Toolkit::CommandLine());
}

void QSCountryList::LoadCountries(const QString &strPath, const QString &strCommandLine)
{
    QByteArray bytText;
    {
        // Opened without waiting and looked at before reading: a pipe would
        // block the open until someone writes to it, a device never ends.
        const int intHandle = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat objStat
        {
        };
        if (intHandle >= 0 && (::fstat(intHandle, &objStat) != 0 || !S_ISREG(objStat.st_mode))) {
            ::close(intHandle);
            ShowError(QStringLiteral("Cannot open ") + g_strFileName + QStringLiteral(" for reading: ") +
                      QDir::toNativeSeparators(strPath) + QStringLiteral(" is ") + KindOfFile(objStat.st_mode) +
                      QStringLiteral(", not a file.") + ReinstallAdvice());
            return;
        }
        QFile objFile;
        bool blnRead = intHandle >= 0 && objFile.open(intHandle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        if (intHandle >= 0 && !blnRead)
            ::close(intHandle);
        if (blnRead) {
            // Read one byte past the limit to tell a full table from an oversized one.
            bytText = objFile.read(MaxFileSize + 1);
            blnRead = objFile.error() == QFileDevice::NoError && bytText.size() <= MaxFileSize;
        }
        if (!blnRead) {
            objFile.close();
            ShowError(QStringLiteral("Cannot open ") + g_strFileName + QStringLiteral(" for reading.") +
                      ReinstallAdvice());
            return;
        }
    }
    const QString strText = Encodings::DecodeText(bytText);
    bytText.clear();
    LineReader objLines(strText);

    // A file without lines counts as one empty line.
    QStringView strHeader;
    objLines.Next(strHeader);
    if (strHeader.count(u',') != 2 || strHeader.size() > MaxLineLength || strHeader.contains(QChar(u'\0'))) {
        ShowError(QStringLiteral("Wrong number of columns in ") + g_strFileName +
                  QStringLiteral(". There should be 3 columns.") + ReinstallAdvice());
        return;
    }

    qint32 lngLine = 1;
    QStringView strLine;
    while (objLines.Next(strLine)) {
        ++lngLine;
        if (strLine.isEmpty())
            continue;
        QSCountry objCountry;
        if (ReadRecord(strLine, objCountry) && Add(objCountry))
            continue;
        const Toolkit::Answer enmAnswer =
            Toolkit::MsgBox(QStringLiteral("Error reading line ") + QString::number(lngLine) + QStringLiteral(" in ") +
                                g_strFileName + QStringLiteral("\r\n\r\nContinue reading data from the file?"),
                            Toolkit::Buttons::YesNo, Toolkit::Icon::Critical);
        if (enmAnswer != Toolkit::Answer::Yes)
            break;
    }

    if (strCommandLine.contains(QLatin1String("usetestcountry"), Qt::CaseInsensitive))
        Add(QStringLiteral("Test Country"), 99, false);

    if (m_countries.isEmpty())
        ShowError(QStringLiteral("No country data was found in ") + g_strFileName + ReinstallAdvice());
}
