// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "phonebook/QSContact.h"

#include "core/QSError.h"
#include "numbers/PhoneNumbers.h"
#include "numbers/QSCountryList.h"
#include "phonebook/Identities.h"
#include "phonebook/NameText.h"
#include "phonebook/QSGroup.h"
#include "phonebook/QSPhoneBook.h"
#include "phonebook/TrimSpaces.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

const QString kSource = QStringLiteral("Orvanto.Contact");

[[noreturn]] void RaiseContactError(const QString &strDescription)
{
    throw QSError(QSError::ApplicationError, kSource, strDescription);
}

// Whether "+" + code + local starts with (or, exact, equals) strSearch, without
// building the international number.
bool InternationalMatches(qint16 intCountryCode, bool blnNoNumber, QStringView strLocal, QStringView strSearch,
                          bool blnExact)
{
    if (blnNoNumber || intCountryCode == 0 || !strSearch.startsWith(u'+'))
        return false;
    std::array<char16_t, 6> arrCode;
    const QStringView strCode = PhoneNumbers::CountryCodeText(intCountryCode, arrCode);
    const qsizetype lngCodeLength = strCode.size();
    QStringView strRest = strSearch.sliced(1);
    const qsizetype lngTotal = lngCodeLength + strLocal.size();
    if (blnExact ? strRest.size() != lngTotal : strRest.size() > lngTotal)
        return false;
    // The code is digits and "-", which have no letter case. The national
    // part may hold letters (Mobile set stores it unchecked).
    const qsizetype lngInCode = std::min(strRest.size(), lngCodeLength);
    if (strRest.first(lngInCode) != strCode.first(lngInCode))
        return false;
    strRest = strRest.sliced(lngInCode);
    const QStringView strLocalPart = strLocal.first(strRest.size());
    return blnExact ? strRest == strLocalPart : strRest.compare(strLocalPart, Qt::CaseInsensitive) == 0;
}

// Letter case ignored as QString's case-blind compare ignores it (simple case
// folding, one UTF-16 unit at a time), but without its per-call set-up: a
// search compares every name of the phone book.
bool NameMatches(QStringView strName, QStringView strSearch, bool blnExact)
{
    const auto fnFold = [](char16_t c) -> char16_t {
        if (c < 0x80)
            return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        return QChar::toCaseFolded(c);
    };
    constexpr qsizetype kMaxFolded = 64;
    // A search holding characters beyond the first plane (surrogate pairs)
    // is folded pair by pair: leave that to QString.
    bool blnSimple = strSearch.size() <= kMaxFolded;
    char16_t arrSearch[kMaxFolded];
    for (qsizetype i = 0; blnSimple && i < strSearch.size(); ++i) {
        const char16_t c = strSearch[i].unicode();
        if (QChar::isSurrogate(c))
            blnSimple = false;
        else
            arrSearch[i] = fnFold(c);
    }
    if (!blnSimple) {
        if (blnExact)
            return strName.compare(strSearch, Qt::CaseInsensitive) == 0;
        return strName.contains(strSearch, Qt::CaseInsensitive);
    }
    const qsizetype lngSearch = strSearch.size();
    const qsizetype lngName = strName.size();
    if (blnExact ? lngName != lngSearch : lngName < lngSearch)
        return false;
    const char16_t *pchrName = reinterpret_cast<const char16_t *>(strName.data());
    for (qsizetype lngAt = 0; lngAt + lngSearch <= lngName; ++lngAt) {
        qsizetype k = 0;
        while (k < lngSearch && fnFold(pchrName[lngAt + k]) == arrSearch[k])
            ++k;
        if (k == lngSearch)
            return true;
        if (blnExact)
            return false;
    }
    return false;
}

} // namespace

QSContact::QSContact() : m_lngContactID(Identities::Acquire(this)) {}

QSContact::~QSContact()
{
    Identities::Release(m_lngContactID);
}

void QSContact::AddToGroup(QSGroup &objGroup)
{
    objGroup.Add(*this);
}

void QSContact::RemoveFromGroups(const QSGroup *objExceptGroup)
{
    // The last group may hold the last reference; walk a copy, since every
    // removal shortens the membership.
    const QSContactPtr objKeep(this);
    const QSGroupList colGroups(m_objGroupMembership);
    for (QSGroup *objGroup : colGroups) {
        if (objGroup != objExceptGroup)
            objGroup->Remove(*this);
    }
}

void QSContact::Destroy()
{
    RemoveFromGroups(nullptr);
}

QSContactPtr QSContact::Clone() const
{
    QSContactPtr objClone = Create();
    objClone->SetName(m_strName);
    objClone->SetCountryCode(m_intCountryCode);
    objClone->SetUserMobile(m_strUserMobile);
    return objClone;
}

void QSContact::CheckUserMobile(QStringView strMobile)
{
    // Cleaned on the stack, without a string: this runs for every line of a file.
    QVarLengthArray<char16_t, 64> arrClean(strMobile.size());
    QStringView strLocal(arrClean.data(), PhoneNumbers::CleanMobileInto(strMobile, arrClean.data()));
    if (strLocal.startsWith(u'0'))
        strLocal = strLocal.sliced(1);
    if (!PhoneNumbers::IsLocalNumber(strLocal))
        RaiseContactError(QStringLiteral("User mobile was passed a non-local mobile"));
}

void QSContact::SetUserMobile(const QString &strMobile)
{
    CheckUserMobile(strMobile);
    m_strUserMobile = strMobile;
    NotifyChanged();
}

void QSContact::SetNameAndUserMobile(QStringView strName, QStringView strMobile)
{
    SetNameAndUserMobile(strName, strMobile, nullptr);
}

void QSContact::SetNameAndUserMobile(QStringView strName, QStringView strMobile, BookPool::TextBlocks *objText)
{
    CheckUserMobile(strMobile);
    // The name as SetName stores it; most names need no change at all.
    QString strStored;
    const bool blnAsGiven = strName.size() <= kNameMaxLength &&
                            std::none_of(strName.cbegin(), strName.cend(),
                                         [](QChar chrText) { return chrText == u'\r' || chrText == u'\n'; });
    if (!blnAsGiven) {
        strStored = NameText::Cut(NameText::OneLine(strName.toString()), kNameMaxLength);
        strName = strStored;
    }
    if (objText) {
        objText->Put(strName, strMobile, m_strName, m_strUserMobile);
        NotifyChanged();
        return;
    }
    // One block holds the name, a NUL, the number and a NUL; each string is
    // a counted view of its part, as Qt's own strings may be of theirs, so
    // copying or changing either works as for any string.
    const qsizetype lngName = strName.size();
    QString strBlock(lngName + 1 + strMobile.size(), Qt::Uninitialized);
    char16_t *pBlock = reinterpret_cast<char16_t *>(strBlock.data());
    std::copy(strName.utf16(), strName.utf16() + lngName, pBlock);
    pBlock[lngName] = u'\0';
    std::copy(strMobile.utf16(), strMobile.utf16() + strMobile.size(), pBlock + lngName + 1);
    QString::DataPointer objName = strBlock.data_ptr(); // a copy counts a reference
    objName.size = lngName;
    QString::DataPointer objMobile = strBlock.data_ptr();
    objMobile.ptr += lngName + 1;
    objMobile.size = strMobile.size();
    m_strName = QString(std::move(objName));
    m_strUserMobile = QString(std::move(objMobile));
    NotifyChanged();
}

void QSContact::SetMobile(const QString &strMobile)
{
    QString strClean = PhoneNumbers::CleanMobile(strMobile);
    if (strClean.startsWith(u'0')) {
        SetUserMobile(strMobile);
        return;
    }
    if (!PhoneNumbers::IsInternationalMobile(strClean))
        strClean.prepend(u'+');
    qint16 intCode = 0;
    QString strLocal;
    if (!PhoneNumbers::FindCountryCode(strClean, intCode, strLocal))
        RaiseContactError(QStringLiteral("Unrecognised country code in mobile"));
    m_intCountryCode = intCode;
    m_strUserMobile = strLocal;
    NotifyChanged();
}

QStringView QSContact::LocalMobileView(QString &strScratch) const
{
    // CleanMobile hands a clean number back without copying it.
    strScratch = PhoneNumbers::CleanMobile(m_strUserMobile);
    QStringView strLocal(strScratch);
    if (strLocal.startsWith(u'0'))
        strLocal = strLocal.sliced(1);
    return strLocal;
}

QString QSContact::LocalMobile() const
{
    return PhoneNumbers::StripLeadingZero(PhoneNumbers::CleanMobile(m_strUserMobile));
}

QString QSContact::InternationalMobile() const
{
    if (m_strUserMobile.isEmpty() || m_intCountryCode == 0)
        return QString();
    return PhoneNumbers::MakeInternationalMobile(m_intCountryCode, LocalMobile());
}

void QSContact::SetCountryCode(qint16 intCountryCode)
{
    if (!gCountries.CountryExists(intCountryCode))
        RaiseContactError(QStringLiteral("Invalid country ") + QString::number(intCountryCode));
    m_intCountryCode = intCountryCode;
    NotifyChanged();
}

void QSContact::SetName(const QString &strName)
{
    m_strName = NameText::Cut(NameText::OneLine(strName), kNameMaxLength);
    NotifyChanged();
}

bool QSContact::Match(const QString &strSearch, bool blnExact) const
{
    QStringView strText = TrimSpaces(strSearch);
    if (strText.isEmpty() || strText == u"0")
        return !blnExact;

    bool blnInternational = false;
    bool blnLocal = false;
    const char16_t chrFirst = strText.front().unicode();
    if (chrFirst == u'+') {
        blnInternational = true;
    } else if (chrFirst == u'0') {
        strText = strText.sliced(1);
        blnLocal = true;
    } else if (chrFirst >= u'1' && chrFirst <= u'9') {
        blnInternational = true;
        blnLocal = true;
    }

    if (blnInternational || blnLocal) {
        QString strScratch;
        const QStringView strLocal = LocalMobileView(strScratch);
        if (blnInternational &&
            InternationalMatches(m_intCountryCode, m_strUserMobile.isEmpty(), strLocal, strText, blnExact))
            return true;
        if (blnLocal) {
            if (blnExact ? strLocal == strText : strLocal.startsWith(strText, Qt::CaseInsensitive))
                return true;
        }
    }
    return NameMatches(m_strName, strText, blnExact);
}

void QSContact::NotifyChanged()
{
    for (QSGroup *objGroup : m_objGroupMembership) {
        if (objGroup->m_objBook) {
            objGroup->m_objBook->ContactChanged(*objGroup, *this);
            return;
        }
    }
}
