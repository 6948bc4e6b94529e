// SPDX-FileCopyrightText: 2026 The Quillsend developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "messaging/QSMessageRequest.h"
#include "messaging/QSResultsPresenter.h"

#include <QDialog>
#include <QPointer>
#include <QWindow>

class QLabel;
class QPushButton;
class QTreeWidget;

// Lists every message of a send that the gateway partly refused, as "Sent",
// "Not sent" or "Not confirmed" (no result came back), and saves the list as
// a CSV file. Installed at start-up as the program's presenter of send
// results (QSResultsPresenter::Install).
class SendResults final : public QDialog, public QSResultsPresenter
{
    Q_OBJECT

public:
    explicit SendResults(QWidget *objParent = nullptr);

    // Replaces the rows: one per request, in order.
    void Results(const QSMessageRequests &aMessages);
    // Writes the list as CSV, replacing the file; raises QSError on failure.
    void SaveResultsToFile(const QString &strFileName);

    // Fills the window and shows it modally; what the user chose to send
    // again once it has closed.
    QSRetryChoice ShowResults(const QSMessageRequests &aRequests) override;

    // The list as CSV text: the header line when headers show, then each row
    // in display order, every field quoted, columns by their position, CR LF
    // after every line.
    static QString WriteListViewCsv(const QTreeWidget *lvw);
    static QString CsvQuote(const QString &strText);

    // The list of a send's messages as this window shows it, for any window
    // that lists one send: its columns, its rows, and saving it.
    static QTreeWidget *MakeResultsList(QWidget *objParent, const QString &strName);
    static void FillResultsList(QTreeWidget *lvw, const QSMessageRequests &aMessages);
    // Sizes the status, name (to a bound) and number columns to their texts
    // when blnFit, leaving those the user sized; the number always shows whole.
    static void FitResultsColumns(QTreeWidget *lvw, bool blnFit);
    // The list width that shows all that at first.
    static int ResultsListWidth(const QTreeWidget *lvw);
    static void SaveListToFile(const QTreeWidget *lvw, const QString &strFileName);
    // Asks for a file name and saves the list; a failure is reported.
    static void SaveListAs(const QTreeWidget *lvw);

public slots:
    // Owned by the window in use, like the post window.
    int exec() override;
    void done(int lngResult) override;

protected:
    void showEvent(QShowEvent *objEvent) override;
    void resizeEvent(QResizeEvent *objEvent) override;

private:
    void SaveResults();
    static QString AskSaveResultsFileName();
    void SendAgainClicked();
    void LayoutControls();

    QLabel *m_Image1;
    QLabel *lblWhatHappened;
    QTreeWidget *lvwSendResults;
    QPushButton *cmdSave;
    QPushButton *cmdSendAgain;
    QPushButton *cmdClose;
    QSMessageRequests m_aRequests;
    // Chosen in the window, handed back once it has closed: the send again
    // starts after this send has returned, and may show this window anew.
    QSRetryChoice m_objAgain;
    bool m_blnLayoutLoaded = false;
    QPointer<QWindow> m_objLastFocus; // the window in use, for the owner
};
