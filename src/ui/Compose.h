#pragma once

#include <QMainWindow>

// The main window. Closing it ends the program.
class Compose : public QMainWindow
{
    Q_OBJECT

public:
    explicit Compose(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *objEvent) override;
};
