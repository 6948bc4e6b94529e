// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSHttpPoster.h"
#include "messaging/QSResultsPresenter.h"
#include "messaging/QSSendHistory.h"
#include "ui/CGIPost.h"
#include "ui/SendResults.h"

#include <QByteArray>

// The HTTP post and send results windows a send goes through, installed for
// one test and put back after it. The proxy variables are set aside meanwhile,
// so that requests go straight to the local test gateway.
class SendingWindows
{
public:
    explicit SendingWindows(int lngTimeoutMs) : m_bytProxy(qgetenv("http_proxy"))
    {
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        m_frmPost.SetTimeoutMs(lngTimeoutMs);
        m_objPreviousPoster = QSHttpPoster::Install(&m_frmPost);
        m_objPreviousPresenter = QSResultsPresenter::Install(&m_frmResults);
    }

    ~SendingWindows()
    {
        // The test's sends are in its history (and their notices shown) before its folders go.
        QSSendHistory::Flush();
        QSHttpPoster::Install(m_objPreviousPoster);
        QSResultsPresenter::Install(m_objPreviousPresenter);
        if (!m_bytProxy.isNull())
            qputenv("http_proxy", m_bytProxy);
    }

    SendingWindows(const SendingWindows &) = delete;
    SendingWindows &operator=(const SendingWindows &) = delete;

    CGIPost &Post() { return m_frmPost; }

private:
    QByteArray m_bytProxy;
    CGIPost m_frmPost;
    SendResults m_frmResults;
    QSHttpPoster *m_objPreviousPoster = nullptr;
    QSResultsPresenter *m_objPreviousPresenter = nullptr;
};
