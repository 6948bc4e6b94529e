// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/VCard.h"

#include "core/Encodings.h"
#include "numbers/PhoneNumbers.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/TrimSpaces.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

struct Property
{
    QStringView strName; // upper case is not guaranteed
    QList<QStringView> colParams;
    QStringView strValue;
};

// The value's place in "group.NAME;PARAM=x;PARAM:value", with ":" and ";"
// inside double-quoted parameter values left alone.
bool SplitProperty(QStringView strLine, Property &objProperty)
{
    bool blnQuoted = false;
    qsizetype lngParamStart = -1;
    objProperty.colParams.clear();
    for (qsizetype i = 0; i < strLine.size(); ++i) {
        const QChar chrText = strLine[i];
        if (chrText == u'"') {
            blnQuoted = !blnQuoted;
        } else if (!blnQuoted && (chrText == u';' || chrText == u':')) {
            if (lngParamStart < 0)
                objProperty.strName = strLine.first(i);
            else
                objProperty.colParams << strLine.sliced(lngParamStart, i - lngParamStart);
            lngParamStart = i + 1;
            if (chrText == u':') {
                objProperty.strValue = strLine.sliced(i + 1);
                const qsizetype lngDot = objProperty.strName.lastIndexOf(u'.');
                if (lngDot >= 0)
                    objProperty.strName = objProperty.strName.sliced(lngDot + 1);
                objProperty.strName = TrimSpaces(objProperty.strName);
                return true;
            }
        }
    }
    return false;
}

bool IsQuotedPrintable(const Property &objProperty)
{
    for (QStringView strParam : objProperty.colParams) {
        if (strParam.compare(u"QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0 ||
            strParam.compare(u"ENCODING=QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString Charset(const Property &objProperty)
{
    for (QStringView strParam : objProperty.colParams) {
        if (strParam.startsWith(u"CHARSET=", Qt::CaseInsensitive))
            return strParam.sliced(8).toString().remove(u'"');
    }
    return QString();
}

// The TYPE values, in 2.1's bare form ("TEL;CELL;VOICE") too.
bool HasType(const Property &objProperty, QStringView strType)
{
    for (QStringView strParam : objProperty.colParams) {
        QStringView strValues = strParam;
        const qsizetype lngEquals = strParam.indexOf(u'=');
        if (lngEquals >= 0) {
            if (TrimSpaces(strParam.first(lngEquals)).compare(u"TYPE", Qt::CaseInsensitive) != 0)
                continue;
            strValues = strParam.sliced(lngEquals + 1);
        }
        for (QStringView strValue : strValues.tokenize(u',')) {
            strValue = TrimSpaces(strValue);
            if (strValue.startsWith(u'"'))
                strValue = strValue.sliced(1);
            if (strValue.endsWith(u'"'))
                strValue.chop(1);
            if (strValue.compare(strType, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

int HexDigit(QChar chrText)
{
    const char16_t chrCode = chrText.unicode();
    if (chrCode >= u'0' && chrCode <= u'9')
        return chrCode - u'0';
    if (chrCode >= u'A' && chrCode <= u'F')
        return chrCode - u'A' + 10;
    if (chrCode >= u'a' && chrCode <= u'f')
        return chrCode - u'a' + 10;
    return -1;
}

QString DecodeBytes(const QByteArray &bytText, const QString &strCharset)
{
    if (!strCharset.isEmpty() && strCharset.compare(u"UTF-8", Qt::CaseInsensitive) != 0) {
        if (strCharset.compare(u"ISO-8859-1", Qt::CaseInsensitive) == 0 ||
            strCharset.compare(u"WINDOWS-1252", Qt::CaseInsensitive) == 0)
            return Encodings::FromWindows1252(bytText);
        QStringDecoder objDecoder(strCharset.toLatin1().constData());
        if (objDecoder.isValid())
            return objDecoder.decode(bytText);
    }
    // A charset we cannot name still reads as the file's own text would.
    return Encodings::DecodeLines(bytText);
}

QString QuotedPrintable(QStringView strValue, const QString &strCharset)
{
    QByteArray bytText;
    bytText.reserve(strValue.size());
    for (qsizetype i = 0; i < strValue.size(); ++i) {
        const QChar chrText = strValue[i];
        if (chrText == u'=' && i + 2 < strValue.size() && HexDigit(strValue[i + 1]) >= 0 &&
            HexDigit(strValue[i + 2]) >= 0) {
            bytText.append(char(HexDigit(strValue[i + 1]) * 16 + HexDigit(strValue[i + 2])));
            i += 2;
        } else if (chrText.unicode() < 0x80) {
            bytText.append(char(chrText.unicode()));
        } else {
            bytText.append(QString(chrText).toUtf8());
        }
    }
    return DecodeBytes(bytText, strCharset);
}

// Backslash escapes of text values: \, \; \\ and \n.
QString Unescape(QStringView strValue)
{
    if (!strValue.contains(u'\\'))
        return strValue.toString();
    QString strOut;
    strOut.reserve(strValue.size());
    for (qsizetype i = 0; i < strValue.size(); ++i) {
        if (strValue[i] == u'\\' && i + 1 < strValue.size()) {
            const QChar chrNext = strValue[++i];
            strOut += (chrNext == u'n' || chrNext == u'N') ? QChar(u'\n') : chrNext;
        } else {
            strOut += strValue[i];
        }
    }
    return strOut;
}

// The parts of a value between separators that no backslash escapes.
QList<QStringView> SplitUnescaped(QStringView strValue, QStringView strSeparators)
{
    QList<QStringView> colParts;
    qsizetype lngStart = 0;
    for (qsizetype i = 0; i < strValue.size(); ++i) {
        if (strValue[i] == u'\\') {
            ++i;
        } else if (strSeparators.contains(strValue[i])) {
            colParts << strValue.sliced(lngStart, i - lngStart);
            lngStart = i + 1;
        }
    }
    colParts << strValue.sliced(lngStart);
    return colParts;
}

QString TextValue(const Property &objProperty, QStringView strRaw)
{
    if (IsQuotedPrintable(objProperty))
        return Unescape(QuotedPrintable(strRaw, Charset(objProperty)));
    return Unescape(strRaw);
}

QString NameFromN(const Property &objProperty)
{
    // Family; Given; Additional; Prefix; Suffix.
    const QList<QStringView> colParts = SplitUnescaped(objProperty.strValue, u";");
    QStringList colName;
    for (qsizetype lngIndex : {3, 1, 2, 0, 4}) {
        if (lngIndex >= colParts.size())
            continue;
        // Several values of one part are comma-separated.
        for (QStringView strPart : SplitUnescaped(colParts.at(lngIndex), u",")) {
            const QString strText = TrimSpaces(TextValue(objProperty, strPart)).toString();
            if (!strText.isEmpty())
                colName << strText;
        }
    }
    return colName.join(u' ');
}

QString TelValue(const Property &objProperty)
{
    QString strNumber = TrimSpaces(TextValue(objProperty, objProperty.strValue)).toString();
    // 4.0 writes numbers as tel: URIs, which may carry parameters.
    if (strNumber.startsWith(u"tel:", Qt::CaseInsensitive)) {
        strNumber = strNumber.sliced(4);
        const qsizetype lngParams = strNumber.indexOf(u';');
        if (lngParams >= 0)
            strNumber.truncate(lngParams);
    }
    return strNumber;
}

struct Card
{
    qint64 lngLine = 0;
    QString strFullName;
    QString strName;
    QStringList colNumbers;
    qsizetype lngCell = -1;
    QStringList colGroups;
};

void FinishCard(Card &objCard, std::vector<QSContactRecord> &colRecords, QSImportReport &objReport)
{
    const QString strName = objCard.strFullName.isEmpty() ? objCard.strName : objCard.strFullName;
    if (objCard.colNumbers.isEmpty()) {
        objReport.colSkipped.push_back({objCard.lngLine, strName, QSImportReport::NoMobileReason()});
        return;
    }
    QSContactRecord objRecord;
    objRecord.lngLine = objCard.lngLine;
    objRecord.strName = strName;
    objRecord.strText = strName;
    objRecord.strMobile = objCard.colNumbers.at(objCard.lngCell >= 0 ? objCard.lngCell : 0);
    objRecord.blnOtherNumbers = objCard.colNumbers.size() > 1;
    objRecord.colGroups = std::move(objCard.colGroups);
    colRecords.push_back(std::move(objRecord));
}

void ReadProperty(const Property &objProperty, Card &objCard)
{
    const QStringView strName = objProperty.strName;
    // Names and categories are taken exactly as written: a space that
    // begins or ends one is part of it, as in the phone book it came from.
    if (strName.compare(u"FN", Qt::CaseInsensitive) == 0) {
        if (objCard.strFullName.isEmpty())
            objCard.strFullName = TextValue(objProperty, objProperty.strValue);
    } else if (strName.compare(u"N", Qt::CaseInsensitive) == 0) {
        if (objCard.strName.isEmpty())
            objCard.strName = NameFromN(objProperty);
    } else if (strName.compare(u"TEL", Qt::CaseInsensitive) == 0) {
        const QString strNumber = TelValue(objProperty);
        if (!PhoneNumbers::IsMobileNumber(PhoneNumbers::CleanMobile(strNumber)))
            return;
        if (objCard.lngCell < 0 && HasType(objProperty, u"CELL"))
            objCard.lngCell = objCard.colNumbers.size();
        objCard.colNumbers << strNumber;
    } else if (strName.compare(u"CATEGORIES", Qt::CaseInsensitive) == 0) {
        // Items are separated by ","; older writers use ";" as well. An
        // empty item between commas is the group named "", as in the phone
        // book's own file (the export writes it so); one that only a ";"
        // marks off is the older writers' spare separator.
        for (QStringView strItem : SplitUnescaped(objProperty.strValue, u",")) {
            const QList<QStringView> colParts = SplitUnescaped(strItem, u";");
            for (QStringView strPart : colParts) {
                if (strPart.isEmpty() && colParts.size() > 1)
                    continue;
                const QString strGroup = TextValue(objProperty, strPart);
                if (!objCard.colGroups.contains(strGroup))
                    objCard.colGroups << strGroup;
            }
        }
    }
}

QByteArray Escaped(const QString &strText)
{
    QString strOut;
    strOut.reserve(strText.size());
    for (QChar chrText : strText) {
        if (chrText == u'\\' || chrText == u',' || chrText == u';')
            strOut += u'\\';
        if (chrText == u'\n') {
            strOut += QStringLiteral("\\n");
            continue;
        }
        strOut += chrText;
    }
    return strOut.toUtf8();
}

// Whether the line is a property this reader uses, judged by its name alone
// so that the many others (photos, addresses, notes) cost no more.
bool IsWanted(QStringView strLine)
{
    qsizetype lngEnd = 0;
    while (lngEnd < strLine.size() && strLine[lngEnd] != u';' && strLine[lngEnd] != u':')
        ++lngEnd;
    QStringView strName = strLine.first(lngEnd);
    const qsizetype lngDot = strName.lastIndexOf(u'.');
    if (lngDot >= 0)
        strName = strName.sliced(lngDot + 1);
    strName = TrimSpaces(strName);
    for (QStringView strWanted : {u"BEGIN", u"END", u"FN", u"N", u"TEL", u"CATEGORIES"}) {
        if (strName.compare(strWanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

namespace VCard {

// Lines of more than 75 bytes continue on lines that start with a space,
// never inside a UTF-8 sequence.
void AppendFolded(QByteArray &bytOut, const QByteArray &bytLine)
{
    qsizetype lngLineBytes = 0;
    for (qsizetype i = 0; i < bytLine.size(); ++i) {
        const auto chrByte = static_cast<unsigned char>(bytLine[i]);
        const bool blnStartsCharacter = (chrByte & 0xC0) != 0x80;
        if (blnStartsCharacter) {
            qsizetype lngCharacter = 1;
            while (i + lngCharacter < bytLine.size() &&
                   (static_cast<unsigned char>(bytLine[i + lngCharacter]) & 0xC0) == 0x80)
                ++lngCharacter;
            if (lngLineBytes + lngCharacter > 75) {
                bytOut += "\r\n ";
                lngLineBytes = 1;
            }
        }
        bytOut += char(chrByte);
        ++lngLineBytes;
    }
    bytOut += "\r\n";
}

QByteArray MendSplitCharacters(QByteArray bytFile)
{
    QByteArrayView bytStart(bytFile);
    if (bytStart.startsWith("\xEF\xBB\xBF"))
        bytStart = bytStart.sliced(3);
    bytStart = bytStart.trimmed();
    if (bytStart.size() < 11 || bytStart.first(11).compare("BEGIN:VCARD", Qt::CaseInsensitive) != 0)
        return bytFile;
    const qsizetype lngLength = bytFile.size();
    const auto fnByte = [&bytFile](qsizetype i) { return static_cast<unsigned char>(bytFile.at(i)); };
    for (qsizetype i = bytFile.indexOf('\n'); i >= 0 && i + 1 < lngLength; i = bytFile.indexOf('\n', i + 1)) {
        if (bytFile.at(i + 1) != ' ' && bytFile.at(i + 1) != '\t')
            continue;
        // A fold: does the line before it end inside a character?
        const qsizetype lngLineEnd = i > 0 && bytFile.at(i - 1) == '\r' ? i - 1 : i;
        qsizetype lngLead = lngLineEnd - 1;
        while (lngLead >= 0 && lngLineEnd - lngLead < 4 && (fnByte(lngLead) & 0xC0) == 0x80)
            --lngLead;
        if (lngLead < 0 || fnByte(lngLead) < 0xC0)
            continue;
        const qsizetype lngNeeded = fnByte(lngLead) >= 0xF0 ? 4 : fnByte(lngLead) >= 0xE0 ? 3 : 2;
        const qsizetype lngMissing = lngNeeded - (lngLineEnd - lngLead);
        const qsizetype lngRest = i + 2;
        qsizetype lngFound = 0;
        while (lngFound < lngMissing && lngRest + lngFound < lngLength && (fnByte(lngRest + lngFound) & 0xC0) == 0x80)
            ++lngFound;
        if (lngMissing <= 0 || lngFound < lngMissing)
            continue;
        // The rest of the character moves from after the fold to before its
        // line break: the same bytes, in a few places.
        char *pFold = bytFile.data() + lngLineEnd;
        std::rotate(pFold, bytFile.data() + lngRest, bytFile.data() + lngRest + lngMissing);
        i = lngRest + lngMissing - 1;
    }
    return bytFile;
}

bool IsVCard(QStringView strText)
{
    if (strText.startsWith(u'\xFEFF'))
        strText = strText.sliced(1);
    return strText.trimmed().startsWith(u"BEGIN:VCARD", Qt::CaseInsensitive);
}

std::vector<QSContactRecord> Read(QStringView strText, QSImportReport &objReport)
{
    std::vector<QSContactRecord> colRecords;
    Card objCard;
    int lngDepth = 0;
    Property objProperty;
    // The logical line views the text, or strJoined once folded lines are put together.
    QStringView strLogical;
    QString strJoined;
    qint64 lngLogicalLine = 0;
    bool blnQuotedPrintable = false;

    const auto fnLogicalLine = [&]() {
        if (strLogical.isEmpty() || !IsWanted(strLogical) || !SplitProperty(strLogical, objProperty))
            return;
        if (objProperty.strName.compare(u"BEGIN", Qt::CaseInsensitive) == 0 &&
            TrimSpaces(objProperty.strValue).compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            // A vCard inside another (2.1's AGENT) is not a contact of its own.
            if (lngDepth++ == 0) {
                objCard = Card();
                objCard.lngLine = lngLogicalLine;
            }
        } else if (objProperty.strName.compare(u"END", Qt::CaseInsensitive) == 0 &&
                   TrimSpaces(objProperty.strValue).compare(u"VCARD", Qt::CaseInsensitive) == 0) {
            if (lngDepth > 0 && --lngDepth == 0)
                FinishCard(objCard, colRecords, objReport);
        } else if (lngDepth == 1) {
            ReadProperty(objProperty, objCard);
        }
    };
    const auto fnAppend = [&](QStringView strMore) {
        // A line already joined is a start of strJoined (a soft break's "="
        // chopped off it): cut it there rather than copy it all again, which
        // would make each soft break cost the whole value so far.
        if (strLogical.data() == strJoined.constData() && strLogical.size() <= strJoined.size())
            strJoined.truncate(strLogical.size());
        else
            strJoined = strLogical.toString();
        strJoined += strMore;
        strLogical = strJoined;
    };

    if (strText.startsWith(u'\xFEFF'))
        strText = strText.sliced(1);
    qint64 lngLine = 0;
    for (QStringView strPhysical : strText.tokenize(u'\n')) {
        ++lngLine;
        if (strPhysical.endsWith(u'\r'))
            strPhysical.chop(1);
        if (!strLogical.isEmpty() && (strPhysical.startsWith(u' ') || strPhysical.startsWith(u'\t'))) {
            fnAppend(strPhysical.sliced(1));
            continue;
        }
        // A quoted-printable value ending in "=" goes on in the next line.
        if (blnQuotedPrintable && strLogical.endsWith(u'=')) {
            strLogical.chop(1);
            fnAppend(strPhysical);
            continue;
        }
        fnLogicalLine();
        strLogical = strPhysical;
        lngLogicalLine = lngLine;
        blnQuotedPrintable = false;
        // Only a line with parameters can be quoted-printable.
        const qsizetype lngColon = strLogical.indexOf(u':');
        if (lngColon > 0) {
            const QStringView strHead = strLogical.first(lngColon);
            blnQuotedPrintable = strHead.contains(u';') && strHead.contains(u"QUOTED-PRINTABLE", Qt::CaseInsensitive);
        }
    }
    fnLogicalLine();
    // An entry the file leaves unfinished is still one.
    if (lngDepth > 0)
        FinishCard(objCard, colRecords, objReport);
    return colRecords;
}

QByteArray Write(const QSPhoneBook &objPhoneBook)
{
    QByteArray bytOut;
    const QSGroup *objAll = &objPhoneBook.AllContacts();
    bytOut.reserve(static_cast<qsizetype>(objAll->Count()) * 100);
    for (const QSContactPtr &objContact : *objAll) {
        bytOut += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        const QByteArray bytName = Escaped(objContact->Name());
        AppendFolded(bytOut, "FN:" + bytName);
        // The whole name as given name: splitting it would be a guess.
        AppendFolded(bytOut, "N:;" + bytName + ";;;");
        const QString strMobile = objContact->InternationalMobile();
        if (!strMobile.isEmpty())
            AppendFolded(bytOut, "TEL;TYPE=CELL:" + strMobile.toUtf8());
        QByteArray bytGroups;
        bool blnAnyGroup = false;
        for (const QSGroup *objGroup : objContact->GroupMembership()) {
            if (objGroup == objAll)
                continue;
            if (blnAnyGroup)
                bytGroups += ',';
            bytGroups += Escaped(objGroup->Name());
            blnAnyGroup = true;
        }
        if (blnAnyGroup)
            AppendFolded(bytOut, "CATEGORIES:" + bytGroups);
        bytOut += "END:VCARD\r\n";
    }
    return bytOut;
}

} // namespace VCard
