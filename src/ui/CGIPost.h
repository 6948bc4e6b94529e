// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSHttpPost.h"
#include "messaging/QSHttpPoster.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

// The small modal window that performs one HTTP POST and shows its progress.
// It starts the transfer once it is shown and closes itself 100 ms after the
// exchange has ended; the caller reads the outcome afterwards. Installed as
// the program's poster at start-up (QSHttpPoster::Install).
class CGIPost final : public QDialog, public QSHttpPoster
{
    Q_OBJECT

public:
    explicit CGIPost(QWidget *objParent = nullptr);

    bool Completed() const { return m_objPost.Completed(); }
    bool Succeeded() const { return m_objPost.Succeeded(); }
    bool Canceled() const { return m_objPost.Canceled(); }
    bool Failed() const { return m_objPost.Failed(); }
    QString Response() const { return m_objPost.Response(); }
    QString WhyFailed() const { return m_objPost.WhyFailed(); }

    void SetWindowTitle(const QString &strWindowTitle);
    void SetDescription(const QString &strDescription);
    // Raises QSError 5 "Orvanto.CGIPost" for an invalid URL.
    void SetURL(const QString &strURL) { m_objPost.SetURL(strURL); }
    void SetParameters(const QString &strParameters) { m_objPost.SetParameters(strParameters); }
    // The longest silence of one exchange (20 s unless a test shortens it), and
    // the body's pace its overall limit allows (see QSHttpClient).
    void SetTimeoutMs(int lngTimeoutMs) { m_objPost.SetTimeoutMs(lngTimeoutMs); }
    void SetBytesPerSecond(qint64 lngBytesPerSecond) { m_objPost.SetBytesPerSecond(lngBytesPerSecond); }
    void SetMaxResponseBytes(qint64 lngMax) { m_objPost.SetMaxResponseBytes(lngMax); }

    // Resets, sets up and shows the window modally.
    QSHttpPostResult Post(const QString &strURL, const QString &strParameters, const QString &strWindowTitle,
                          const QString &strDescription) override;
    // The same with the body's bytes as the send built them: a large send's
    // megabytes are not turned into text and back.
    QSHttpPostResult PostBody(const QString &strURL, const QByteArray &bytBody, const QString &strWindowTitle,
                              const QString &strDescription) override;

    // Loading: flags false, texts empty.
    void Load();
    int exec() override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *objEvent) override;
    void closeEvent(QCloseEvent *objEvent) override;

private:
    void StartRequest();
    void CancelRequest();
    void StartUnloadTimer();
    void SetStatus(const QString &strStatus);

    QSHttpPost m_objPost;
    QTimer tmrUnload;
    QLabel *lblDescription;
    QLabel *lblStatus;
    QLabel *imgLetter;
    QPushButton *cmdCancel;
    bool m_blnStarted = false;
};
