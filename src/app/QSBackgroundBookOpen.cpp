// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/QSBackgroundBookOpen.h"

#include "core/Encodings.h"
#include "numbers/PhoneNumbers.h"

#include <QFile>
#include <QVarLengthArray>

#include <array>
#include <new>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace {

// Enough for the first few hundred lines of any phone book; a file that
// shows no contact in them is left to the whole read to judge.
constexpr qint64 kSampleBytes = qint64{64} * 1024;

QSBackgroundBookOpen::OpenFunction &OpenForTesting()
{
    static QSBackgroundBookOpen::OpenFunction fnOpen;
    return fnOpen;
}

// Whether the phone book's reader makes a contact of the line, or keeps it
// for its country code: three or four fields, a country code that reads as a
// number and a number a contact takes. Its checks, no more.
bool LineGivesContact(QByteArrayView bytLine)
{
    std::array<Encodings::CsvField, 4> arrFields;
    const qsizetype lngFields = Encodings::SplitCsvFields(bytLine, arrFields.data(), 4);
    if (lngFields != 3 && lngFields != 4)
        return false;
    const Encodings::LineEncoding enmEncoding = Encodings::LineEncodingOf(bytLine);
    bool blnNumber = false;
    Encodings::CsvFieldText(bytLine, arrFields[1], enmEncoding).toShort(&blnNumber);
    if (!blnNumber)
        return false;
    const QString strMobile = Encodings::CsvFieldText(bytLine, arrFields[2], enmEncoding);
    QVarLengthArray<char16_t, 64> arrClean(strMobile.size());
    QStringView strLocal(arrClean.data(), PhoneNumbers::CleanMobileInto(strMobile, arrClean.data()));
    if (strLocal.startsWith(u'0'))
        strLocal = strLocal.sliced(1);
    return PhoneNumbers::IsLocalNumber(strLocal);
}

} // namespace

QSBackgroundBookOpen::QSBackgroundBookOpen(const QString &strFileName, const std::function<bool()> &fnMayOpen)
{
    // Made here, so that no identity is handed out on the other thread while
    // this one makes its windows (a first contact may be made for the
    // message's count), and so that it belongs to this thread.
    m_objResult.objPhoneBook = std::make_unique<QSPhoneBook>();
    try {
        m_thrReader = std::thread([this, strFileName, fnMayOpen] {
            if (Ask(fnMayOpen))
                Read(strFileName);
        });
    } catch (const std::system_error &) {
        // No thread to be had: the reading is done here, as it would be
        // without one, once the country list is there.
        if (Ask(fnMayOpen))
            m_strReadHere = strFileName;
    }
}

QSBackgroundBookOpen::~QSBackgroundBookOpen()
{
    m_strReadHere.clear();
    AllowReading();
    GoOn();
    if (m_thrReader.joinable())
        m_thrReader.join();
}

bool QSBackgroundBookOpen::WaitUntilSure()
{
    AllowReading();
    std::unique_lock objLock(m_mtxState);
    m_cndState.wait(objLock, [this] { return m_blnSure || m_blnEnded; });
    m_blnGoOn = true;
    m_cndState.notify_all();
    return m_blnEnded;
}

bool QSBackgroundBookOpen::MayOpen()
{
    std::unique_lock objLock(m_mtxState);
    m_cndState.wait(objLock, [this] { return m_blnAsked; });
    return m_blnMayOpen;
}

void QSBackgroundBookOpen::AllowReading()
{
    {
        const std::lock_guard objLock(m_mtxState);
        m_blnMayRead = true;
    }
    m_cndState.notify_all();
    if (!m_strReadHere.isEmpty()) {
        GoOn();
        Read(std::exchange(m_strReadHere, QString()));
    }
}

void QSBackgroundBookOpen::GoOn()
{
    {
        const std::lock_guard objLock(m_mtxState);
        m_blnGoOn = true;
    }
    m_cndState.notify_all();
}

QSBackgroundBookOpen::Result QSBackgroundBookOpen::Take()
{
    AllowReading();
    GoOn();
    if (m_thrReader.joinable())
        m_thrReader.join();
    // Ended here, where it was made.
    if (!m_blnMayOpen)
        m_objResult.objPhoneBook.reset();
    return std::move(m_objResult);
}

void QSBackgroundBookOpen::SetOpenForTesting(OpenFunction fnOpen)
{
    OpenForTesting() = std::move(fnOpen);
}

bool QSBackgroundBookOpen::FileStartsAsPhoneBook(const QString &strFileName)
{
    try {
        // What the reader refuses before its first line: anything but an
        // ordinary file, a file it may not open, one too large.
        struct stat objStat
        {
        };
        if (::stat(QFile::encodeName(strFileName).constData(), &objStat) != 0 || !S_ISREG(objStat.st_mode))
            return false;
        QFile objFile(strFileName);
        if (!objFile.open(QIODevice::ReadOnly) || objFile.size() > QSPhoneBook::kMaxFileBytes)
            return false;
        const QByteArray bytSample = objFile.read(kSampleBytes);
        if (objFile.error() != QFileDevice::NoError)
            return false;
        // The lines as the reader ends them: at every CR, and at an LF
        // outside quotes. A line with an LF inside quotes is read another
        // way, and one not ended within the sample may go on: neither counts.
        const char *pText = bytSample.constData();
        const qsizetype lngLength = bytSample.size();
        qsizetype lngStart = bytSample.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        bool blnQuoted = false;
        bool blnBreakInQuotes = false;
        for (qsizetype i = lngStart; i < lngLength; ++i) {
            const char chr = pText[i];
            if (chr == '"') {
                blnQuoted = !blnQuoted;
            } else if (chr == '\n' && blnQuoted) {
                blnBreakInQuotes = true;
            } else if (chr == '\r' || chr == '\n') {
                if (!blnBreakInQuotes && LineGivesContact(QByteArrayView(pText + lngStart, i - lngStart)))
                    return true;
                if (chr == '\r' && i + 1 < lngLength && pText[i + 1] == '\n')
                    ++i;
                lngStart = i + 1;
                blnQuoted = false;
                blnBreakInQuotes = false;
            }
        }
    } catch (const std::bad_alloc &) {
        // Not sure, then: the read itself tells.
    }
    return false;
}

void QSBackgroundBookOpen::Tell(bool blnEnded)
{
    {
        const std::lock_guard objLock(m_mtxState);
        (blnEnded ? m_blnEnded : m_blnSure) = true;
    }
    m_cndState.notify_all();
}

bool QSBackgroundBookOpen::Ask(const std::function<bool()> &fnMayOpen)
{
    const bool blnMayOpen = !fnMayOpen || fnMayOpen();
    {
        const std::lock_guard objLock(m_mtxState);
        m_blnAsked = true;
        m_blnMayOpen = blnMayOpen;
        m_blnEnded = !blnMayOpen;
    }
    m_cndState.notify_all();
    return blnMayOpen;
}

void QSBackgroundBookOpen::Read(const QString &strFileName)
{
    const OpenFunction fnOpen = OpenForTesting();
    QMetaObject::Connection objAnnounced;
    try {
        // An open announces the change of all the contents once it holds the
        // file's lock, before it reads the first line: the moment the lock
        // can no longer fail it, and the file can be looked at. A sure open
        // then waits for WaitUntilSure, any other for AllowReading.
        objAnnounced = QObject::connect(
            m_objResult.objPhoneBook.get(), &QSPhoneBook::aboutToBeReset,
            [this, strFileName, blnLooked = false]() mutable {
                if (std::exchange(blnLooked, true))
                    return;
                const bool blnSure = FileStartsAsPhoneBook(strFileName);
                if (blnSure)
                    Tell(false);
                std::unique_lock objLock(m_mtxState);
                m_cndState.wait(objLock, [this, blnSure] { return m_blnMayRead && (!blnSure || m_blnGoOn); });
            });
        if (fnOpen)
            fnOpen(*m_objResult.objPhoneBook, strFileName);
        else
            m_objResult.objPhoneBook->OpenPhoneBook(strFileName);
    } catch (...) {
        m_objResult.objError = std::current_exception();
    }
    // The book goes to its window with no connection.
    QObject::disconnect(objAnnounced);
    Tell(true);
}
