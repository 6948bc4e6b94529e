// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The gateway's encodings: the form field is percent-encoded, the request
// document's texts XML-escaped. Percent-encoding writes the Windows-1252
// byte of each character, and a numeric character reference for one that
// has none; its output is ASCII, so the byte forms are the wire's own bytes.
namespace GatewayEncodings {

QString UrlEncode(const QString &strText);
QByteArray UrlEncodeBytes(QStringView strText);
void AppendUrlEncoded(QByteArray &bytOut, QStringView strText);
QString XmlEscape(const QString &strText);
void AppendXmlEscaped(QString &strOut, QStringView strText);
// UrlEncode(XmlEscape(strText)) in one pass: a document's texts straight
// into the form body.
void AppendUrlEncodedXmlEscaped(QByteArray &bytOut, QStringView strText);

} // namespace GatewayEncodings
