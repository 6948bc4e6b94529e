// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSDavRequest.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace QSDavRequest {
// Turns an asynchronous network request into a blocking call that returns a single answer. The
// request is sent, then a local event loop runs until the reply finishes or one of the timers, the
// size cap or the cancel flag stops it. The callbacks share the local flags and bytData by
// reference, and after the loop those flags decide whether an error text or the status, body and
// ETag are returned.
QSDavAnswer Run(const QByteArray &bytMethod, const QUrl &objUrl, const Headers &lstHeaders, const QByteArray &bytBody,
                const Limits &objLimits, QNetworkAccessManager *pobjManager)
{
    QSDavAnswer objAnswer;
    std::unique_ptr<QNetworkAccessManager> objOwn;
    if (!pobjManager) {
        objOwn = std::make_unique<QNetworkAccessManager>();
        objOwn->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        pobjManager = objOwn.get();
    }
    QNetworkAccessManager &objManager = *pobjManager;
    QNetworkRequest objRequest(objUrl);
    objRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    objRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    objRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &objHeader : lstHeaders)
        objRequest.setRawHeader(objHeader.first, objHeader.second);
    // A PUT with an empty body still states its length, as 0; other methods without a body send no
    // such header.
    if (!bytBody.isEmpty() || bytMethod == "PUT")
        objRequest.setHeader(QNetworkRequest::ContentLengthHeader, bytBody.size());

    QBuffer objBody;
    objBody.setData(bytBody);
    objBody.open(QIODevice::ReadOnly);
    QNetworkReply *objReply = objManager.sendCustomRequest(objRequest, bytMethod, &objBody);
    // The network thread reads ahead without limit otherwise.
    objReply->setReadBufferSize(objLimits.lngMaxAnswerBytes + 1);

    QEventLoop objLoop;
    QTimer tmrSilence;
    QTimer tmrDeadline;
    tmrSilence.setSingleShot(true);
    tmrDeadline.setSingleShot(true);
    QByteArray bytData;
    bool blnTooLarge = false;
    bool blnTimedOut = false;
    bool blnCancelled = false;
    // Signals are cut before abort(), because abort() itself emits finished and would run the
    // handlers again from inside this call.
    auto fnStop = [&]() {
        objReply->disconnect();
        objReply->abort();
        objLoop.quit();
    };
    QObject::connect(&tmrSilence, &QTimer::timeout, &objLoop, [&]() {
        blnTimedOut = true;
        fnStop();
    });
    QObject::connect(&tmrDeadline, &QTimer::timeout, &objLoop, [&]() {
        blnTimedOut = true;
        fnStop();
    });
    // Upload progress counts as a sign of life, so a long upload is ended only by the overall
    // deadline or by a real pause.
    QObject::connect(objReply, &QNetworkReply::uploadProgress, &objLoop,
                     [&](qint64, qint64) { tmrSilence.start(objLimits.lngTimeoutMs); });
    QObject::connect(objReply, &QNetworkReply::readyRead, &objLoop, [&]() {
        tmrSilence.start(objLimits.lngTimeoutMs);
        // Reads at most one byte past the cap, which is enough to prove the answer too large: with
        // a cap of 100 and 90 bytes held, up to 11 are read, and 101 trips the check.
        bytData += objReply->read(objLimits.lngMaxAnswerBytes + 1 - bytData.size());
        if (bytData.size() > objLimits.lngMaxAnswerBytes) {
            blnTooLarge = true;
            fnStop();
        }
    });
    QObject::connect(objReply, &QNetworkReply::finished, &objLoop, [&]() { objLoop.quit(); });
    QTimer tmrCancel;
    if (objLimits.pblnCancel) {
        QObject::connect(&tmrCancel, &QTimer::timeout, &objLoop, [&]() {
            if (objLimits.pblnCancel->load()) {
                blnCancelled = true;
                fnStop();
            }
        });
        // An atomic flag sends no signal, so it is polled from this thread's loop every 50 ms.
        tmrCancel.start(50);
    }
    tmrSilence.start(objLimits.lngTimeoutMs);
    tmrDeadline.start(int(qMin<qint64>(objLimits.lngMaxExchangeMs, INT_MAX)));
    // A flag that is already set skips the wait altogether.
    if (!objLimits.pblnCancel || !objLimits.pblnCancel->load())
        objLoop.exec(QEventLoop::ExcludeUserInputEvents);
    else
        blnCancelled = true;

    if (blnCancelled) {
        objReply->disconnect();
        objReply->abort();
        objAnswer.strError = QStringLiteral("The sync was stopped.");
    } else if (blnTooLarge) {
        objAnswer.strError =
            QStringLiteral("The server's answer is larger than %1 bytes.").arg(objLimits.lngMaxAnswerBytes);
    } else if (blnTimedOut) {
        objAnswer.strError = QStringLiteral("The server did not answer in time.");
    } else {
        // Takes what is still buffered when the reply finishes, under the same cap.
        bytData += objReply->read(objLimits.lngMaxAnswerBytes + 1 - bytData.size());
        const QVariant varStatus = objReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (bytData.size() > objLimits.lngMaxAnswerBytes) {
            objAnswer.strError =
                QStringLiteral("The server's answer is larger than %1 bytes.").arg(objLimits.lngMaxAnswerBytes);
        } else if (!varStatus.isValid()) {
            // Without a status no HTTP answer came, so lngStatus stays 0 and the network layer's
            // own text is the reason.
            objAnswer.strError = objReply->errorString();
        } else {
            objAnswer.lngStatus = varStatus.toInt();
            objAnswer.bytBody = bytData;
            objAnswer.bytETag = objReply->rawHeader(QByteArrayLiteral("ETag"));
            // Any status outside 200 to 299, an unfollowed redirect included, gets an error text
            // but keeps its status, body and ETag.
            if (!objAnswer.Succeeded())
                objAnswer.strError =
                    QStringLiteral("The server answered %1 %2.")
                        .arg(objAnswer.lngStatus)
                        .arg(objReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        }
    }
    objReply->disconnect();
    // Deleted here while objBody, which it may still refer to, and the manager both exist.
    delete objReply;
    return objAnswer;
}
} // namespace QSDavRequest
