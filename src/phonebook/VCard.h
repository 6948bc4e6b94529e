// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSContactRecord.h"
#include "phonebook/QSImportReport.h"

#include <QByteArray>
#include <QStringView>

#include <vector>

class QSPhoneBook;

// vCard files (.vcf) as phones and address books export them: versions 2.1,
// 3.0 and 4.0, with folded lines, 2.1's quoted-printable values and charsets,
// and escaped commas and semicolons. Only the name, the telephone numbers and
// the categories are read.
namespace VCard {

// The bytes of a vCard file with every UTF-8 character that a fold splits
// (some writers fold after a count of bytes) made whole again before the
// fold, so each line decodes as it was meant; the lines stay where they are.
// Bytes that are no vCard come back as they are.
QByteArray MendSplitCharacters(QByteArray bytFile);
// Whether strText begins (after blank lines) with a vCard.
bool IsVCard(QStringView strText);
// One record per vCard entry that has a number; entries without one are
// added to objReport.colSkipped. The name is FN, else N; the mobile the first
// TEL of type CELL, else the first TEL that is a number; CATEGORIES the groups.
std::vector<QSContactRecord> Read(QStringView strText, QSImportReport &objReport);
// Every contact of the phone book as a vCard 3.0 entry, in UTF-8 with CR LF
// line ends: FN, N, its international number as TEL;TYPE=CELL and its
// groups as CATEGORIES.
QByteArray Write(const QSPhoneBook &objPhoneBook);

// Appends one content line and its CR LF, folded: more than 75 bytes continue
// on lines that start with a space, never inside a UTF-8 sequence.
void AppendFolded(QByteArray &bytOut, const QByteArray &bytLine);

} // namespace VCard
