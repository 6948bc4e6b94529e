// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSHttpPoster.h"

#include "messaging/QSQuietHttpPoster.h"

#include "core/QSInstalled.h"

namespace {

// Defined before the holder, so within this file it is constructed first and destroyed last, and
// the holder's fallback address outlives the holder.
QSQuietHttpPoster g_objQuietPoster;
QSInstalled<QSHttpPoster> g_objPoster(&g_objQuietPoster);

} // namespace

QSHttpPoster *QSHttpPoster::Install(QSHttpPoster *objPoster)
{
    return g_objPoster.Install(objPoster);
}

QSHttpPoster &QSHttpPoster::Current()
{
    return *g_objPoster.Current();
}
