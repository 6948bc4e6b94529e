// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// Where a read of a phone book file cuts it into pieces that are read apart,
// each with a fresh line state, and joined in file order. A cut is only ever
// made right after a CR LF: the reader ends a line at every CR, quoted or
// not, so the byte after a CR LF always starts a line.
namespace ReadCuts {

// The reader picks its own cuts (nullopt), reads every file whole (an empty
// list), or cuts at exactly these file offsets (rising; any that is not
// right after a CR LF is passed over). For tests that check a read in
// pieces gives what a whole read gives.
void SetForTesting(std::optional<std::vector<qint64>> colCuts);
const std::optional<std::vector<qint64>> &ForTesting();

} // namespace ReadCuts
