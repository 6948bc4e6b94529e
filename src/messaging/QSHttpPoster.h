// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSHttpPostResult.h"

#include <QByteArray>
#include <QString>

// How model code performs one HTTP POST without knowing about windows. The
// UI installs the HTTP post window at start-up; until then, and in the
// model's own tests, a window-less poster does the same work.
class QSHttpPoster
{
public:
    virtual ~QSHttpPoster() = default;

    // Posts strParameters to strURL and returns once the exchange has ended.
    // An invalid URL raises QSError.
    virtual QSHttpPostResult Post(const QString &strURL, const QString &strParameters, const QString &strWindowTitle,
                                  const QString &strDescription) = 0;
    // The same with the body as the bytes that go on the wire, as the send
    // builds it; a poster that takes only text gets it as text (the body of
    // a form is ASCII). A large send's body runs to megabytes: a poster that
    // can should take it as it is.
    virtual QSHttpPostResult PostBody(const QString &strURL, const QByteArray &bytBody, const QString &strWindowTitle,
                                      const QString &strDescription)
    {
        return Post(strURL, QString::fromLatin1(bytBody), strWindowTitle, strDescription);
    }

    // Installs a poster (not owned) and returns the one it replaces; nullptr
    // goes back to the window-less poster.
    static QSHttpPoster *Install(QSHttpPoster *objPoster);
    static QSHttpPoster &Current();
};
