// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Opens the phone book window on the user's own phone book, as the program
// would, and closes it after the given number of seconds (0: when the user
// closes it). For looking at the window and taking screenshots of it.

#include "core/Toolkit.h"
#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"
#include "ui/WidgetToolkit.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Toolkit::AppTitle());
    WidgetToolkit objToolkit;
    Toolkit::SetBackend(&objToolkit);

    gCountries.LoadCountries();
    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    frmPhoneBook.LoadData();
    frmPhoneBook.show();
    const int lngSeconds = argc > 1 ? std::atoi(argv[1]) : 0;
    if (lngSeconds > 0)
        QTimer::singleShot(lngSeconds * 1000, &frmPhoneBook, &QWidget::close);
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    const int lngResult = QApplication::exec();
    PhoneBook::DestroyInstance();
    Toolkit::SetBackend(nullptr);
    return lngResult;
}
