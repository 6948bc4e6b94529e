// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

// The modal About box: version line, copyright notice, and links to the
// product's web site and to the maker's mail address. Stores nothing.
class About : public QDialog
{
    Q_OBJECT

public:
    explicit About(QWidget *objParent = nullptr);

    // The application title, " Version ", major.minor.revision, one space and
    // the version comments: "Quillsend Version 2.3.138 " in this version.
    static QString VersionLine();
};
