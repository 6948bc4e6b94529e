// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace VersionHistory {

// Clears the settings that versions up to 1.2 left behind and records the
// running version. Runs once at start-up; never reports anything.
void UpdateVersionHistory();

} // namespace VersionHistory
