// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSPhoneBook.h"

#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Opens a phone book file on a thread of its own, so that start-up builds and
// shows its windows meanwhile. The phone book is made on the starting thread,
// opened on the other and handed back once read, with no connection, so that
// none of its signals crosses threads.
//
// From AllowReading (or WaitUntilSure) until Take returns, the starting thread
// must neither make nor end contacts or groups (their identities live in one
// table without a lock) nor change the country list the lines are read
// against; before it, the open makes none: it takes the file's lock, looks at
// the file and waits.
class QSBackgroundBookOpen
{
public:
    // What the open left: the phone book in whatever state it is, and what
    // the open raised, if anything.
    struct Result
    {
        std::unique_ptr<QSPhoneBook> objPhoneBook;
        std::exception_ptr objError;
    };
    // How a phone book is opened; the book's own OpenPhoneBook unless a test
    // puts another in its place.
    using OpenFunction = std::function<void(QSPhoneBook &objBook, const QString &strFileName)>;

    // fnMayOpen, when given, runs first on the thread, and the file is opened
    // only when it returns true (it must not throw). The open takes the
    // file's lock and looks at the file, then waits for AllowReading before
    // it reads the lines against the country list.
    explicit QSBackgroundBookOpen(const QString &strFileName, const std::function<bool()> &fnMayOpen = {});
    // Waits for the thread if Take was not called.
    ~QSBackgroundBookOpen();
    QSBackgroundBookOpen(const QSBackgroundBookOpen &) = delete;
    QSBackgroundBookOpen &operator=(const QSBackgroundBookOpen &) = delete;

    // Allows the reading, and waits until the open has ended (true), or has gone far enough that
    // nothing but a failing disk or a lack of memory can still make it fail
    // (false): the file's lock is taken, the file is an ordinary one the
    // reader may open, of an allowed size, and one of its first lines reads
    // as a contact, so it cannot turn out not to be a phone book. Such an
    // open waits there until this is called, so that the starting thread
    // has the processor and the memory to itself meanwhile.
    bool WaitUntilSure();
    // Waits for fnMayOpen's answer.
    bool MayOpen();
    // The country list is loaded: the lines may be read.
    void AllowReading();
    // Waits for the reading to end; once only.
    Result Take();

    // Whether a line among the first bytes of the file reads as a contact
    // (or as a line kept for its unknown country code) by the phone book
    // file's rules, and the file is one the reader opens: false whenever
    // that is not certain.
    static bool FileStartsAsPhoneBook(const QString &strFileName);

    // For tests: opens every later book with fnOpen (an empty one restores
    // the book's own).
    static void SetOpenForTesting(OpenFunction fnOpen);

private:
    bool Ask(const std::function<bool()> &fnMayOpen);
    void Read(const QString &strFileName);
    void Tell(bool blnEnded);
    void GoOn();

    Result m_objResult;
    std::mutex m_mtxState;
    std::condition_variable m_cndState;
    bool m_blnSure = false;
    bool m_blnEnded = false;
    bool m_blnGoOn = false;
    bool m_blnMayRead = false;
    bool m_blnAsked = false;
    bool m_blnMayOpen = false;
    // Where no thread was had: the file read by AllowReading.
    QString m_strReadHere;
    std::thread m_thrReader;
};
