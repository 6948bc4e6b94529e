// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSPhoneBook.h"

#include <QString>

#include <exception>
#include <memory>
#include <thread>

// Opens a phone book file on a thread of its own, so that start-up builds its
// windows meanwhile. The phone book is made there and handed to the starting
// thread once read; until then it has no connections, so none of its signals
// crosses threads.
//
// Until Take returns, the starting thread must neither make nor end contacts
// or groups (their identities live in one table without a lock) nor change
// the country list the lines are read against.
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

    explicit QSBackgroundBookOpen(const QString &strFileName);
    // Waits for the thread if Take was not called.
    ~QSBackgroundBookOpen();
    QSBackgroundBookOpen(const QSBackgroundBookOpen &) = delete;
    QSBackgroundBookOpen &operator=(const QSBackgroundBookOpen &) = delete;

    // Waits for the reading to end; once only.
    Result Take();

private:
    void Read(const QString &strFileName, QThread *thrOwner);

    Result m_objResult;
    std::thread m_thrReader;
};
