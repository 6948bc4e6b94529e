// Times the phone book window with a large phone book, under the offscreen
// platform: opening it, each keystroke in the search box, choosing a group,
// and deleting 1,000 selected contacts. Run by hand; it prints its figures.

#include "core/Toolkit.h"
#include "numbers/QSCountryList.h"
#include "ui/PhoneBook.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kContacts = 100000;
constexpr int kDeleted = 1000;

double Ms(const QElapsedTimer &objTimer)
{
    return double(objTimer.nsecsElapsed()) / 1e6;
}

void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void Fill(QSPhoneBook &objBook)
{
    static const char *const arrFirst[] = {
        "James", "Mary",    "John",    "Patricia", "Robert", "Jennifer", "Michael", "Linda", "William", "Elizabeth",
        "David", "Barbara", "Richard", "Susan",    "Joseph", "Jessica",  "Thomas",  "Sarah", "Charles", "Karen"};
    static const char *const arrLast[] = {
        "Smith",     "Johnson", "Williams", "Brown",  "Jones",    "Garcia", "Miller", "Davis", "Rodriguez", "Martinez",
        "Hernandez", "Lopez",   "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor", "Moore", "Jackson",   "Martin"};
    QSGroup &objWork = *objBook.Groups().CreateGroup(QStringLiteral("Work"));
    QSGroup &objFriends = *objBook.Groups().CreateGroup(QStringLiteral("Friends"));
    QSGroup &objFamily = *objBook.Groups().CreateGroup(QStringLiteral("Family"));
    quint32 lngSeed = 12345;
    for (int i = 0; i < kContacts; ++i) {
        lngSeed = lngSeed * 1103515245u + 12345u;
        const QSContactPtr objContact = QSContact::Create();
        objContact->SetName(
            QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(arrFirst[(lngSeed >> 8) % 20]), QLatin1String(arrLast[(lngSeed >> 16) % 20]))
                .arg(i));
        if (i % 10 == 0) {
            objContact->SetCountryCode(33);
            objContact->SetUserMobile(QStringLiteral("06%1").arg(lngSeed % 100000000u, 8, 10, QLatin1Char('0')));
        } else {
            objContact->SetUserMobile(QStringLiteral("07%1").arg(lngSeed % 1000000000u, 9, 10, QLatin1Char('0')));
        }
        objBook.AllContacts().Add(*objContact);
        if (i % 2 == 0)
            objWork.Add(*objContact);
        if (i % 10 == 3)
            objFriends.Add(*objContact);
        if (i % 500 == 7)
            objFamily.Add(*objContact);
    }
}

void ClickGroup(QListView *lvwGroups, const QString &strName)
{
    const QAbstractItemModel *objModel = lvwGroups->model();
    for (int intRow = 0; intRow < objModel->rowCount(); ++intRow) {
        if (objModel->index(intRow, 0).data().toString() != strName)
            continue;
        const QRect objRect = lvwGroups->visualRect(objModel->index(intRow, 0));
        QTest::mouseClick(lvwGroups->viewport(), Qt::LeftButton, {}, objRect.center());
        return;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir objHome;
    for (const char *strVar : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(strVar, objHome.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", objHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(Toolkit::AppTitle());

    gCountries.Add(QStringLiteral("United Kingdom"), 44, true);
    gCountries.Add(QStringLiteral("France"), 33, false);

    PhoneBook &frmPhoneBook = PhoneBook::Instance();
    frmPhoneBook.LoadData();
    QElapsedTimer objTimer;
    objTimer.start();
    Fill(frmPhoneBook.ReadOnlyPhoneBook());
    frmPhoneBook.Autosave();
    std::printf("phone book of %d contacts made and saved in %.0f ms\n", kContacts, Ms(objTimer));

    objTimer.restart();
    frmPhoneBook.show();
    Settle();
    const double dblOpen = Ms(objTimer);
    auto *lvwContacts = frmPhoneBook.findChild<QTreeView *>(QStringLiteral("lvwContacts"));
    auto *lvwGroups = frmPhoneBook.findChild<QListView *>(QStringLiteral("lvwGroups"));
    auto *txtFind = frmPhoneBook.findChild<QLineEdit *>(QStringLiteral("txtFind"));
    std::printf("open the window: %.1f ms (goal < 300), %d rows\n", dblOpen, lvwContacts->model()->rowCount());

    // What the model's own match costs, for comparison with the keystrokes.
    for (const char *strSearch : {"m", "mary", "07", "0712"}) {
        objTimer.restart();
        int intFound = 0;
        for (const QSContactPtr &objContact : frmPhoneBook.ReadOnlyPhoneBook().AllContacts())
            intFound += objContact->Match(QLatin1String(strSearch), false) ? 1 : 0;
        std::printf("  Match(\"%s\") over every contact alone: %.1f ms, %d found\n", strSearch, Ms(objTimer), intFound);
    }
    {
        const QSignalBlocker objBlock(txtFind);
        txtFind->setText(QStringLiteral("m"));
    }
    objTimer.restart();
    frmPhoneBook.RefreshContactList();
    std::printf("  RefreshContactList(\"m\") alone: %.1f ms\n", Ms(objTimer));
    objTimer.restart();
    Settle();
    std::printf("  and the repaint after it: %.1f ms\n", Ms(objTimer));
    {
        const QSignalBlocker objBlock(txtFind);
        txtFind->clear();
    }
    frmPhoneBook.RefreshContactList();
    Settle();

    txtFind->setFocus();
    double dblWorstKey = 0;
    const auto fnKey = [&](Qt::Key enmKey, char chrKey, const char *strWhat) {
        objTimer.restart();
        if (chrKey)
            QTest::keyClick(txtFind, chrKey);
        else
            QTest::keyClick(txtFind, enmKey);
        Settle();
        const double dblMs = Ms(objTimer);
        dblWorstKey = std::max(dblWorstKey, dblMs);
        std::printf("  key %-10s -> \"%s\": %6.1f ms, %6d rows\n", strWhat, qPrintable(txtFind->text()), dblMs,
                    lvwContacts->model()->rowCount());
    };
    std::printf("search box keystrokes (goal < 30 ms each):\n");
    for (const char chrKey : QByteArray("mary smi"))
        fnKey(Qt::Key_unknown, chrKey, QByteArray(1, chrKey).constData());
    for (int i = 0; i < 8; ++i)
        fnKey(Qt::Key_Backspace, 0, "Backspace");
    for (const char chrKey : QByteArray("07123"))
        fnKey(Qt::Key_unknown, chrKey, QByteArray(1, chrKey).constData());
    for (int i = 0; i < 5; ++i)
        fnKey(Qt::Key_Backspace, 0, "Backspace");
    std::printf("  worst keystroke: %.1f ms\n", dblWorstKey);

    std::printf("choosing a group (goal < 30 ms):\n");
    double dblWorstGroup = 0;
    for (const char *strGroup : {"Work", "Friends", "Family", "Everyone", "Work", "Everyone"}) {
        objTimer.restart();
        ClickGroup(lvwGroups, QLatin1String(strGroup));
        Settle();
        const double dblMs = Ms(objTimer);
        dblWorstGroup = std::max(dblWorstGroup, dblMs);
        std::printf("  %-8s: %6.1f ms, %6d rows\n", strGroup, dblMs, lvwContacts->model()->rowCount());
    }
    std::printf("  worst group: %.1f ms\n", dblWorstGroup);

    // 1,000 rows spread over the list, selected as the user would with Ctrl.
    QItemSelection objSelection;
    const QAbstractItemModel *objModel = lvwContacts->model();
    for (int i = 0; i < kDeleted; ++i) {
        const int intRow = i * (objModel->rowCount() / kDeleted);
        objSelection.select(objModel->index(intRow, 0), objModel->index(intRow, objModel->columnCount() - 1));
    }
    lvwContacts->selectionModel()->select(objSelection, QItemSelectionModel::ClearAndSelect);
    Settle();
    objTimer.restart();
    {
        const Toolkit::BusyPointer objBusy;
        const std::vector<QSContactPtr> colSelected = frmPhoneBook.SelectedContacts();
        for (const QSContactPtr &objContact : colSelected)
            objContact->Destroy();
        const double dblDestroyed = Ms(objTimer);
        frmPhoneBook.RemoveDeletedContactItems(static_cast<qint32>(colSelected.size()));
        std::printf("delete %zu selected contacts: destroyed in %.1f ms, ", colSelected.size(), dblDestroyed);
    }
    Settle();
    std::printf("total with the list and the save %.1f ms (goal < 200), %d rows left\n", Ms(objTimer),
                lvwContacts->model()->rowCount());

    objTimer.restart();
    frmPhoneBook.Autosave();
    std::printf("  (one save of the phone book alone: %.1f ms)\n", Ms(objTimer));

    frmPhoneBook.close();
    PhoneBook::DestroyInstance();
    return 0;
}
