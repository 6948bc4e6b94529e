#pragma once

#include <QIcon>
#include <QString>

// The small images of the phone book window by their names: "contact",
// "group", "phonebook" and "spreadsheet". The desktop's icon theme gives them
// where it has them; the widget style's own images stand in otherwise.
namespace Icons {

QIcon Named(const QString &strName);

} // namespace Icons
