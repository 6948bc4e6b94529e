// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "core/QSError.h"
#include "numbers/QSCountryList.h"
#include "phonebook/Identities.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/ReadCuts.h"
#include "phonebook/SafeFiles.h"

#include <QFileInfo>

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QString kSource = QStringLiteral("Orvanto.PhoneBook");

std::optional<std::vector<qint64>> gTestCuts;

// The bytes the line scan must look at; it passes over the rest.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> arrStops{};
    arrStops['\r'] = arrStops['\n'] = arrStops['"'] = true;
    return arrStops;
}();

// The first of those bytes from lngAt on, or lngLength: sixteen bytes a step
// where the processor can, since every byte of the file passes here.
qsizetype NextStop(const char *pText, qsizetype lngAt, qsizetype lngLength)
{
#if defined(__SSE2__)
    const __m128i vecCr = _mm_set1_epi8('\r');
    const __m128i vecLf = _mm_set1_epi8('\n');
    const __m128i vecQuote = _mm_set1_epi8('"');
    for (; lngAt + 16 <= lngLength; lngAt += 16) {
        const __m128i vecText = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pText + lngAt));
        const __m128i vecStops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(vecText, vecCr), _mm_cmpeq_epi8(vecText, vecLf)),
                         _mm_cmpeq_epi8(vecText, vecQuote));
        if (const int lngMask = _mm_movemask_epi8(vecStops))
            return lngAt + __builtin_ctz(static_cast<unsigned>(lngMask));
    }
#endif
    while (lngAt < lngLength && !kStops[static_cast<unsigned char>(pText[lngAt])])
        ++lngAt;
    return lngAt;
}

// A dialling code of up to four digits, as nearly every line has, read
// without a string; anything else (signs, spaces, five digits) is left to
// QString's reading, which decides it. -1 when left.
qint16 PlainCode(QByteArrayView bytField)
{
    if (bytField.isEmpty() || bytField.size() > 4)
        return -1;
    qint16 intCode = 0;
    for (const char chr : bytField) {
        if (chr < '0' || chr > '9')
            return -1;
        intCode = static_cast<qint16>(intCode * 10 + (chr - '0'));
    }
    return intCode;
}

} // namespace

// The phone book file's lines read from its bytes, without first decoding
// the whole file: each line is decoded by the reading rule (UTF-8 when its
// bytes are, else Windows-1252), and only the fields a contact keeps become
// strings. The quotes, commas and line ends the reader looks for are ASCII,
// which neither encoding uses inside another character, so the fields found
// in the bytes are the fields of the decoded line.
class QSPhoneBook::FileReader
{
public:
    explicit FileReader(QSPhoneBook &objBook) : m_objBook(objBook) {}

    // Reads the complete lines at the start of bytText, or all of it when
    // blnLast, and returns how many bytes that was. The rest is to be handed
    // again, with what follows it.
    qsizetype Read(QByteArrayView bytText, bool blnLast);
    // Forgets the line in progress: what follows starts a line of its own.
    void StartPiece()
    {
        m_lngScanned = 0;
        m_blnQuoted = false;
        m_blnBreakInQuotes = false;
    }
    // Reads all of bytText as pieces cut at colCuts (offsets into it), each
    // read apart and in order.
    void ReadCut(QByteArrayView bytText, const std::vector<qint64> &colCuts);
    const ReadCount &Count() const { return m_objCount; }
    // Makes room in the identity table for the contacts of a file of
    // lngFileBytes whose first bytes are bytSample, so that it is not moved
    // as it fills. (Sizing Everyone's members so too cost more memory at the
    // peak than it saved time.)
    void ExpectLines(qint64 lngFileBytes, QByteArrayView bytSample);

private:
    void CountLine(QByteArrayView bytLine, bool blnBreakInQuotes);
    LineResult ReadLine(QByteArrayView bytLine);
    void AddToGroups(QSContact &objContact, QByteArrayView bytNames, Encodings::LineEncoding enmEncoding);
    QSGroup *GroupNamed(QByteArrayView bytName, Encodings::LineEncoding enmEncoding);

    QSPhoneBook &m_objBook;
    ReadCount m_objCount;
    bool m_blnAtStart = true;
    // How far an unfinished line was scanned, so that a long line handed
    // again is not scanned again from its start.
    qsizetype m_lngScanned = 0;
    bool m_blnQuoted = false;
    bool m_blnBreakInQuotes = false;
    // The groups by the bytes of their names, one table for each way of
    // decoding them, so that most names are looked up without being decoded.
    std::array<QHash<QByteArrayView, QSGroup *>, 3> m_arrGroups;
    std::vector<QByteArray> m_colGroupKeys;
    // Names lately found, each pointing at its bytes kept above.
    struct RecentGroup
    {
        const char *pName = nullptr;
        qsizetype lngLength = -1;
        Encodings::LineEncoding enmEncoding = Encodings::LineEncoding::Ascii;
        QSGroup *objGroup = nullptr;
    };
    std::array<RecentGroup, 64> m_arrRecent;
    QVarLengthArray<char16_t, 256> m_arrText;
    QByteArray m_bytNames;
};

qsizetype QSPhoneBook::FileReader::Read(QByteArrayView bytText, bool blnLast)
{
    const char *pText = bytText.data();
    const qsizetype lngLength = bytText.size();
    qsizetype lngStart = 0;
    if (m_blnAtStart) {
        if (lngLength < 3 && !blnLast)
            return 0;
        if (bytText.startsWith("\xEF\xBB\xBF"))
            lngStart = 3;
        m_blnAtStart = false;
    }
    // A line ends at CR LF or at a lone CR. A lone LF inside a quoted field
    // belongs to the field; outside one it ends the line too, so a file whose
    // lines end in LF alone reads as its contacts rather than as one bad line
    // that the next save would drop.
    while (lngStart < lngLength) {
        qsizetype lngEnd = lngStart + m_lngScanned;
        bool blnQuoted = m_blnQuoted;
        bool blnBreakInQuotes = m_blnBreakInQuotes;
        for (; (lngEnd = NextStop(pText, lngEnd, lngLength)) < lngLength; ++lngEnd) {
            const char chr = pText[lngEnd];
            if (chr == '\r')
                break;
            if (chr == '\n') {
                if (!blnQuoted)
                    break;
                blnBreakInQuotes = true;
            } else if (chr == '"') {
                blnQuoted = !blnQuoted;
            }
        }
        // An open line, or a CR whose LF may be in the next piece.
        if (!blnLast && (lngEnd == lngLength || (pText[lngEnd] == '\r' && lngEnd + 1 == lngLength))) {
            m_lngScanned = lngEnd - lngStart;
            m_blnQuoted = blnQuoted;
            m_blnBreakInQuotes = blnBreakInQuotes;
            return lngStart;
        }
        m_lngScanned = 0;
        m_blnQuoted = false;
        m_blnBreakInQuotes = false;
        qsizetype lngNext = lngEnd + 1;
        if (lngEnd < lngLength && pText[lngEnd] == '\r' && lngNext < lngLength && pText[lngNext] == '\n')
            ++lngNext;
        CountLine(bytText.sliced(lngStart, lngEnd - lngStart), blnBreakInQuotes);
        lngStart = lngNext;
    }
    return std::min(lngStart, lngLength);
}

void QSPhoneBook::FileReader::CountLine(QByteArrayView bytLine, bool blnBreakInQuotes)
{
    LineResult enmResult = LineResult::Dropped;
    try {
        // A line break inside quotes splits the line for the encoding rule:
        // such a line is decoded as a whole, the rare way.
        enmResult =
            blnBreakInQuotes ? m_objBook.ParseContactRecord(Encodings::DecodeLines(bytLine)) : ReadLine(bytLine);
    } catch (const QSError &) {
        // A line that gives no contact is dropped; the next save omits it.
    }
    if (enmResult == LineResult::Contact)
        ++m_objCount.lngContacts;
    else if (enmResult == LineResult::Kept)
        ++m_objCount.lngKept;
    else if (!Encodings::DecodeLines(bytLine).trimmed().isEmpty())
        ++m_objCount.lngDropped; // a blank line holds nothing to lose
}

QSPhoneBook::LineResult QSPhoneBook::FileReader::ReadLine(QByteArrayView bytLine)
{
    // As ParseContactRecord reads the decoded line.
    std::array<Encodings::CsvField, 4> arrFields;
    const qsizetype lngFields = Encodings::SplitCsvFields(bytLine, arrFields.data(), 4);
    if (lngFields != 3 && lngFields != 4)
        return LineResult::Dropped;
    const Encodings::LineEncoding enmEncoding = Encodings::LineEncodingOf(bytLine);
    const Encodings::CsvField &objCode = arrFields[1];
    qint16 intCountryCode = PlainCode(bytLine.sliced(objCode.lngStart, objCode.lngLength));
    if (intCountryCode < 0) {
        bool blnNumber = false;
        intCountryCode = Encodings::CsvFieldText(bytLine, objCode, enmEncoding).toShort(&blnNumber);
        if (!blnNumber)
            return LineResult::Dropped;
    }
    const QSContactPtr objContact = QSContact::Create();
    // Decoded into one buffer the contact's block is copied from.
    m_arrText.resize(arrFields[0].lngLength + arrFields[2].lngLength + 2);
    const QStringView strName(m_arrText.data(),
                              Encodings::CsvFieldTextInto(bytLine, arrFields[0], enmEncoding, m_arrText.data()));
    char16_t *const pMobile = m_arrText.data() + arrFields[0].lngLength + 1;
    const QStringView strMobile(pMobile, Encodings::CsvFieldTextInto(bytLine, arrFields[2], enmEncoding, pMobile));
    if (!gCountries.CountryExists(intCountryCode)) {
        // Kept as it is when the code is all that is wrong with it: a table
        // that lacks the code must not cost the user the contact.
        objContact->SetNameAndUserMobile(strName, strMobile);
        m_objBook.m_colUnknownCountryLines.append(Encodings::DecodeAs(bytLine, enmEncoding));
        return LineResult::Kept;
    }
    objContact->SetCountryCode(intCountryCode);
    objContact->SetNameAndUserMobile(strName, strMobile);
    if (lngFields == 4) {
        const Encodings::CsvField &objNames = arrFields[3];
        QByteArrayView bytNames = bytLine.sliced(objNames.lngStart, objNames.lngLength);
        if (objNames.blnDoubledQuotes) {
            m_bytNames = bytNames.toByteArray().replace("\"\"", "\"");
            bytNames = m_bytNames;
        }
        AddToGroups(*objContact, bytNames, enmEncoding);
    } else {
        m_objBook.m_objAllContacts->Add(*objContact);
    }
    return LineResult::Contact;
}

void QSPhoneBook::FileReader::AddToGroups(QSContact &objContact, QByteArrayView bytNames,
                                          Encodings::LineEncoding enmEncoding)
{
    // Each part between semicolons names a group, an empty one too (see
    // AddToNamedGroups).
    QVarLengthArray<QSGroup *, 8> colGroups;
    const char *const pNames = bytNames.data();
    const char *const pEnd = pNames + bytNames.size();
    for (const char *pStart = pNames;;) {
        const char *pPart = std::find(pStart, pEnd, ';');
        colGroups.append(GroupNamed(QByteArrayView(pStart, pPart - pStart), enmEncoding));
        if (pPart == pEnd)
            break;
        pStart = pPart + 1;
    }
    // Room for AllContacts and each group at once, not by growing.
    objContact.m_objGroupMembership.m_items.reserve(static_cast<std::size_t>(colGroups.size()) + 1);
    m_objBook.m_objAllContacts->Add(objContact);
    for (QSGroup *objGroup : colGroups)
        objGroup->Add(objContact);
}

QSGroup *QSPhoneBook::FileReader::GroupNamed(QByteArrayView bytName, Encodings::LineEncoding enmEncoding)
{
    // Most lines name the same few groups: a slot chosen by a cheap mix of
    // the name's bytes answers before a hash of them is computed. Any name
    // that misses it, by chance or by design, takes the table below.
    quint32 lngMix = 2166136261u;
    unsigned char chrAll = 0;
    for (const char chr : bytName) {
        lngMix = (lngMix ^ static_cast<unsigned char>(chr)) * 16777619u;
        chrAll |= static_cast<unsigned char>(chr);
    }
    // An ASCII name reads the same in any line.
    if (chrAll < 0x80)
        enmEncoding = Encodings::LineEncoding::Ascii;
    const qsizetype lngLength = bytName.size();
    RecentGroup &objRecent = m_arrRecent[(lngMix ^ (lngMix >> 16)) % m_arrRecent.size()];
    if (objRecent.lngLength == lngLength && objRecent.enmEncoding == enmEncoding &&
        std::equal(bytName.begin(), bytName.end(), objRecent.pName))
        return objRecent.objGroup;
    QHash<QByteArrayView, QSGroup *> &colGroups = m_arrGroups[static_cast<std::size_t>(enmEncoding)];
    auto itFound = colGroups.constFind(bytName);
    if (itFound == colGroups.cend()) {
        QSGroup *objGroup = m_objBook.NamedGroup(Encodings::DecodeAs(bytName, enmEncoding));
        // The key is a view: its bytes are kept here, the view's into the file go.
        m_colGroupKeys.emplace_back(bytName.data(), bytName.size());
        itFound = colGroups.insert(QByteArrayView(m_colGroupKeys.back()), objGroup);
    }
    objRecent = RecentGroup{itFound.key().data(), lngLength, enmEncoding, itFound.value()};
    return itFound.value();
}

void QSPhoneBook::FileReader::ExpectLines(qint64 lngFileBytes, QByteArrayView bytSample)
{
    if (bytSample.isEmpty() || lngFileBytes <= 0)
        return;
    const qint64 lngSampleLines = std::max(bytSample.count('\n'), bytSample.count('\r'));
    // The shortest line that gives a contact ("a,1,2" and its line end) bounds
    // what a sample of short lines can make the rest of the file promise.
    constexpr qint64 kShortestLine = 7;
    const qint64 lngLines = std::min(lngFileBytes / kShortestLine + 1,
                                     lngSampleLines * lngFileBytes / bytSample.size() + lngSampleLines / 16 + 16);
    Identities::Reserve(static_cast<std::size_t>(lngLines));
}

void QSPhoneBook::FileReader::ReadCut(QByteArrayView bytText, const std::vector<qint64> &colCuts)
{
    qsizetype lngFrom = 0;
    for (const qint64 lngCut : colCuts) {
        if (lngCut <= lngFrom || lngCut >= bytText.size() || bytText[lngCut - 1] != '\n' || lngCut < 2 ||
            bytText[lngCut - 2] != '\r')
            continue;
        Read(bytText.sliced(lngFrom, lngCut - lngFrom), true);
        StartPiece();
        lngFrom = lngCut;
    }
    Read(bytText.sliced(lngFrom), true);
}

namespace ReadCuts {

void SetForTesting(std::optional<std::vector<qint64>> colCuts)
{
    gTestCuts = std::move(colCuts);
}

const std::optional<std::vector<qint64>> &ForTesting()
{
    return gTestCuts;
}

} // namespace ReadCuts

QSPhoneBook::ReadCount QSPhoneBook::ReadBytes(QByteArrayView bytText)
{
    FileReader objReader(*this);
    objReader.ExpectLines(bytText.size(), bytText);
    if (gTestCuts && !gTestCuts->empty())
        objReader.ReadCut(bytText, *gTestCuts);
    else
        objReader.Read(bytText, true);
    return objReader.Count();
}

QSPhoneBook::ReadCount QSPhoneBook::ReadFile(const QString &strFileName)
{
    if (gTestCuts && !gTestCuts->empty())
        return ReadBytes(SafeFiles::ReadAll(strFileName, kSource, kMaxFileBytes));
    FileReader objReader(*this);
    // What is left of a piece is the start of a line that goes on in the next.
    QByteArray bytPending;
    const qint64 lngFileBytes = QFileInfo(strFileName).size();
    bool blnFirst = true;
    SafeFiles::ReadInPieces(strFileName, kSource, kMaxFileBytes, [&](QByteArrayView bytPiece, bool blnLast) {
        if (std::exchange(blnFirst, false))
            objReader.ExpectLines(std::min(lngFileBytes, kMaxFileBytes), bytPiece);
        if (bytPending.isEmpty()) {
            bytPending = bytPiece.sliced(objReader.Read(bytPiece, blnLast)).toByteArray();
        } else {
            bytPending.append(bytPiece);
            bytPending.remove(0, objReader.Read(bytPending, blnLast));
        }
    });
    return objReader.Count();
}
