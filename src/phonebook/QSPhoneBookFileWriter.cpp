// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Encodings.h"
#include "numbers/PhoneNumbers.h"
#include "phonebook/QSPhoneBook.h"

#include <algorithm>
#include <array>
#include <future>
#include <thread>

namespace {

// The text's Windows-1252 bytes at pAt, each double quote doubled; returns
// where they end, or nullptr when a character has no byte. blnHigh is set
// when a byte is above 0x7F. Written through a local pointer: through a
// member the compiler would reload it after every byte.
char *PutQuoted(char *pAt, QStringView strText, bool &blnHigh)
{
    bool blnAbove = false;
    for (const QChar chrText : strText) {
        const char16_t chrCode = chrText.unicode();
        if (chrCode < 0x80) {
            if (chrCode == u'"')
                *pAt++ = '"';
            *pAt++ = static_cast<char>(chrCode);
            continue;
        }
        const int lngByte = Encodings::Windows1252Byte(chrCode);
        if (lngByte < 0)
            return nullptr;
        blnAbove = true;
        *pAt++ = static_cast<char>(lngByte);
    }
    blnHigh = blnHigh || blnAbove;
    return pAt;
}

char *Put(char *pAt, QByteArrayView bytText)
{
    return std::copy(bytText.begin(), bytText.end(), pAt);
}

} // namespace

std::optional<QByteArray> QSPhoneBook::WriteContactLines(const std::vector<QSContactPtr> &colSlots, std::size_t lngFrom,
                                                         std::size_t lngTo, const QSGroup *objAll)
{
    // Written into room made ahead of each line.
    QByteArray bytOut;
    qsizetype lngAt = 0;
    const auto fnRoom = [&](qsizetype lngMore) {
        if (lngAt + lngMore > bytOut.size())
            bytOut.resize(std::max(bytOut.size() * 2, lngAt + lngMore));
        return bytOut.data() + lngAt;
    };
    fnRoom(static_cast<qsizetype>(lngTo - lngFrom) * 64);
    std::array<char16_t, 6> arrCode;
    // A save is bound by fetching each contact, its texts and its groups from
    // memory; asking for them a few contacts ahead hides most of that wait.
    constexpr std::size_t kAhead = 8;
    for (std::size_t lngSlot = lngFrom; lngSlot < lngTo; ++lngSlot) {
        if (lngSlot + 2 * kAhead < lngTo)
            __builtin_prefetch(colSlots[lngSlot + 2 * kAhead].data());
        if (lngSlot + kAhead < lngTo && colSlots[lngSlot + kAhead]) {
            const QSContact &objAhead = *colSlots[lngSlot + kAhead];
            __builtin_prefetch(objAhead.Name().constData());
            __builtin_prefetch(objAhead.UserMobile().constData());
            __builtin_prefetch(objAhead.GroupMembership().Items().data());
        }
        const QSContactPtr &objContact = colSlots[lngSlot];
        if (!objContact)
            continue; // a gap a removed contact left
        const QSGroupMembership &colGroups = objContact->GroupMembership();
        // Each character at most twice (quotes doubled), the code, and the
        // quotes, commas, semicolons and line end.
        qsizetype lngMost = 2 * (objContact->Name().size() + objContact->UserMobile().size()) + 16;
        for (const QSGroup *objGroup : colGroups)
            lngMost += objGroup->m_bytFileName.size() + 1;
        char *const pLine = fnRoom(lngMost);
        char *pAt = pLine;
        bool blnHigh = false;
        *pAt++ = '"';
        if (!(pAt = PutQuoted(pAt, objContact->Name(), blnHigh)))
            return std::nullopt;
        *pAt++ = '"';
        *pAt++ = ',';
        for (const QChar chrCode : PhoneNumbers::CountryCodeText(objContact->CountryCode(), arrCode))
            *pAt++ = static_cast<char>(chrCode.unicode());
        *pAt++ = ',';
        *pAt++ = '"';
        if (!(pAt = PutQuoted(pAt, objContact->UserMobile(), blnHigh)))
            return std::nullopt;
        *pAt++ = '"';
        if (colGroups.Count() >= 2) {
            // The other groups' names joined by ";", quoted as one text field;
            // names never hold ";".
            *pAt++ = ',';
            *pAt++ = '"';
            bool blnFirst = true;
            for (const QSGroup *objGroup : colGroups) {
                if (objGroup == objAll)
                    continue;
                if (!blnFirst)
                    *pAt++ = ';';
                blnFirst = false;
                pAt = Put(pAt, objGroup->m_bytFileName);
                blnHigh = blnHigh || objGroup->m_blnFileNameHigh;
            }
            *pAt++ = '"';
        }
        // Such a line would read back as UTF-8, as other characters (the
        // line holds no line break, so it is one line to the reader).
        if (blnHigh && Encodings::IsValidUtf8(QByteArrayView(pLine, pAt - pLine)))
            return std::nullopt;
        *pAt++ = '\r';
        *pAt++ = '\n';
        lngAt = pAt - bytOut.constData();
    }
    bytOut.truncate(lngAt);
    return bytOut;
}

std::optional<QByteArrayList> QSPhoneBook::WriteWindows1252() const
{
    // Each group's name once, as it goes into the file, kept in the group
    // for this save so that each membership finds it without a look-up.
    for (const QSGroup *objGroup : m_objGroups) {
        QByteArray bytName(2 * objGroup->Name().size(), Qt::Uninitialized);
        objGroup->m_blnFileNameHigh = false;
        char *pEnd = PutQuoted(bytName.data(), objGroup->Name(), objGroup->m_blnFileNameHigh);
        if (!pEnd)
            return std::nullopt;
        bytName.truncate(pEnd - bytName.constData());
        objGroup->m_bytFileName = bytName;
    }

    // Large phone books are written in parts at once, one a processor: the
    // lines only read the contacts, and each part's bytes are its own.
    const std::vector<QSContactPtr> &colSlots = m_objAllContacts->m_contacts;
    constexpr std::size_t kContactsAPart = 20000;
    const std::size_t lngParts = std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), 8),
                                                         1, std::max<std::size_t>(colSlots.size() / kContactsAPart, 1));
    const QSGroup *objAll = m_objAllContacts.data();
    const auto fnPart = [&](std::size_t lngPart) {
        return WriteContactLines(colSlots, colSlots.size() * lngPart / lngParts,
                                 colSlots.size() * (lngPart + 1) / lngParts, objAll);
    };
    std::vector<std::future<std::optional<QByteArray>>> colOthers;
    for (std::size_t lngPart = 1; lngPart < lngParts; ++lngPart)
        colOthers.push_back(std::async(std::launch::async, fnPart, lngPart));
    std::optional<QByteArray> bytFirst = fnPart(0);
    QByteArrayList colPieces;
    bool blnFits = bytFirst.has_value();
    if (bytFirst)
        colPieces.append(*std::move(bytFirst));
    for (std::future<std::optional<QByteArray>> &objOther : colOthers) {
        std::optional<QByteArray> bytPart = objOther.get();
        blnFits = blnFits && bytPart.has_value();
        if (bytPart)
            colPieces.append(*std::move(bytPart));
    }
    if (!blnFits)
        return std::nullopt;
    // The lines of unknown countries, as they were read: few, if any.
    QByteArray bytKept;
    for (const QString &strLine : m_colUnknownCountryLines) {
        const std::optional<QByteArray> bytLine = Encodings::ToWindows1252(strLine);
        if (!bytLine || Encodings::HasLineReadAsUtf8(*bytLine))
            return std::nullopt;
        bytKept += *bytLine;
        bytKept += "\r\n";
    }
    colPieces.append(bytKept);
    // Bytes that look like a byte order mark would be skipped when read (a
    // contact's line starts with a quote, so only a file of kept lines can).
    for (const QByteArray &bytPiece : colPieces) {
        if (bytPiece.isEmpty())
            continue;
        if (bytPiece.startsWith("\xEF\xBB\xBF"))
            return std::nullopt;
        break;
    }
    return colPieces;
}

QByteArrayList QSPhoneBook::FileBytes() const
{
    // Most phone books fit Windows-1252 and are written straight to bytes;
    // the others take the general rule, which writes them as UTF-8.
    if (std::optional<QByteArrayList> colPieces = WriteWindows1252())
        return *std::move(colPieces);
    return {Encodings::EncodeText(WriteContacts())};
}
