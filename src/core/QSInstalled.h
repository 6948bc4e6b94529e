// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <utility>

// The implementation of an interface that the application installed at
// start-up (a window, a widget backend), or the fallback while none is. Model
// code asks Current() and never learns which window answers.
template <typename Interface> class QSInstalled
{
public:
    explicit QSInstalled(Interface *objFallback = nullptr) : m_objFallback(objFallback) {}
    QSInstalled(const QSInstalled &) = delete;
    QSInstalled &operator=(const QSInstalled &) = delete;

    // Installs objInstalled (not owned) and returns the one it replaces;
    // nullptr goes back to the fallback.
    Interface *Install(Interface *objInstalled) { return std::exchange(m_objInstalled, objInstalled); }
    Interface *Current() const { return m_objInstalled ? m_objInstalled : m_objFallback; }

private:
    Interface *m_objInstalled = nullptr;
    Interface *m_objFallback;
};
