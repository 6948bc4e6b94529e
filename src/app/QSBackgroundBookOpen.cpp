// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/QSBackgroundBookOpen.h"

#include <QThread>

#include <system_error>

QSBackgroundBookOpen::QSBackgroundBookOpen(const QString &strFileName)
{
    QThread *thrOwner = QThread::currentThread();
    try {
        m_thrReader = std::thread([this, strFileName, thrOwner] { Read(strFileName, thrOwner); });
    } catch (const std::system_error &) {
        // No thread to be had: the reading is done here, as it would be without one.
        Read(strFileName, thrOwner);
    }
}

QSBackgroundBookOpen::~QSBackgroundBookOpen()
{
    if (m_thrReader.joinable())
        m_thrReader.join();
}

QSBackgroundBookOpen::Result QSBackgroundBookOpen::Take()
{
    if (m_thrReader.joinable())
        m_thrReader.join();
    return std::move(m_objResult);
}

void QSBackgroundBookOpen::Read(const QString &strFileName, QThread *thrOwner)
{
    try {
        m_objResult.objPhoneBook = std::make_unique<QSPhoneBook>();
        m_objResult.objPhoneBook->OpenPhoneBook(strFileName);
    } catch (...) {
        m_objResult.objError = std::current_exception();
    }
    // Only the thread an object lives in may give it away.
    if (m_objResult.objPhoneBook)
        m_objResult.objPhoneBook->moveToThread(thrOwner);
}
