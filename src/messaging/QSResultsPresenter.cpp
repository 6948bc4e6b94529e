// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "messaging/QSResultsPresenter.h"

#include "core/QSInstalled.h"

namespace {

// Built without a fallback, unlike the poster's holder, so callers of Current must be ready for
// nullptr until a presenter is installed.
QSInstalled<QSResultsPresenter> g_objPresenter;

} // namespace

QSResultsPresenter *QSResultsPresenter::Install(QSResultsPresenter *objPresenter)
{
    return g_objPresenter.Install(objPresenter);
}

QSResultsPresenter *QSResultsPresenter::Current()
{
    return g_objPresenter.Current();
}
