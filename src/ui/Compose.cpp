#include "ui/Compose.h"

#include "core/Toolkit.h"

Compose::Compose(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Compose"));
    setWindowTitle(Toolkit::AppTitle());
    resize(480, 360);
}
