// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"
#include "messaging/QSRetryChoice.h"

// How model code shows the results of a send with failures. The UI installs
// the send results window at start-up; without one nothing is shown.
class QSResultsPresenter
{
public:
    virtual ~QSResultsPresenter() = default;

    // Shows the requests modally and returns once the user has closed them,
    // with what the user chose there to send again. The caller sends that:
    // a presenter never starts a send.
    virtual QSRetryChoice ShowResults(const QSMessageRequests &aRequests) = 0;

    // Installs a presenter (not owned) and returns the one it replaces.
    static QSResultsPresenter *Install(QSResultsPresenter *objPresenter);
    static QSResultsPresenter *Current();
};
