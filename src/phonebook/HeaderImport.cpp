// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/HeaderImport.h"

#include "numbers/PhoneNumbers.h"
#include "numbers/QSCountryList.h"
#include "phonebook/TrimSpaces.h"

#include <QRegularExpression>

#include <deque>

namespace {

// Splits CSV text into records of fields, viewing the text wherever a field
// holds no doubled quote.
class CsvReader
{
public:
    // The reader keeps a view, not a copy, so the text behind strText must outlive it and the
    // fields that view it directly.
    CsvReader(QStringView strText, char16_t chrSeparator) : m_strText(strText), m_chrSeparator(chrSeparator) {}

    // A line feed that ends the text leaves the position at the end, so it gives no extra empty
    // record.
    bool AtEnd() const { return m_lngPos >= m_strText.size(); }
    // The 1-based line the next record starts on.
    qint64 Line() const { return m_lngLine; }

    // The next record; strRaw gets its text as it stands in the file.
    void Next(std::vector<QStringView> &colFields, QStringView &strRaw)
    {
        colFields.clear();
        // Clearing the scratch strings ends the fields of the record before, as some of them may
        // view these strings; a caller must copy what it keeps before calling Next again.
        m_colScratch.clear();
        const qsizetype lngStart = m_lngPos;
        const qsizetype lngLength = m_strText.size();
        qsizetype lngEnd = lngLength;
        qsizetype i = m_lngPos;
        // Each turn reads one field, then looks at what stopped it: a separator goes round again,
        // a line feed or the end of the text finishes the record. A separator at the very end
        // still yields a last empty field, so "a," gives two.
        for (;;) {
            // One field from i.
            if (i < lngLength && m_strText[i] == u'"') {
                ++i;
                const qsizetype lngFieldStart = i;
                QString *strEscaped = nullptr;
                qsizetype lngRun = i;
                for (; i < lngLength; ++i) {
                    const QChar chrText = m_strText[i];
                    // Line feeds inside quotes do not end the record but are counted, so that
                    // Line() stays the line in the file for the records after it.
                    if (chrText == u'\n')
                        ++m_lngLine;
                    if (chrText != u'"')
                        continue;
                    // A doubled quote stands for one quote: the run up to and including the first
                    // of the pair is copied, and the second is skipped. In "a""b" the first run
                    // adds a" and the text after the pair adds b, giving a"b.
                    if (i + 1 < lngLength && m_strText[i + 1] == u'"') {
                        if (!strEscaped)
                            strEscaped = &m_colScratch.emplace_back();
                        strEscaped->append(m_strText.sliced(lngRun, i + 1 - lngRun));
                        ++i;
                        lngRun = i + 1;
                        continue;
                    }
                    break;
                }
                // A quote that is never closed leaves i at the end of the text, so the field takes
                // all that remains; the limits here and on the step past the quote keep the slices
                // inside the text.
                const qsizetype lngClose = qMin(i, lngLength);
                QStringView strField;
                if (strEscaped) {
                    strEscaped->append(m_strText.sliced(lngRun, lngClose - lngRun));
                    strField = *strEscaped;
                } else {
                    strField = m_strText.sliced(lngFieldStart, lngClose - lngFieldStart);
                }
                i = qMin(lngClose + 1, lngLength);
                // Text after the closing quote belongs to the field, as spreadsheets read it.
                const qsizetype lngAfter = i;
                // With CRLF line ends, a quoted last field finds its carriage return here, so it
                // is joined too and loses the character again at the end of Next.
                while (i < lngLength && m_strText[i] != m_chrSeparator && m_strText[i] != u'\n')
                    ++i;
                if (i > lngAfter) {
                    QString &strJoined = m_colScratch.emplace_back(strField.toString());
                    strJoined.append(m_strText.sliced(lngAfter, i - lngAfter));
                    // The view is taken after the append, which may move the string's characters.
                    strField = strJoined;
                }
                colFields.push_back(strField);
            } else {
                const qsizetype lngFieldStart = i;
                while (i < lngLength && m_strText[i] != m_chrSeparator && m_strText[i] != u'\n')
                    ++i;
                colFields.push_back(m_strText.sliced(lngFieldStart, i - lngFieldStart));
            }
            if (i >= lngLength) {
                lngEnd = lngLength;
                m_lngPos = lngLength;
                break;
            }
            if (m_strText[i] == m_chrSeparator) {
                ++i;
                continue;
            }
            // A line feed ends the record.
            lngEnd = i;
            m_lngPos = i + 1;
            ++m_lngLine;
            break;
        }
        // The raw text is cut from the file unchanged, with its quotes and any line breaks inside
        // them, but without the line end that closes the record.
        strRaw = m_strText.sliced(lngStart, lngEnd - lngStart);
        if (strRaw.endsWith(u'\r'))
            strRaw.chop(1);
        for (QStringView &strField : colFields) {
            if (strField.endsWith(u'\r'))
                strField.chop(1);
        }
    }

private:
    QStringView m_strText;
    char16_t m_chrSeparator;
    qsizetype m_lngPos = 0;
    qint64 m_lngLine = 1;
    // Stable addresses: fields view these.
    std::deque<QString> m_colScratch;
};

// How a groups field is divided: at " ::: " or at semicolons. The name of the column found decides
// it, not the contents of the field.
enum class GroupStyle { Google, Semicolons };

// One column that may hold phone numbers. blnMobile is set when the column's name alone marks it
// as mobile; otherwise the label column, if there is one, is asked for each row.
struct PhoneColumn
{
    qsizetype lngValue = -1;
    qsizetype lngLabel = -1; // -1: the column's name says what it is
    bool blnMobile = false;
};

// Where each kind of data stands in a record, as field indexes, with -1 for a column the header
// lacks. colPhones is in order of preference, which settles the number chosen when none is marked
// mobile.
struct Columns
{
    qsizetype lngName = -1;
    qsizetype lngGiven = -1;
    qsizetype lngMiddle = -1;
    qsizetype lngFamily = -1;
    qsizetype lngCountry = -1;
    qsizetype lngGroups = -1;
    qsizetype lngOrganisation = -1;
    GroupStyle enmGroups = GroupStyle::Semicolons;
    std::vector<PhoneColumn> colPhones;

    // A middle name or an organisation alone does not count, though both can supply part or all of
    // a contact's name later.
    bool HasName() const { return lngName >= 0 || lngGiven >= 0 || lngFamily >= 0; }
};

// Matches the header's names, trimmed and in lower case, to the columns Read uses. Names it does
// not know are passed over. Phone columns are collected apart by family first, so that their order
// in colPhones does not depend on their order in the file.
Columns FindColumns(const std::vector<QStringView> &colHeader)
{
    Columns objColumns;
    std::vector<std::pair<qsizetype, PhoneColumn>> colOutlook; // rank, column
    std::vector<std::pair<qint64, PhoneColumn>> colGoogle;     // phone number N, column
    QHash<qint64, qsizetype> colGoogleLabels;
    PhoneColumn objMobile;
    PhoneColumn objPhone;
    static const QRegularExpression rexGoogle(QStringLiteral("^phone (\\d+) - (label|type|value)$"));
    // When two columns serve the same purpose, the leftmost is kept.
    const auto fnFirst = [](qsizetype &lngColumn, qsizetype lngIndex) {
        if (lngColumn < 0)
            lngColumn = lngIndex;
    };
    for (qsizetype lngIndex = 0; lngIndex < qsizetype(colHeader.size()); ++lngIndex) {
        const QString strName = TrimSpaces(colHeader[lngIndex]).toString().toLower();
        if (strName == u"name" || strName == u"full name" || strName == u"display name") {
            fnFirst(objColumns.lngName, lngIndex);
        } else if (strName == u"first name" || strName == u"given name") {
            fnFirst(objColumns.lngGiven, lngIndex);
        } else if (strName == u"middle name" || strName == u"additional name") {
            fnFirst(objColumns.lngMiddle, lngIndex);
        } else if (strName == u"last name" || strName == u"family name") {
            fnFirst(objColumns.lngFamily, lngIndex);
        } else if (strName == u"organization name" || strName == u"organization 1 - name" || strName == u"company") {
            fnFirst(objColumns.lngOrganisation, lngIndex);
        } else if (strName == u"country" || strName == u"country code") {
            fnFirst(objColumns.lngCountry, lngIndex);
        } else if (strName == u"labels" || strName == u"group membership") {
            if (objColumns.lngGroups < 0) {
                objColumns.lngGroups = lngIndex;
                objColumns.enmGroups = GroupStyle::Google;
            }
        } else if (strName == u"categories" || strName == u"groups" || strName == u"group") {
            fnFirst(objColumns.lngGroups, lngIndex);
        } else if (strName == u"mobile phone") {
            colOutlook.push_back({0, {lngIndex, -1, true}});
        } else if (strName == u"primary phone") {
            colOutlook.push_back({1, {lngIndex, -1, false}});
        } else if (strName == u"home phone") {
            colOutlook.push_back({2, {lngIndex, -1, false}});
        } else if (strName == u"business phone") {
            colOutlook.push_back({3, {lngIndex, -1, false}});
        } else if (strName == u"mobile") {
            fnFirst(objMobile.lngValue, lngIndex);
        } else if (strName == u"phone") {
            fnFirst(objPhone.lngValue, lngIndex);
        } else if (const QRegularExpressionMatch objMatch = rexGoogle.match(strName); objMatch.hasMatch()) {
            const qint64 lngNumber = objMatch.captured(1).toLongLong();
            // Values and labels are gathered separately and paired by their number after the loop,
            // so a label column may stand before or after its value. The first label or type
            // column of a number wins.
            if (objMatch.captured(2) == u"value")
                colGoogle.push_back({lngNumber, {lngIndex, -1, false}});
            else if (!colGoogleLabels.contains(lngNumber))
                colGoogleLabels.insert(lngNumber, lngIndex);
        }
    }
    // The order built from here on is "mobile", "phone", the ranked "... phone" columns, then the
    // numbered ones.
    if (objMobile.lngValue >= 0) {
        objMobile.blnMobile = true;
        objColumns.colPhones.push_back(objMobile);
    }
    if (objPhone.lngValue >= 0)
        objColumns.colPhones.push_back(objPhone);
    std::stable_sort(colOutlook.begin(), colOutlook.end(),
                     [](const auto &objA, const auto &objB) { return objA.first < objB.first; });
    for (const auto &[lngRank, objColumn] : colOutlook)
        objColumns.colPhones.push_back(objColumn);
    // Sorted as numbers, so "phone 10 - value" comes after "phone 2 - value"; equal numbers keep
    // their order in the file.
    std::stable_sort(colGoogle.begin(), colGoogle.end(),
                     [](const auto &objA, const auto &objB) { return objA.first < objB.first; });
    // The pair is taken by value, so the label is set on a copy, which is what goes into
    // colPhones.
    for (auto [lngNumber, objColumn] : colGoogle) {
        objColumn.lngLabel = colGoogleLabels.value(lngNumber, -1);
        objColumns.colPhones.push_back(objColumn);
    }
    return objColumns;
}

// The trimmed field, or an empty view when the header lacks the column or the row is shorter than
// the header. Callers can therefore pass an index of -1 without a check.
QStringView Field(const std::vector<QStringView> &colFields, qsizetype lngColumn)
{
    if (lngColumn < 0 || lngColumn >= qsizetype(colFields.size()))
        return {};
    return TrimSpaces(colFields[lngColumn]);
}

// Google writes its own labels with a leading "* ".
QString PlainLabel(QStringView strLabel)
{
    if (strLabel.startsWith(u"* "))
        strLabel = strLabel.sliced(2);
    return TrimSpaces(strLabel).toString();
}

// The whole label must match, in any case: "* Mobile" and "cell" do, "Work Mobile" does not.
bool IsMobileLabel(QStringView strLabel)
{
    const QString strPlain = PlainLabel(strLabel);
    return strPlain.compare(u"mobile", Qt::CaseInsensitive) == 0 || strPlain.compare(u"cell", Qt::CaseInsensitive) == 0;
}

// The cleaned copy serves the test alone; Read stores the number as the file writes it.
bool LooksLikeNumber(QStringView strValue)
{
    return PhoneNumbers::IsMobileNumber(PhoneNumbers::CleanMobile(strValue.toString()));
}

const QString kGoogleSeparator = QStringLiteral(" ::: ");

// The trimmed group names in the order of the field, without empty or repeated ones. Names
// differing in case count as different. "* myContacts ::: Friends ::: Friends" gives just Friends.
QStringList GroupNames(QStringView strField, GroupStyle enmStyle)
{
    QStringList colNames;
    if (strField.isEmpty())
        return colNames;
    const auto fnAdd = [&colNames](QStringView strPart) {
        const QString strName = TrimSpaces(strPart).toString();
        if (!strName.isEmpty() && !colNames.contains(strName))
            colNames << strName;
    };
    if (enmStyle == GroupStyle::Google) {
        for (QStringView strPart : strField.tokenize(kGoogleSeparator)) {
            // Every Google contact carries it; it names no group of the user's.
            if (TrimSpaces(strPart) != u"* myContacts")
                fnAdd(strPart);
        }
    } else {
        for (QStringView strPart : strField.tokenize(u';'))
            fnAdd(strPart);
    }
    return colNames;
}

} // namespace

namespace HeaderImport {

std::optional<std::vector<QSContactRecord>> Read(QStringView strText, QSImportReport &objReport)
{
    // A byte order mark would otherwise become part of the first column's name, and that column
    // would not be recognised.
    if (strText.startsWith(u'\xFEFF'))
        strText = strText.sliced(1);
    if (strText.isEmpty())
        return std::nullopt;
    const qsizetype lngFirstBreak = strText.indexOf(u'\n');
    const QStringView strFirst = lngFirstBreak < 0 ? strText : strText.first(lngFirstBreak);
    // Tabs when the header has them; else commas, or the semicolons that
    // spreadsheets write where the comma is the decimal sign, whichever
    // separates a header naming the columns this reads.
    std::vector<QStringView> colFields;
    QStringView strRaw;
    Columns objColumns;
    std::optional<CsvReader> objFound;
    for (const char16_t chrSeparator : {u'\t', u',', u';'}) {
        // A header with a tab is tried with tabs alone, as the break below ends the loop whatever
        // came of it. Otherwise commas go first and semicolons follow only if commas failed:
        // "Name;Phone" is a single unknown column to the comma reader and two known ones to the
        // next. Stopping at the first success also keeps objColumns in step with objFound.
        if (chrSeparator == u'\t' ? !strFirst.contains(u'\t') : objFound.has_value())
            continue;
        CsvReader objReader(strText, chrSeparator);
        objReader.Next(colFields, strRaw);
        objColumns = FindColumns(colFields);
        // The copy has already read the header, so the loop below starts at the first row. The
        // header's fields may view the scratch of the reader that ends here, but only the indexes
        // in objColumns are used after this.
        if (objColumns.HasName() && !objColumns.colPhones.empty())
            objFound = objReader;
        if (chrSeparator == u'\t')
            break;
    }
    if (!objFound)
        return std::nullopt;
    CsvReader &objReader = *objFound;

    std::vector<QSContactRecord> colRecords;
    QStringList colNumbers;
    QList<bool> colMobile;
    while (!objReader.AtEnd()) {
        // Taken before Next, which moves the count on to the line after the record.
        const qint64 lngLine = objReader.Line();
        objReader.Next(colFields, strRaw);
        bool blnEmpty = true;
        for (QStringView strField : colFields) {
            if (!TrimSpaces(strField).isEmpty()) {
                blnEmpty = false;
                break;
            }
        }
        // A row of separators and spaces alone is as empty as a blank line, and is not reported as
        // skipped.
        if (blnEmpty)
            continue;

        // The two lists run in parallel: colMobile holds at each index whether the number there is
        // marked mobile.
        colNumbers.clear();
        colMobile.clear();
        for (const PhoneColumn &objPhone : objColumns.colPhones) {
            const QStringView strValue = Field(colFields, objPhone.lngValue);
            if (strValue.isEmpty())
                continue;
            // The label is read once for the field and applies to each number in it.
            const bool blnMobile = objPhone.blnMobile || IsMobileLabel(Field(colFields, objPhone.lngLabel));
            // Google puts numbers sharing a label into one field.
            for (QStringView strPart : strValue.tokenize(kGoogleSeparator)) {
                strPart = TrimSpaces(strPart);
                if (LooksLikeNumber(strPart)) {
                    colNumbers << strPart.toString();
                    colMobile << blnMobile;
                }
            }
        }
        // The first number marked mobile wins, wherever it stands; failing that, the first number
        // in the order of colPhones. With a work number in phone 1 and a mobile in phone 2, index
        // 1 is chosen.
        qsizetype lngChosen = colMobile.indexOf(true);
        if (lngChosen < 0 && !colNumbers.isEmpty())
            lngChosen = 0;

        QSContactRecord objRecord;
        objRecord.lngLine = lngLine;
        // The record gets its own copy of the row, as it does of its name, number and groups, so
        // it does not depend on strText or the reader's scratch.
        objRecord.strText = strRaw.toString();
        QString strName = Field(colFields, objColumns.lngName).toString();
        if (strName.isEmpty()) {
            QStringList colParts;
            // Given, middle, family, whatever their order in the file; empty parts are left out so
            // that the join adds no stray spaces.
            for (qsizetype lngColumn : {objColumns.lngGiven, objColumns.lngMiddle, objColumns.lngFamily}) {
                const QStringView strPart = Field(colFields, lngColumn);
                if (!strPart.isEmpty())
                    colParts << strPart.toString();
            }
            strName = colParts.join(u' ');
        }
        // A business saved with no person's name is known by its own.
        if (strName.isEmpty())
            strName = Field(colFields, objColumns.lngOrganisation).toString();
        // Without any text that passes as a number the row becomes a report entry, not a contact,
        // and reading goes on.
        if (lngChosen < 0) {
            objReport.colSkipped.push_back({lngLine, objRecord.strText, QSImportReport::NoMobileReason()});
            continue;
        }
        objRecord.strName = strName;
        objRecord.strMobile = colNumbers.at(lngChosen);
        objRecord.blnOtherNumbers = colNumbers.size() > 1;
        const QStringView strCountry = Field(colFields, objColumns.lngCountry);
        if (PhoneNumbers::IsShortNumber(strCountry.toString())) {
            const qint16 intCode = strCountry.toShort();
            // A code not in the country list is ignored and the contact is still imported, with
            // intCountryCode as the record starts out.
            if (gCountries.CountryExists(intCode))
                objRecord.intCountryCode = intCode;
        }
        objRecord.colGroups = GroupNames(Field(colFields, objColumns.lngGroups), objColumns.enmGroups);
        colRecords.push_back(std::move(objRecord));
    }
    // May be empty: a fitting header with no usable rows still counts as read, unlike the nullopt
    // for a header that does not fit.
    return colRecords;
}

} // namespace HeaderImport
