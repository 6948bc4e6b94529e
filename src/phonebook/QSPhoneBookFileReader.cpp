// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "core/QSError.h"
#include "numbers/QSCountryList.h"
#include "phonebook/BookPool.h"
#include "phonebook/Identities.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/ReadCuts.h"
#include "phonebook/SafeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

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

// What a read has not yet taken of the windows it was handed: the start of
// a line that goes on in the next window. Kept in one buffer that is used
// again, since a large allocation for each window would map and unmap memory
// each time, which stalls every thread of the program.
class PendingBytes
{
public:
    // Room for lngMore bytes after those held; Added says how many came.
    // Not cleared: only what is read into it becomes memory of the process.
    char *Room(qsizetype lngMore)
    {
        if (m_lngCapacity < m_lngHeld + lngMore) {
            const qsizetype lngCapacity = std::max(m_lngCapacity * 2, m_lngHeld + lngMore);
            std::unique_ptr<char[]> arrBytes(new char[static_cast<std::size_t>(lngCapacity)]);
            std::copy(m_arrBytes.get(), m_arrBytes.get() + m_lngHeld, arrBytes.get());
            m_arrBytes = std::move(arrBytes);
            m_lngCapacity = lngCapacity;
        }
        return m_arrBytes.get() + m_lngHeld;
    }
    void Added(qsizetype lngBytes) { m_lngHeld += lngBytes; }
    void Add(QByteArrayView bytMore)
    {
        std::copy(bytMore.begin(), bytMore.end(), Room(bytMore.size()));
        Added(bytMore.size());
    }
    QByteArrayView Held() const { return QByteArrayView(m_arrBytes.get(), m_lngHeld); }
    void Take(qsizetype lngBytes)
    {
        std::memmove(m_arrBytes.get(), m_arrBytes.get() + lngBytes, static_cast<std::size_t>(m_lngHeld - lngBytes));
        m_lngHeld -= lngBytes;
    }
    void Clear() { m_lngHeld = 0; }

private:
    std::unique_ptr<char[]> m_arrBytes;
    qsizetype m_lngCapacity = 0;
    qsizetype m_lngHeld = 0;
};

} // namespace

// The phone book file's lines read from its bytes, without first decoding
// the whole file: each line is decoded by the reading rule (UTF-8 when its
// bytes are, else Windows-1252), and only the fields a contact keeps become
// strings. The quotes, commas and line ends the reader looks for are ASCII,
// which neither encoding uses inside another character, so the fields found
// in the bytes are the fields of the decoded line.
//
// A large file is read on several threads (ReadSplit), cut just after a
// CR LF: the reader ends a line at every CR, quoted or not, so the byte after
// a CR LF always starts a line. Each piece makes its contacts without
// identities and names its groups by their bytes; the groups are then made
// in file order, each identity handed out where a whole read would hand it
// out, and the pieces put their contacts into the groups in file order.
class QSPhoneBook::FileReader
{
public:
    struct Piece;
    FileReader(QSPhoneBook &objBook, BookPool::TextBlocks &objText, Piece *objPiece = nullptr)
        : m_objBook(objBook), m_objText(objText), m_objPiece(objPiece)
    {
    }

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
    // What follows is not the start of the file: no byte order mark.
    void NotAtStart() { m_blnAtStart = false; }
    // Reads all of bytText as pieces cut at colCuts (offsets into it), each
    // read apart and in order.
    void ReadCut(QByteArrayView bytText, const std::vector<qint64> &colCuts);
    const ReadCount &Count() const { return m_objCount; }
    // Makes room in the identity table for the contacts of a file of
    // lngFileBytes whose first bytes are bytSample, so that it is not moved
    // as it fills. (Sizing Everyone's members so too cost more memory at the
    // peak than it saved time.)
    static void ExpectLines(qint64 lngFileBytes, QByteArrayView bytSample);
    // The file read on several threads, or nullopt, having changed nothing,
    // where it is not worth it or a piece met what only a whole read reads.
    // colCuts: where to cut (tests), else the reader's own choice.
    static std::optional<ReadCount> ReadSplit(QSPhoneBook &objBook, const QString &strFileName,
                                              const std::vector<qint64> *colCuts);

private:
    void CountLine(QByteArrayView bytLine, bool blnBreakInQuotes);
    LineResult ReadLine(QByteArrayView bytLine);
    LineResult ReadPieceLine(QByteArrayView bytLine, qsizetype lngFields, const Encodings::CsvField &objNames,
                             Encodings::LineEncoding enmEncoding, qint16 intCountryCode, QStringView strName,
                             QStringView strMobile);
    QByteArrayView GroupNames(QByteArrayView bytLine, const Encodings::CsvField &objNames);
    void AddToGroups(QSContact &objContact, QByteArrayView bytNames, Encodings::LineEncoding enmEncoding);
    // The position of the group of that name in m_colGroupKeys, made
    // (or, in a piece, noted) when new.
    qint32 GroupNamed(QByteArrayView bytName, Encodings::LineEncoding enmEncoding);
    static void ReadPiece(QSPhoneBook &objBook, BookPool::TextBlocks &objText, PendingBytes &objPending, int intHandle,
                          const QString &strFileName, Piece &objPiece);
    static void PlacePiece(QSGroup &objAll, Piece &objPiece);

    QSPhoneBook &m_objBook;
    BookPool::TextBlocks &m_objText;
    Piece *m_objPiece;
    ReadCount m_objCount;
    bool m_blnAtStart = true;
    // How far an unfinished line was scanned, so that a long line handed
    // again is not scanned again from its start.
    qsizetype m_lngScanned = 0;
    bool m_blnQuoted = false;
    bool m_blnBreakInQuotes = false;
    // The groups by the bytes of their names, one table for each way of
    // decoding them, so that most names are looked up without being decoded.
    std::array<QHash<QByteArrayView, qint32>, 3> m_arrGroups;
    struct GroupKey
    {
        QByteArray bytName;
        Encodings::LineEncoding enmEncoding;
    };
    std::vector<GroupKey> m_colGroupKeys;
    std::vector<QSGroup *> m_colGroups; // a whole read's, by the same positions
    // Names lately found, each pointing at its bytes kept above.
    struct RecentGroup
    {
        const char *pName = nullptr;
        qsizetype lngLength = -1;
        Encodings::LineEncoding enmEncoding = Encodings::LineEncoding::Ascii;
        qint32 lngGroup = -1;
    };
    std::array<RecentGroup, 64> m_arrRecent;
    QVarLengthArray<char16_t, 256> m_arrText;
    QByteArray m_bytNames;
};

// What one piece of a split read made, in file order.
struct QSPhoneBook::FileReader::Piece
{
    // Where its cut lies: the first line start at or after lngFrom, up to
    // the first at or after lngTo.
    qint64 lngFrom = 0;
    qint64 lngTo = 0;
    qint64 lngExpectedTo = 0; // lngTo, or the file's size for the last piece
    // Its contacts, each holding one reference, its identity 0 and its place
    // in the piece's order of new identities in lngSequences.
    std::vector<QSContact *> colContacts;
    std::vector<qint32> colSequences;
    // For each contact, the count of its groups, then their positions in
    // colGroups, each group once.
    std::vector<qint32> colRefs;
    struct Group
    {
        QByteArray bytName;
        Encodings::LineEncoding enmEncoding = Encodings::LineEncoding::Ascii;
        qint32 lngSequence = 0;
        qint64 lngMembers = 0;
        // Set before the contacts are placed: the group, and where in it
        // this piece's first member of it goes.
        QSGroup *objGroup = nullptr;
        qint64 lngAt = 0;
    };
    std::vector<Group> colGroups;
    QStringList colKept;
    ReadCount objCount;
    // The identities it needs: its contacts and the groups it names first.
    qint32 lngSequence = 0;
    qint32 lngFirstID = 0;
    qint64 lngAllAt = 0;
    // A line only a whole read reads as it should (a line break in quotes).
    bool blnWholeOnly = false;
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
    if (blnBreakInQuotes && m_objPiece) {
        // Read the rare way, which makes its contact in the phone book at once.
        m_objPiece->blnWholeOnly = true;
        return;
    }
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
    // A whole read makes the contact here, so that its identity comes
    // before those of the groups its line names first.
    QSContactPtr objContact;
    if (!m_objPiece)
        objContact = QSContact::Create();
    // Decoded into one buffer the contact's block is copied from.
    m_arrText.resize(arrFields[0].lngLength + arrFields[2].lngLength + 2);
    const QStringView strName(m_arrText.data(),
                              Encodings::CsvFieldTextInto(bytLine, arrFields[0], enmEncoding, m_arrText.data()));
    char16_t *const pMobile = m_arrText.data() + arrFields[0].lngLength + 1;
    const QStringView strMobile(pMobile, Encodings::CsvFieldTextInto(bytLine, arrFields[2], enmEncoding, pMobile));
    if (m_objPiece)
        return ReadPieceLine(bytLine, lngFields, arrFields[3], enmEncoding, intCountryCode, strName, strMobile);
    if (!gCountries.CountryExists(intCountryCode)) {
        // Kept as it is when the code is all that is wrong with it: a table
        // that lacks the code must not cost the user the contact.
        objContact->SetNameAndUserMobile(strName, strMobile);
        m_objBook.m_colUnknownCountryLines.append(Encodings::DecodeAs(bytLine, enmEncoding));
        return LineResult::Kept;
    }
    objContact->SetCountryCode(intCountryCode);
    objContact->SetNameAndUserMobile(strName, strMobile, &m_objText);
    if (lngFields == 4)
        AddToGroups(*objContact, GroupNames(bytLine, arrFields[3]), enmEncoding);
    else
        m_objBook.m_objAllContacts->Add(*objContact);
    return LineResult::Contact;
}

QByteArrayView QSPhoneBook::FileReader::GroupNames(QByteArrayView bytLine, const Encodings::CsvField &objNames)
{
    QByteArrayView bytNames = bytLine.sliced(objNames.lngStart, objNames.lngLength);
    if (objNames.blnDoubledQuotes) {
        m_bytNames = bytNames.toByteArray().replace("\"\"", "\"");
        bytNames = m_bytNames;
    }
    return bytNames;
}

QSPhoneBook::LineResult QSPhoneBook::FileReader::ReadPieceLine(QByteArrayView bytLine, qsizetype lngFields,
                                                               const Encodings::CsvField &objNames,
                                                               Encodings::LineEncoding enmEncoding,
                                                               qint16 intCountryCode, QStringView strName,
                                                               QStringView strMobile)
{
    Piece &objPiece = *m_objPiece;
    if (!gCountries.CountryExists(intCountryCode)) {
        // As a whole read: a number that is not local drops the line.
        QSContact::CheckUserMobile(strMobile);
        objPiece.colKept.append(Encodings::DecodeAs(bytLine, enmEncoding));
        return LineResult::Kept;
    }
    QSContactPtr objContact(new QSContact(QSContact::Unregistered{}));
    objContact->SetCountryCode(intCountryCode);
    objContact->SetNameAndUserMobile(strName, strMobile, &m_objText);
    objPiece.colSequences.push_back(objPiece.lngSequence++);
    const std::size_t lngCountAt = objPiece.colRefs.size();
    objPiece.colRefs.push_back(0);
    qint32 lngGroups = 0;
    if (lngFields == 4) {
        const QByteArrayView bytNames = GroupNames(bytLine, objNames);
        const char *const pEnd = bytNames.data() + bytNames.size();
        for (const char *pStart = bytNames.data();;) {
            const char *pPart = std::find(pStart, pEnd, ';');
            const qint32 lngGroup = GroupNamed(QByteArrayView(pStart, pPart - pStart), enmEncoding);
            const auto itFirst = objPiece.colRefs.cbegin() + static_cast<qsizetype>(lngCountAt) + 1;
            if (std::find(itFirst, objPiece.colRefs.cend(), lngGroup) == objPiece.colRefs.cend()) {
                objPiece.colRefs.push_back(lngGroup);
                ++objPiece.colGroups[static_cast<std::size_t>(lngGroup)].lngMembers;
                ++lngGroups;
            }
            if (pPart == pEnd)
                break;
            pStart = pPart + 1;
        }
    }
    objPiece.colRefs[lngCountAt] = lngGroups;
    // Room for Everyone and each group now, so that placing it allocates nothing.
    objContact->m_objGroupMembership.m_items.reserve(static_cast<std::size_t>(lngGroups) + 1);
    objPiece.colContacts.push_back(objContact.take());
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
        colGroups.append(
            m_colGroups[static_cast<std::size_t>(GroupNamed(QByteArrayView(pStart, pPart - pStart), enmEncoding))]);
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

qint32 QSPhoneBook::FileReader::GroupNamed(QByteArrayView bytName, Encodings::LineEncoding enmEncoding)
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
        return objRecent.lngGroup;
    QHash<QByteArrayView, qint32> &colGroups = m_arrGroups[static_cast<std::size_t>(enmEncoding)];
    auto itFound = colGroups.constFind(bytName);
    if (itFound == colGroups.cend()) {
        const auto lngGroup = static_cast<qint32>(m_colGroupKeys.size());
        if (m_objPiece) {
            m_objPiece->colGroups.push_back({QByteArray(), enmEncoding, m_objPiece->lngSequence++});
        } else {
            m_colGroups.push_back(m_objBook.NamedGroup(Encodings::DecodeAs(bytName, enmEncoding)));
        }
        // The key is a view: its bytes are kept here, the view's into the file go.
        m_colGroupKeys.push_back({QByteArray(bytName.data(), bytName.size()), enmEncoding});
        itFound = colGroups.insert(QByteArrayView(m_colGroupKeys.back().bytName), lngGroup);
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

namespace {

// A file smaller than this is read whole: threads would gain it nothing.
constexpr qint64 kSplitBytes = qint64{1024} * 1024;
// Pieces are no smaller than this, and there are a few for each thread, so
// that a thread the machine holds back leaves its share to the others.
constexpr qint64 kPieceBytes = qint64{256} * 1024;
constexpr qint64 kPiecesPerThread = 4;
// The bytes a piece reads at a time: its lines are never whole in memory,
// and each thread's window counts in the memory of the read.
constexpr qint64 kWindowBytes = qint64{64} * 1024;
// A thread for each this much of the file, up to the machine's threads.
constexpr qint64 kThreadBytes = qint64{1024} * 1024;

// lngBytes of the file from lngAt into pOut, fewer only at its end.
qint64 ReadAt(int intHandle, char *pOut, qint64 lngBytes, qint64 lngAt, const QString &strFileName)
{
    qint64 lngDone = 0;
    while (lngDone < lngBytes) {
        const ssize_t lngRead = ::pread(intHandle, pOut + lngDone, static_cast<std::size_t>(lngBytes - lngDone),
                                        static_cast<off_t>(lngAt + lngDone));
        if (lngRead < 0 && errno == EINTR)
            continue;
        if (lngRead < 0) {
            throw QSError(
                QSError::PathFileAccessError, kSource,
                QStringLiteral("Could not read %1: %2").arg(strFileName, QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (lngRead == 0)
            break;
        lngDone += lngRead;
    }
    return lngDone;
}

// The first line start at or after lngFrom (> 0): the byte after the first
// CR LF that ends there or later. -1 when the file ends first.
qint64 LineStartFrom(int intHandle, qint64 lngFrom, const QString &strFileName)
{
    // A line is short: a small window finds its end.
    constexpr qint64 kLookBytes = 4096;
    QByteArray bytWindow(kLookBytes, Qt::Uninitialized);
    for (qint64 lngAt = std::max<qint64>(0, lngFrom - 2);;) {
        const qint64 lngRead = ReadAt(intHandle, bytWindow.data(), kLookBytes, lngAt, strFileName);
        const qsizetype lngFound = QByteArrayView(bytWindow.constData(), lngRead).indexOf("\r\n");
        if (lngFound >= 0)
            return lngAt + lngFound + 2;
        if (lngRead < kLookBytes)
            return -1;
        // The last byte again: it may be the CR of a CR LF.
        lngAt += lngRead - 1;
    }
}

} // namespace

void QSPhoneBook::FileReader::ReadPiece(QSPhoneBook &objBook, BookPool::TextBlocks &objText, PendingBytes &objPending,
                                        int intHandle, const QString &strFileName, Piece &objPiece)
{
    FileReader objReader(objBook, objText, &objPiece);
    qint64 lngStart = 0;
    if (objPiece.lngFrom > 0) {
        objReader.NotAtStart();
        lngStart = LineStartFrom(intHandle, objPiece.lngFrom, strFileName);
        // No line starts in it: the next piece starts where this one would.
        if (lngStart < 0 || lngStart >= objPiece.lngTo)
            return;
    }
    objPending.Clear();
    qint64 lngPendingAt = lngStart;
    qint64 lngNext = lngStart;
    for (;;) {
        const qint64 lngRead = ReadAt(intHandle, objPending.Room(kWindowBytes), kWindowBytes, lngNext, strFileName);
        objPending.Added(lngRead);
        lngNext += lngRead;
        // A file that grows while it is read is held to the same limit.
        if (lngNext > kMaxFileBytes) {
            throw QSError(QSError::PathFileAccessError, kSource,
                          QStringLiteral("%1 is too large to be a phone book").arg(strFileName));
        }
        const QByteArrayView bytHeld = objPending.Held();
        // The piece ends at the first line start at or after lngTo.
        const qint64 lngSearch = std::max(objPiece.lngTo - 2, lngPendingAt) - lngPendingAt;
        if (lngSearch < bytHeld.size()) {
            const qsizetype lngEnd = bytHeld.indexOf("\r\n", lngSearch);
            if (lngEnd >= 0) {
                objReader.Read(bytHeld.first(lngEnd + 2), true);
                break;
            }
        }
        if (lngRead == 0) {
            objReader.Read(bytHeld, true);
            break;
        }
        const qsizetype lngDone = objReader.Read(bytHeld, false);
        objPending.Take(lngDone);
        lngPendingAt += lngDone;
    }
    objPiece.objCount = objReader.m_objCount;
    for (std::size_t i = 0; i < objPiece.colGroups.size(); ++i)
        objPiece.colGroups[i].bytName = std::move(objReader.m_colGroupKeys[i].bytName);
}

void QSPhoneBook::FileReader::PlacePiece(QSGroup &objAll, Piece &objPiece)
{
    // Only this piece's slots of each group are written here, and nothing
    // is allocated: each membership has its room already.
    const qint32 *pRef = objPiece.colRefs.data();
    std::vector<QSContactPtr>::iterator itAll = objAll.m_contacts.begin() + objPiece.lngAllAt;
    for (std::size_t i = 0; i < objPiece.colContacts.size(); ++i) {
        QSContact *objContact = objPiece.colContacts[i];
        const qint32 lngID = objPiece.lngFirstID + objPiece.colSequences[i];
        objContact->m_lngContactID = lngID;
        Identities::AcquireGiven(objContact, lngID);
        auto &colItems = objContact->m_objGroupMembership.m_items;
        colItems.push_back(&objAll);
        *itAll++ = QSContactPtr(objContact, QAdoptSharedDataTag());
        const qint32 lngGroups = *pRef++;
        for (qint32 k = 0; k < lngGroups; ++k) {
            Piece::Group &objLocal = objPiece.colGroups[static_cast<std::size_t>(*pRef++)];
            colItems.push_back(objLocal.objGroup);
            objLocal.objGroup->m_contacts[static_cast<std::size_t>(objLocal.lngAt++)] =
                QSContactPtr(objContact, QAdoptSharedDataTag());
        }
        // One reference for each group that holds it; the piece held one.
        objContact->ref.storeRelaxed(lngGroups + 1);
    }
}

std::optional<QSPhoneBook::ReadCount>
QSPhoneBook::FileReader::ReadSplit(QSPhoneBook &objBook, const QString &strFileName, const std::vector<qint64> *colCuts)
{
    // Only into a book just emptied, with its group names indexed.
    QSGroup &objAll = *objBook.m_objAllContacts;
    if (!objBook.m_objNameIndex || objBook.m_objGroups.Count() != 1 || !objAll.m_contacts.empty())
        return std::nullopt;
    QFile objFile(strFileName);
    SafeFiles::OpenToRead(objFile, kSource, kMaxFileBytes);
    const qint64 lngSize = objFile.size();
    std::vector<qint64> colFrom{0};
    if (colCuts) {
        for (const qint64 lngCut : *colCuts) {
            if (lngCut > colFrom.back() && lngCut < lngSize)
                colFrom.push_back(lngCut);
        }
    } else {
        const qint64 lngPieces =
            lngSize < kSplitBytes
                ? 1
                : std::min<qint64>(kPiecesPerThread * QThread::idealThreadCount(), lngSize / kPieceBytes);
        for (qint64 k = 1; k < lngPieces; ++k)
            colFrom.push_back(lngSize * k / lngPieces);
    }
    if (colFrom.size() < 2)
        return std::nullopt;
    std::vector<Piece> colPieces(colFrom.size());
    for (std::size_t k = 0; k < colPieces.size(); ++k) {
        colPieces[k].lngFrom = colFrom[k];
        colPieces[k].lngTo = k + 1 < colFrom.size() ? colFrom[k + 1] : std::numeric_limits<qint64>::max();
        colPieces[k].lngExpectedTo = k + 1 < colFrom.size() ? colFrom[k + 1] : lngSize;
    }
    // Cuts asked for are read on as many threads as they allow, so that the
    // tests of a small file read it as a large one is read.
    std::size_t lngMostThreads = colPieces.size();
    if (!colCuts)
        lngMostThreads = std::min<std::size_t>(lngMostThreads, static_cast<std::size_t>(lngSize / kThreadBytes + 1));
    const int intThreads =
        static_cast<int>(std::min<std::size_t>(std::max(1, QThread::idealThreadCount()), lngMostThreads));
    // Each thread takes the next task until none is left, making what it
    // makes from a pool of its own; a task's failure is raised afterwards.
    // What each thread holds for its pieces, made here before any thread
    // starts: an allocation on a thread while the others fault their new
    // memory in waits for all of them, and so does every allocation behind it.
    struct ThreadRoom
    {
        BookPool::TextBlocks objText;
        PendingBytes objPending;
    };
    std::vector<std::unique_ptr<ThreadRoom>> colRooms;
    for (int i = 0; i < intThreads; ++i) {
        colRooms.push_back(std::make_unique<ThreadRoom>());
        // About the characters of the thread's share of the file.
        colRooms.back()->objText.Reserve(lngSize / intThreads / 2);
        colRooms.back()->objPending.Room(kWindowBytes + 4096);
    }
    for (Piece &objPiece : colPieces) {
        // Room for what a piece of this size holds, so that the lists do not grow.
        const auto lngLines = static_cast<std::size_t>(objPiece.lngExpectedTo - objPiece.lngFrom) / 40 + 16;
        objPiece.colContacts.reserve(lngLines);
        objPiece.colSequences.reserve(lngLines);
        objPiece.colRefs.reserve(lngLines * 5);
    }
    using Task = std::function<void(std::size_t, BookPool::TextBlocks &, PendingBytes &)>;
    const auto fnOnThreads = [&](std::size_t lngTasks, const Task &fnTask, const std::function<void()> &fnFirst) {
        std::vector<std::exception_ptr> colErrors(lngTasks);
        std::atomic<std::size_t> lngNext{0};
        const auto fnWork = [&](std::size_t lngThread) {
            BookPool::Pool objPool;
            const BookPool::Scope objScope(objPool);
            ThreadRoom &objRoom = *colRooms[lngThread];
            for (std::size_t k = lngNext++; k < lngTasks; k = lngNext++) {
                try {
                    fnTask(k, objRoom.objText, objRoom.objPending);
                } catch (...) {
                    colErrors[k] = std::current_exception();
                }
            }
        };
        std::vector<std::thread> colThreads;
        const auto lngThreads = std::min<std::size_t>(static_cast<std::size_t>(intThreads), lngTasks);
        colThreads.reserve(lngThreads);
        try {
            for (std::size_t i = 1; i < lngThreads; ++i)
                colThreads.emplace_back(fnWork, i);
        } catch (const std::system_error &) {
            // Fewer threads then: the tasks are done all the same.
        }
        if (fnFirst)
            fnFirst();
        fnWork(0);
        for (std::thread &thrWorker : colThreads)
            thrWorker.join();
        for (const std::exception_ptr &objError : colErrors) {
            if (objError)
                std::rethrow_exception(objError);
        }
    };
    // What the pieces made goes again unless it went into the book.
    bool blnPlaced = false;
    const auto objDrop = qScopeGuard([&] {
        if (blnPlaced)
            return;
        for (Piece &objPiece : colPieces) {
            for (QSContact *objContact : objPiece.colContacts) {
                if (!objContact->ref.deref())
                    delete objContact;
            }
        }
    });
    const int intHandle = objFile.handle();
    // Meanwhile the identity table grows once, to what the file's start
    // promises, rather than at the end of the read with every thread waiting.
    const auto fnExpect = [&] {
        QByteArray bytSample(kWindowBytes, Qt::Uninitialized);
        bytSample.resize(ReadAt(intHandle, bytSample.data(), kWindowBytes, 0, strFileName));
        ExpectLines(lngSize, bytSample);
    };
    {
        // About the bytes a line gives its contact and memberships, and each
        // thread's last chunk begun.
        const BookPool::Reservation objReserve(lngSize * 5 / 2 + qint64{intThreads} * 2 * 1024 * 1024);
        fnOnThreads(
            colPieces.size(),
            [&](std::size_t k, BookPool::TextBlocks &objText, PendingBytes &objPending) {
                ReadPiece(objBook, objText, objPending, intHandle, strFileName, colPieces[k]);
            },
            fnExpect);
    }
    if (std::any_of(colPieces.cbegin(), colPieces.cend(), [](const Piece &objPiece) { return objPiece.blnWholeOnly; }))
        return std::nullopt;

    // The groups in the order a whole read makes them, each where its name
    // first comes. A name the book has already (Everyone), or two names of
    // one group in one piece, would need a piece's members merged: rare, and
    // read whole instead.
    struct NewGroup
    {
        QString strName;
        std::size_t lngPiece = 0;
        qint32 lngSequence = 0;
        qint64 lngMembers = 0;
        std::size_t lngLastPiece = std::numeric_limits<std::size_t>::max();
        QSGroup *objGroup = nullptr;
    };
    std::vector<NewGroup> colNew;
    QHash<QString, std::size_t> colNewByName;
    std::vector<std::size_t> colLocalToNew;
    for (std::size_t k = 0; k < colPieces.size(); ++k) {
        for (Piece::Group &objLocal : colPieces[k].colGroups) {
            const QString strDecoded = Encodings::DecodeAs(objLocal.bytName, objLocal.enmEncoding);
            const QString strStored = QSGroup::StoredName(strDecoded);
            if (objBook.m_objNameIndex->contains(strStored))
                return std::nullopt;
            auto itNew = colNewByName.constFind(strStored);
            if (itNew == colNewByName.cend()) {
                itNew = colNewByName.insert(strStored, colNew.size());
                colNew.push_back({strStored, k, objLocal.lngSequence});
            }
            NewGroup &objNew = colNew[*itNew];
            if (objNew.lngLastPiece == k)
                return std::nullopt;
            objNew.lngLastPiece = k;
            objLocal.lngAt = objNew.lngMembers;
            objNew.lngMembers += objLocal.lngMembers;
            colLocalToNew.push_back(*itNew);
        }
    }
    qint64 lngIdentities = 0;
    qint64 lngContacts = 0;
    for (const Piece &objPiece : colPieces) {
        lngIdentities += objPiece.lngSequence;
        lngContacts += static_cast<qint64>(objPiece.colContacts.size());
    }
    if (lngIdentities > std::numeric_limits<qint32>::max() / 2)
        return std::nullopt;
    const qint32 lngFirstID = Identities::AcquireBlock(static_cast<qint32>(lngIdentities));
    if (lngFirstID == 0)
        return std::nullopt;
    qint32 lngID = lngFirstID;
    qint64 lngAllAt = 0;
    for (Piece &objPiece : colPieces) {
        objPiece.lngFirstID = lngID;
        lngID += objPiece.lngSequence;
        objPiece.lngAllAt = lngAllAt;
        lngAllAt += static_cast<qint64>(objPiece.colContacts.size());
    }
    // From here on nothing fails but the memory: the groups are the book's,
    // and what cannot be placed goes with the guard above.
    for (NewGroup &objNew : colNew) {
        const QSGroupPtr objGroup(
            new QSGroup(QSGroup::GivenID{colPieces[objNew.lngPiece].lngFirstID + objNew.lngSequence}));
        objGroup->SetName(objNew.strName);
        objBook.m_objGroups.Add(*objGroup);
        objBook.m_objNameIndex->insert(objGroup->Name(), objGroup.data());
        objNew.objGroup = objGroup.data();
    }
    // The groups' slots, filled below: each a task, since clearing them is
    // most of the time that is not spent in the pieces.
    fnOnThreads(
        colNew.size() + 1,
        [&](std::size_t k, BookPool::TextBlocks &, PendingBytes &) {
            if (k == 0)
                objAll.m_contacts.resize(static_cast<std::size_t>(lngContacts));
            else
                colNew[k - 1].objGroup->m_contacts.resize(static_cast<std::size_t>(colNew[k - 1].lngMembers));
        },
        nullptr);
    std::size_t lngLocal = 0;
    for (Piece &objPiece : colPieces) {
        for (Piece::Group &objLocal : objPiece.colGroups)
            objLocal.objGroup = colNew[colLocalToNew[lngLocal++]].objGroup;
    }
    fnOnThreads(
        colPieces.size(),
        [&](std::size_t k, BookPool::TextBlocks &, PendingBytes &) { PlacePiece(objAll, colPieces[k]); }, nullptr);
    blnPlaced = true;
    objAll.m_lngCount = static_cast<qint32>(lngContacts);
    for (const NewGroup &objNew : colNew)
        objNew.objGroup->m_lngCount = static_cast<qint32>(objNew.lngMembers);
    Identities::Given(static_cast<std::size_t>(lngContacts) + colNew.size());
    ReadCount objCount;
    for (Piece &objPiece : colPieces) {
        objCount.lngContacts += objPiece.objCount.lngContacts;
        objCount.lngKept += objPiece.objCount.lngKept;
        objCount.lngDropped += objPiece.objCount.lngDropped;
        objBook.m_colUnknownCountryLines.append(objPiece.colKept);
    }
    return objCount;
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
    BookPool::Pool objPool;
    const BookPool::Scope objScope(objPool);
    BookPool::TextBlocks objText;
    FileReader objReader(*this, objText);
    objReader.ExpectLines(bytText.size(), bytText);
    if (gTestCuts && !gTestCuts->empty())
        objReader.ReadCut(bytText, *gTestCuts);
    else
        objReader.Read(bytText, true);
    return objReader.Count();
}

QSPhoneBook::ReadCount QSPhoneBook::ReadFile(const QString &strFileName)
{
    if (!gTestCuts || !gTestCuts->empty()) {
        if (const std::optional<ReadCount> objCount =
                FileReader::ReadSplit(*this, strFileName, gTestCuts ? &*gTestCuts : nullptr))
            return *objCount;
    }
    if (gTestCuts && !gTestCuts->empty())
        return ReadBytes(SafeFiles::ReadAll(strFileName, kSource, kMaxFileBytes));
    BookPool::Pool objPool;
    const BookPool::Scope objScope(objPool);
    BookPool::TextBlocks objText;
    FileReader objReader(*this, objText);
    PendingBytes objPending;
    const qint64 lngFileBytes = QFileInfo(strFileName).size();
    bool blnFirst = true;
    SafeFiles::ReadInPieces(strFileName, kSource, kMaxFileBytes, [&](QByteArrayView bytPiece, bool blnLast) {
        if (std::exchange(blnFirst, false))
            objReader.ExpectLines(std::min(lngFileBytes, kMaxFileBytes), bytPiece);
        if (objPending.Held().isEmpty()) {
            objPending.Add(bytPiece.sliced(objReader.Read(bytPiece, blnLast)));
        } else {
            objPending.Add(bytPiece);
            objPending.Take(objReader.Read(objPending.Held(), blnLast));
        }
    });
    return objReader.Count();
}
