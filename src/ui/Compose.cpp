#include "ui/Compose.h"

#include "core/Toolkit.h"
#include "ui/PhoneBook.h"

#include <QCloseEvent>

Compose::Compose(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Compose"));
    setWindowTitle(Toolkit::AppTitle());
    resize(480, 360);
}

void Compose::closeEvent(QCloseEvent *objEvent)
{
    // The program ends with this window, so the phone book window goes with
    // it (its closing saves the phone book and its layout).
    PhoneBook::Instance().close();
    QMainWindow::closeEvent(objEvent);
}
