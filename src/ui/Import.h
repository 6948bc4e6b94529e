// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// The modal dialog that picks a contact file and reads its whole text for the
// phone book window's import command. The object lives for the program run;
// each showing loads it anew (position, and the file last chosen, from the
// settings) and each close unloads it (both written back), so the file is
// offered again next time even after Cancel.
//
// Use: exec(), then read ContactData() only when Canceled() is false.
class Import : public QDialog
{
    Q_OBJECT

public:
    explicit Import(QWidget *objParent = nullptr);
    ~Import() override;

    bool Canceled() const { return m_blnCanceled; }
    // Full path of the chosen file; empty until one is known.
    const QString &FileName() const { return m_strFileName; }
    // The text read by the last successful OK; it survives the unload.
    const QString &ContactData() const { return m_strContactData; }

public slots:
    void accept() override;
    void reject() override;
    void done(int lngResult) override;

protected:
    void showEvent(QShowEvent *objEvent) override;

private:
    void FormLoad();
    void FormUnload();
    void UpdateFileDisplay();
    void BrowseClicked();
    bool LoadImportFile();
    void HelpLinkClicked();

    bool m_blnCanceled = true;
    bool m_blnLoaded = false;
    QString m_strFileName;
    QString m_strContactData;

    QLineEdit *txtFileTitle = nullptr;
    QPushButton *cmdOK = nullptr;
};
