// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "phonebook/QSContactRecord.h"
#include "phonebook/QSImportReport.h"

#include <QStringView>

#include <optional>
#include <vector>

// Comma- or tab-separated files whose first line names the columns, as the
// contacts exports of Google and Outlook and most spreadsheets write them:
// read by column rather than by the look of each field. Fields follow the
// usual CSV quoting (doubled quotes, line breaks inside quotes).
//
// Its reader is not Encodings::SplitCsvLine, on purpose: the phone book
// file's rules take a line as one record, split at commas only and drop text
// after a closing quote, where these files break lines inside quotes,
// separate by commas or by tabs, and keep text after a closing quote as part of
// the field, as the spreadsheets that write them read it.
namespace HeaderImport {

// The contacts of strText when its first line is a header naming a name
// column and a phone column, else nullopt. Rows without a mobile number are
// added to objReport.colSkipped; rows with nothing in them are left out.
std::optional<std::vector<QSContactRecord>> Read(QStringView strText, QSImportReport &objReport);

} // namespace HeaderImport
