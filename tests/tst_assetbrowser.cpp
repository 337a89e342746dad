// The asset browser: browsing a unit's drives and folders, the filter, choosing files,
// installing them and following their ingest; and importing from a unit view.
#include "assetbrowser.h"
#include "common.h"
#include "hostilenames.h"
#include "streamcapture.h"
#include "viewfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTextStream>
#include <QTreeWidget>
#include <QtTest>

#include <cstdint>
#include <iostream>

using namespace ViewFixture;

// IngestProgress keeps whole asset lists in its data columns, and QTest can store only types known
// to Qt's meta-type system.
Q_DECLARE_METATYPE(std::vector<Vorlan::Asset>)

namespace
{

// C holds the asset folder (with one asset, clip.mov, and a folder below it);
// E is an external drive with media, among them a second clip.mov.
VorlanSim::UnitConfig BrowserUnit()
{
    // The order of the drives matters: C is first and so current at the start, one key press down
    // reaches E, and other code takes E as Drives[1].
    VorlanSim::UnitConfig Unit = MakeUnit();
    VorlanSim::DriveConfig C;
    C.Mountpoint = "C";
    // The last value marks a folder. Folders that hold files need no entry of their own: the tests
    // find Media and Stills on E, which appear only in file paths. Deep is empty and has to be
    // given as a folder.
    C.Entries = {{"\\Assets\\Shows\\show1.mov", 500, false},
                 {"\\Assets\\Shows\\Deep", 0, true},
                 {"\\Assets\\notes.txt", 10, false}};
    VorlanSim::DriveConfig E;
    E.Mountpoint = "E";
    E.IsExternal = true;
    E.Entries = {{"\\Media\\a.mov", 1000, false},
                 {"\\Media\\b.mov", 3000, false},
                 {"\\Media\\clip.mov", 700, false},
                 {"\\Media\\Stills\\logo.png", 20, false},
                 {"\\top.mov", 5, false}};
    Unit.Drives = {C, E};
    Vorlan::Asset Clip;
    Clip.FullPath = "C:\\Assets\\clip.mov";
    Clip.TotalSize = Clip.CurrentSize = 2000;
    Clip.Status = Vorlan::VORLAN_ASSETSTATE_READY;
    Clip.Checksum = "c11p";
    // clip.mov is given as an asset and not as an entry of drive C, yet the tests expect it in the
    // listing of \Assets.
    Unit.Assets = {Clip};
    return Unit;
}

// BrowserUnit with a folder E:\Long of Count files, clip0000.mov and on.
VorlanSim::UnitConfig LongFolderUnit(int Count)
{
    VorlanSim::UnitConfig Unit = BrowserUnit();
    // Four digits with leading zeros keep the order by name equal to the order by number, so row
    // 150 of the folder is clip0150.mov. LongEntry() has to build the same names.
    for (int I = 0; I < Count; ++I)
        Unit.Drives[1].Entries.push_back({QString("\\Long\\clip%1.mov").arg(I, 4, 10, QChar('0')).toStdString(), 10, false});
    return Unit;
}

QString LongEntry(int I)
{
    return QString("clip%1.mov").arg(I, 4, 10, QChar('0'));
}

// Total and Copied are the two numbers the progress is worked out from. Copied may exceed Total,
// which one row of IngestProgress_data uses to get above 100 percent.
Vorlan::Asset Ingesting(const std::string& Path, int64_t Total, int64_t Copied,
                        Vorlan::AssetState Status = Vorlan::VORLAN_ASSETSTATE_INGESTING)
{
    Vorlan::Asset A;
    A.FullPath = Path;
    A.TotalSize = Total;
    A.CurrentSize = Copied;
    A.Status = Status;
    return A;
}

// The filter hides rows and leaves them in the list, so by default the result holds filtered
// entries too. With OnlyShown it is what the operator can see.
QStringList Texts(const QListWidget* List, bool OnlyShown = false)
{
    QStringList Out;
    for (int Row = 0; Row < List->count(); ++Row)
        if (!OnlyShown || !List->item(Row)->isHidden())
            Out << List->item(Row)->text();
    return Out;
}

QStringList SelectedTexts(const QListWidget* List)
{
    // Walking the rows gives the texts in row order, which selectedItems() does not promise, so
    // callers can compare with a fixed list.
    QStringList Out;
    for (int Row = 0; Row < List->count(); ++Row)
        if (List->item(Row)->isSelected())
            Out << List->item(Row)->text();
    return Out;
}

// The full paths of the unit's assets, in its order.
QStringList AssetPathsOnUnit()
{
    // Asks the simulator directly, so the result tells what was really installed, whatever the
    // browser shows.
    QStringList Paths;
    for (const Vorlan::Asset& A : VorlanSim::Assets(UnitIP))
        Paths << QString::fromStdString(A.FullPath);
    return Paths;
}

QStringList DriveTexts(const QComboBox* Box)
{
    QStringList Out;
    for (int I = 0; I < Box->count(); ++I)
        Out << Box->itemText(I);
    return Out;
}

// The browser window on show; a view's preset builder has a hidden one of its own.
AssetBrowser* BrowserWindow()
{
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* Browser = qobject_cast<AssetBrowser*>(W); Browser && Browser->isVisible())
            return Browser;
    return nullptr;
}

// The program's own style sheet, as the program loads it.
void UseDarkStyle()
{
    QFile Sheet(QStringLiteral(":qdarkstyle/style.qss"));
    QVERIFY(Sheet.open(QFile::ReadOnly | QFile::Text));
    QTextStream Stream(&Sheet);
    // The sheet applies to the whole application and would change the measurements of later tests,
    // so cleanup() takes it off again.
    qApp->setStyleSheet(Stream.readAll());
}

// The text field of a combo box, where it shows its current text.
QRect TextField(const QComboBox* Box)
{
    // The option is filled by hand because QComboBox::initStyleOption is protected. The style then
    // works out the edit field alone, without the room that the frame and the arrow take from the
    // box.
    QStyleOptionComboBox Option;
    Option.initFrom(Box);
    Option.editable = Box->isEditable();
    Option.frame = Box->hasFrame();
    Option.currentText = Box->currentText();
    Option.subControls = QStyle::SC_All;
    return Box->style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, Box);
}

// How a refresh is kept from reading the folder.
enum class Refusal
{
    UnknownFolder,
    FolderReadFails,
    DriveReadFails,
    NoSession
};

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace that holds the enum.
Q_DECLARE_METATYPE(Refusal)

class TestAssetBrowser : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void FirstListing_data();
    void FirstListing();
    void DriveChoice();
    void Up_data();
    void Up();
    void TypedFolderListedAtRefresh();
    void RefusedReadKeepsList_data();
    void RefusedReadKeepsList();
    void FailedDriveReadKeepsDrive_data();
    void FailedDriveReadKeepsDrive();
    void DriveBoxShowsMountpoints_data();
    void DriveBoxShowsMountpoints();
    void StateSurvivesRefresh();
    void UnchangedRefreshLeavesList();
    void UnchangedRefreshKeepsOpenDriveList();
    void ChangedListingReselectsInOneStep();
    void HostileNames_data();
    void HostileNames();
    void FilterLinesOnChangeOnly();
    void Select_data();
    void Select();
    void DoubleClickOnFileChoosesSelection();
    void ReturnAndEscape_data();
    void ReturnAndEscape();

    void ImportInstallsSelectedFiles();
    void IngestProgress_data();
    void IngestProgress();

    void ImportFromView();
    void IngestCutShortByReboot();

private:
    // Connects before it builds the browser, which gets nothing but the GUID and the flag and is
    // expected to have its first listing once constructed. The window stays hidden until Show().
    // Returns false, with a warning, when the unit gives no session.
    bool Open(bool Internal, const VorlanSim::UnitConfig& Config = BrowserUnit())
    {
        VorlanSim::UseManualClock(true);
        VorlanSim::SetLAN({Config});
        Registry = std::make_unique<SessionManager>();
        if (!Registry->CreateSessionByIP(Config.IP))
        {
            qWarning("cannot connect to the simulated unit");
            return false;
        }
        Owned = std::make_unique<AssetBrowser>(Config.GUID, Internal);
        Browser = Owned.get();
        return true;
    }
    void Show()
    {
        Browser->show();
        Browser->activateWindow();
        // Waits for the window to be active and not just exposed, since
        // QApplication::focusWidget(), which ReturnAndEscape uses, gives a widget only in an
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(Browser));
    }
    // What the 2,000 ms timer does.
    void FireRefresh()
    {
        // QTimer's timeout is a private signal that other code cannot emit, so it is invoked by
        // name. The direct connection runs it before the call returns, and callers can compare at
        // once. The check for an active timer also makes each caller prove that refreshing goes
        // on.
        auto* Timer = Browser->findChild<QTimer*>("RefreshTimer");
        QVERIFY(Timer && Timer->isActive());
        QVERIFY(QMetaObject::invokeMethod(Timer, "timeout", Qt::DirectConnection));
    }
    QListWidgetItem* Entry(const QString& Text) const
    {
        const QList<QListWidgetItem*> Found = Browser->AssetBrowserList->findItems(Text, Qt::MatchExactly);
        // Null for no match and also for several, so a test cannot click one of two entries with
        // the same text by chance.
        return Found.size() == 1 ? Found[0] : nullptr;
    }
    void Click(const QString& Text, Qt::KeyboardModifiers Modifiers = {}, bool Double = false)
    {
        QListWidget* List = Browser->AssetBrowserList;
        QListWidgetItem* Item = Entry(Text);
        QVERIFY2(Item, qPrintable(Text));
        // Uses the place where the entry is drawn now and does not scroll, so an entry outside the
        // viewport must be scrolled into view first, as UnchangedRefreshLeavesList does.
        const QPoint At = List->visualItemRect(Item).center();
        // A double click is a click followed by the double-click event, as the platform sends it.
        QTest::mouseClick(List->viewport(), Qt::LeftButton, Modifiers, At);
        if (Double)
            QTest::mouseDClick(List->viewport(), Qt::LeftButton, Modifiers, At);
    }
    // A view's browser, shown, in E:\Media.
    bool OpenInMedia()
    {
        if (!Open(false))
            return false;
        Show();
        // A failed check in Show() or GoToMedia() returns from that helper only.
        // currentTestFailed() carries the failure on to the QVERIFY around this call.
        if (!QTest::currentTestFailed())
            GoToMedia();
        return !QTest::currentTestFailed();
    }
    // A view's browser, shown, in E:\Long of LongFolderUnit(Count).
    bool OpenInLong(int Count)
    {
        if (!Open(false, LongFolderUnit(Count)))
            return false;
        Show();
        QTest::keyClick(Browser->DriveChoice, Qt::Key_Down);
        Click("Long", {}, true);
        // The count proves that the folder was entered: the root of E would show just Long, Media
        // and top.mov.
        return !QTest::currentTestFailed() && Browser->AssetBrowserList->count() == Count;
    }
    // The operator picks drive E in the drive box and enters its folder Media.
    void GoToMedia()
    {
        // One step down leads from C to E, so the browser must still stand on its first drive. It
        // works on Browser, which a view test has to set before it calls this.
        QTest::keyClick(Browser->DriveChoice, Qt::Key_Down);
        QCOMPARE(Browser->DriveChoice->currentText(), QString("E"));
        Click("Media", {}, true);
        QCOMPARE(Browser->PathChoice->text(), QString("\\Media"));
    }

    // Declared before Owned, so that the browser is destroyed ahead of the registry, in the same
    // order as in cleanup().
    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<AssetBrowser> Owned;
    AssetBrowser* Browser = nullptr; // Owned, or the one of the view under test
    // The two tests that import from a view use this in place of Registry and Owned.
    Rig Unit;
};

// QTest calls this after each test function and after each of its data rows, also when a check
// failed, so a test may return early without tidying up. The browser goes before the registry that
// holds its session.
void TestAssetBrowser::cleanup()
{
    qApp->setStyleSheet(QString());
    Browser = nullptr;
    Owned.reset();
    Registry.reset();
    Unit.Close();
}

void TestAssetBrowser::FirstListing_data()
{
    QTest::addColumn<bool>("Internal");
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QStringList>("Listed");

    // The internal browser starts in the asset folder, the one for a view at the root of the first
    // drive, where Assets is the only folder.
    QTest::newRow("internal: \\Assets") << true << "\\Assets" << QStringList{"Shows", "clip.mov", "notes.txt"};
    QTest::newRow("view's: the root") << false << "" << QStringList{"Assets"};
}

void TestAssetBrowser::FirstListing()
{
    QFETCH(bool, Internal);
    QFETCH(QString, Path);
    QFETCH(QStringList, Listed);
    QVERIFY(Open(Internal));

    QVERIFY(Browser->isWindow());
    // The browser has not been shown and no refresh was fired, so what follows checks the listing
    // made during construction.
    QVERIFY(!Browser->isVisible());
    QCOMPARE(Browser->windowTitle(), QString("Select Assets"));
    QVERIFY(Browser->IngestProgressBar->isHidden());
    QCOMPARE(DriveTexts(Browser->DriveChoice), QStringList({"C", "E"}));
    QCOMPARE(Browser->DriveChoice->currentText(), QString("C"));
    QCOMPARE(Browser->PathChoice->text(), Path);
    QCOMPARE(Texts(Browser->AssetBrowserList), Listed);
    for (int Row = 0; Row < Browser->AssetBrowserList->count(); ++Row)
    {
        const QListWidgetItem* Item = Browser->AssetBrowserList->item(Row);
        const bool Folder = Item->text() == "Shows" || Item->text() == "Assets";
        QCOMPARE(Item->type(), int(Folder ? BrowserItemType::FOLDER : BrowserItemType::ASSET));
        // Only folders carry an icon, so the icon must be null exactly when the entry is not a
        // folder.
        QCOMPARE(Item->icon().isNull(), !Folder);
    }
}

void TestAssetBrowser::DriveChoice()
{
    QVERIFY(Open(true));
    Show();

    // Choosing a drive starts at its root.
    QTest::keyClick(Browser->DriveChoice, Qt::Key_Down);
    QCOMPARE(Browser->DriveChoice->currentText(), QString("E"));
    // The browser stood in \Assets on C before, so the empty path shows that a new drive drops the
    // old folder.
    QCOMPARE(Browser->PathChoice->text(), QString());
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({"Media", "top.mov"}));

    // A double click on a folder enters it.
    Click("Media", {}, true);
    QCOMPARE(Browser->PathChoice->text(), QString("\\Media"));
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({"Stills", "a.mov", "b.mov", "clip.mov"}));

    // A refresh keeps the chosen drive though it is not the first.
    FireRefresh();
    QCOMPARE(Browser->DriveChoice->currentText(), QString("E"));

    // The drive goes away: the first one is current, the folder path stays, and as C has no
    // such folder the list stays too.
    VorlanSim::UnitConfig Config = BrowserUnit();
    // E is the last drive, so this removes it. Setting the LAN again changes the unit beneath the
    // session already open, and the next refresh meets the new drives.
    Config.Drives.pop_back();
    VorlanSim::SetLAN({Config});
    FireRefresh();
    QCOMPARE(DriveTexts(Browser->DriveChoice), QStringList({"C"}));
    QCOMPARE(Browser->DriveChoice->currentText(), QString("C"));
    QCOMPARE(Browser->PathChoice->text(), QString("\\Media"));
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({"Stills", "a.mov", "b.mov", "clip.mov"}));
}

void TestAssetBrowser::Up_data()
{
    QTest::addColumn<QString>("From");
    QTest::addColumn<QString>("To");
    QTest::addColumn<QStringList>("Listed");
    // The folder reads that the click alone may cause. The root has no parent, so there the button
    // must not ask the unit at all.
    QTest::addColumn<int>("Reads");

    QTest::newRow("\\Assets\\Shows") << "\\Assets\\Shows" << "\\Assets" << QStringList{"Shows", "clip.mov", "notes.txt"}
                                     << 1;
    QTest::newRow("\\Assets") << "\\Assets" << "" << QStringList{"Assets"} << 1;
    QTest::newRow("root") << "" << "" << QStringList{"Assets"} << 0;
}

void TestAssetBrowser::Up()
{
    QFETCH(QString, From);
    QFETCH(QString, To);
    QFETCH(QStringList, Listed);
    QFETCH(int, Reads);
    QVERIFY(Open(false));
    Browser->PathChoice->setText(From);
    // Setting the text lists nothing by itself, so the folder is read here. The counters are
    // cleared after that, and this read does not count towards Reads.
    Browser->UpdateAssetsList();
    VorlanSim::ResetCallCounts();

    QTest::mouseClick(Browser->PathUpButton, Qt::LeftButton);
    QCOMPARE(Browser->PathChoice->text(), To);
    QCOMPARE(Texts(Browser->AssetBrowserList), Listed);
    QCOMPARE(VorlanSim::CallCount(UnitIP, "GetDiskAssets"), Reads);
}

void TestAssetBrowser::TypedFolderListedAtRefresh()
{
    QVERIFY(Open(true));
    Show();
    Browser->PathChoice->clear();
    QTest::keyClicks(Browser->PathChoice, "\\Assets\\Shows");
    // Typing alone reads nothing; the next refresh lists the folder.
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({"Shows", "clip.mov", "notes.txt"}));
    // The refresh takes the folder from whatever the path box holds, so the typed path needs no
    // Return to count.
    FireRefresh();
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({"Deep", "show1.mov"}));
}

void TestAssetBrowser::RefusedReadKeepsList_data()
{
    QTest::addColumn<Refusal>("How");
    // Whether the refresh still gets a good folder read. If it does, the new file must show up; if
    // not, the old list must stay.
    QTest::addColumn<bool>("FolderRead");

    QTest::newRow("no such folder") << Refusal::UnknownFolder << false;
    QTest::newRow("folder read fails") << Refusal::FolderReadFails << false;
    // The drive box stays as it was, so the folder is read from the same drive.
    QTest::newRow("drive read fails") << Refusal::DriveReadFails << true;
    QTest::newRow("no session") << Refusal::NoSession << false;
}

// Breaks one read in the way the row names, adds a file to the folder on the unit and refreshes. A
// list that was wrongly read anew would show the added file, and one that was wrongly cleared
// would lose its rows or its selection.
void TestAssetBrowser::RefusedReadKeepsList()
{
    QFETCH(Refusal, How);
    QFETCH(bool, FolderRead);
    QVERIFY(Open(true));
    const QStringList Before = Texts(Browser->AssetBrowserList);
    QCOMPARE(Before, QStringList({"Shows", "clip.mov", "notes.txt"}));
    // Row 1 is clip.mov, between Shows and notes.txt. It has to stay selected whether the list is
    // kept or read anew.
    Browser->AssetBrowserList->item(1)->setSelected(true);

    switch (How)
    {
    case Refusal::UnknownFolder:
        Browser->PathChoice->setText("\\Nowhere");
        break;
    case Refusal::FolderReadFails:
        // One failure is enough, as a refresh reads the folder once; UnchangedRefreshLeavesList
        // checks that number.
        VorlanSim::FailNext(UnitIP, "GetDiskAssets", 1);
        break;
    case Refusal::DriveReadFails:
        VorlanSim::FailNext(UnitIP, "GetDisks", 1);
        break;
    case Refusal::NoSession:
        // Takes the session out of the registry while the browser that was made for it lives on.
        Registry->DeleteSessionByGUID(UnitGUID);
        break;
    }
    // Something new in the folder that a successful read would show.
    Vorlan::Asset Extra = Ingesting("C:\\Assets\\extra.mov", 100, 0);
    VorlanSim::PutAsset(UnitIP, Extra);
    FireRefresh();

    // A failed drive read leaves the drive box as it was, like every other refusal.
    QCOMPARE(DriveTexts(Browser->DriveChoice), QStringList({"C", "E"}));
    QCOMPARE(Browser->DriveChoice->currentText(), QString("C"));
    // After a good folder read extra.mov stands in its place by name, between clip.mov and
    // notes.txt, and not at the end.
    QCOMPARE(Texts(Browser->AssetBrowserList), FolderRead ? QStringList({"Shows", "clip.mov", "extra.mov", "notes.txt"}) : Before);
    QCOMPARE(SelectedTexts(Browser->AssetBrowserList), QStringList({"clip.mov"}));
}

void TestAssetBrowser::FailedDriveReadKeepsDrive_data()
{
    QTest::addColumn<bool>("OffLine");

    QTest::newRow("one refused drive read") << false;
    QTest::newRow("unit off line for two refreshes") << true;
}

void TestAssetBrowser::FailedDriveReadKeepsDrive()
{
    QFETCH(bool, OffLine);
    QVERIFY(OpenInMedia());
    Click("a.mov");
    const QStringList Listed = Texts(Browser->AssetBrowserList);

    if (OffLine)
    {
        VorlanSim::SetOnline(UnitIP, false);
        // Two refreshes in a row, so that the second one starts from what the first failed one
        // left behind.
        FireRefresh();
        FireRefresh();
        VorlanSim::SetOnline(UnitIP, true);
        // No view with a reconnect timer runs in this test, so the session is connected again by
        // hand before the next refresh.
        QCOMPARE(Registry->GetSessionByGUID(UnitGUID)->GetSession()->Reconnect(""), Vorlan::VORLAN_STATUS_OK);
    }
    else
    {
        VorlanSim::ResetCallCounts();
        VorlanSim::FailNext(UnitIP, "GetDisks", 1);
    }
    FireRefresh();
    // Proves that the refresh did ask for the drives and so met the failure set up above. Without
    // this the test would also pass if no drive was read.
    if (!OffLine)
        QCOMPARE(VorlanSim::CallCount(UnitIP, "GetDisks"), 1);

    // The folder shown stays on its drive, so the import asks for the file that is shown.
    QCOMPARE(DriveTexts(Browser->DriveChoice), QStringList({"C", "E"}));
    QCOMPARE(Browser->DriveChoice->currentText(), QString("E"));
    QCOMPARE(Browser->PathChoice->text(), QString("\\Media"));
    QCOMPARE(Texts(Browser->AssetBrowserList), Listed);
    QCOMPARE(SelectedTexts(Browser->AssetBrowserList), QStringList({"a.mov"}));
    QStringList Err;
    {
        // The lines must be taken inside the block, as the capture ends with it and gives
        // std::cerr back its own buffer.
        Capture E(std::cerr);
        Browser->PerformImport();
        Err = E.Lines();
    }
    QCOMPARE(Err, QStringList());
    const QStringList OnUnit = AssetPathsOnUnit();
    // a.mov can arrive only if the import asked for E:\Media\a.mov. Had the drive box fallen back
    // to C, the path would have been C:\Media\a.mov, which does not exist on the unit.
    QCOMPARE(OnUnit, QStringList({"C:\\Assets\\clip.mov", "C:\\Assets\\a.mov"}));
}

void TestAssetBrowser::DriveBoxShowsMountpoints_data()
{
    QTest::addColumn<QStringList>("Mountpoints");

    QTest::newRow("letters") << QStringList{"C", "E", "I"};
    // W and M are among the widest letters of a proportional font, so a box with just enough room
    // for a C would cut them off.
    QTest::newRow("wide letters") << QStringList{"W", "M"};
    QTest::newRow("names") << QStringList{"Media", "Scratch 2", "C"};
}

void TestAssetBrowser::DriveBoxShowsMountpoints()
{
    QFETCH(QStringList, Mountpoints);
    // Set before the browser is built, so that the box is laid out with the padding and borders of
    // the program's own style.
    UseDarkStyle();
    VorlanSim::UnitConfig Config = BrowserUnit();
    Config.Drives.clear();
    for (const QString& M : Mountpoints)
    {
        VorlanSim::DriveConfig D;
        D.Mountpoint = M.toStdString();
        D.Entries = {{"\\x.mov", 1, false}};
        Config.Drives.push_back(D);
    }
    QVERIFY(Open(false, Config));
    Show();
    QComboBox* Box = Browser->DriveChoice;
    QCOMPARE(DriveTexts(Box), Mountpoints);

    // Each drive in turn, as the operator steps through them, shows its whole mount point.
    for (int I = 0; I < Mountpoints.size(); ++I)
    {
        QCOMPARE(Box->currentText(), Mountpoints[I]);
        // Compared in pixels, since currentText() gives the whole text even when the box has room
        // for only a part of it.
        QVERIFY2(TextField(Box).width() >= Box->fontMetrics().horizontalAdvance(Mountpoints[I]),
                 qPrintable(QString("%1 in %2 px").arg(Mountpoints[I]).arg(TextField(Box).width())));
        QTest::keyClick(Box, Qt::Key_Down);
    }

    // The open list has room for every row's mount point.
    QTest::mouseClick(Box, Qt::LeftButton);
    QAbstractItemView* Popup = Box->view();
    QTRY_VERIFY(Popup->isVisible());
    for (int Row = 0; Row < Box->count(); ++Row)
    {
        const QModelIndex Index = Box->model()->index(Row, 0);
        // The size hint is the width a row asks for, and the viewport is what the frame and a
        // scroll bar leave for it.
        QVERIFY2(Popup->sizeHintForIndex(Index).width() <= Popup->viewport()->width(),
                 qPrintable(QString("%1: row needs %2 px, list has %3")
                                .arg(Mountpoints[Row])
                                .arg(Popup->sizeHintForIndex(Index).width())
                                .arg(Popup->viewport()->width())));
    }
    Box->hidePopup();
}

void TestAssetBrowser::StateSurvivesRefresh()
{
    QVERIFY(OpenInMedia());
    Click("a.mov");
    Click("b.mov", Qt::ControlModifier);
    // Typed in capitals against names in small letters, so the filter has to ignore case. Stills
    // does not match and is hidden.
    QTest::keyClicks(Browser->FilterBox, "MOV");
    QCOMPARE(Texts(Browser->AssetBrowserList, true), QStringList({"a.mov", "b.mov", "clip.mov"}));

    // The unit gains a file while the window is closed; the refresh goes on all the same.
    QTest::mouseClick(Browser->CloseButton, Qt::LeftButton);
    QVERIFY(!Browser->isVisible());
    VorlanSim::UnitConfig Config = BrowserUnit();
    Config.Drives[1].Entries.push_back({"\\Media\\cue.png", 40, false});
    VorlanSim::SetLAN({Config});
    // FireRefresh() also checks that the timer is active, which here proves that closing the
    // window did not stop it.
    FireRefresh();

    QCOMPARE(Browser->DriveChoice->currentText(), QString("E"));
    QCOMPARE(Browser->PathChoice->text(), QString("\\Media"));
    QCOMPARE(Browser->FilterBox->text(), QString("MOV"));
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({"Stills", "a.mov", "b.mov", "clip.mov", "cue.png"}));
    // cue.png came with the refresh and does not match MOV. It must be in the list but hidden, so
    // the filter has to be applied to new rows as well.
    QCOMPARE(Texts(Browser->AssetBrowserList, true), QStringList({"a.mov", "b.mov", "clip.mov"}));
    QCOMPARE(SelectedTexts(Browser->AssetBrowserList), QStringList({"a.mov", "b.mov"}));
}

void TestAssetBrowser::UnchangedRefreshLeavesList()
{
    QVERIFY(OpenInLong(300));
    QListWidget* List = Browser->AssetBrowserList;
    QCOMPARE(List->count(), 300);

    // The operator scrolls down the long folder and picks an entry there.
    List->scrollToItem(List->item(150), QAbstractItemView::PositionAtTop);
    const int Scrolled = List->verticalScrollBar()->value();
    // With the list at the top, a refresh that threw the position away would also leave 0, and the
    // later comparisons would prove nothing.
    QVERIFY(Scrolled > 0);
    Click(LongEntry(152));
    QCOMPARE(List->currentItem()->text(), LongEntry(152));

    // The spies start after the scrolling and the click, so they see only what the refresh does to
    // the rows. Clearing and filling the list with the same texts would show up here, though
    // Texts() could not tell.
    QSignalSpy Inserted(List->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy Removed(List->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy Reset(List->model(), &QAbstractItemModel::modelReset);
    VorlanSim::ResetCallCounts();
    FireRefresh();
    // The refresh reads drives and folder all the same.
    QCOMPARE(VorlanSim::CallCount(UnitIP, "GetDisks"), 1);
    QCOMPARE(VorlanSim::CallCount(UnitIP, "GetDiskAssets"), 1);
    QCOMPARE(Inserted.count() + Removed.count() + Reset.count(), 0);
    QCOMPARE(List->verticalScrollBar()->value(), Scrolled);
    QVERIFY(List->currentItem());
    QCOMPARE(List->currentItem()->text(), LongEntry(152));

    // The arrow keys go on from the current entry, and Shift+click selects from it.
    QTest::keyClick(List, Qt::Key_Down);
    QCOMPARE(List->currentItem()->text(), LongEntry(153));
    FireRefresh();
    Click(LongEntry(156), Qt::ShiftModifier);
    // The range starts at entry 153, where the arrow key left the current entry, and runs to 156,
    // four entries in all. A list rebuilt by the refresh in between would have lost that starting
    // point.
    QCOMPARE(SelectedTexts(List), QStringList({LongEntry(153), LongEntry(154), LongEntry(155), LongEntry(156)}));
    QCOMPARE(List->verticalScrollBar()->value(), Scrolled);
}

void TestAssetBrowser::UnchangedRefreshKeepsOpenDriveList()
{
    QVERIFY(Open(false));
    Show();
    QComboBox* Box = Browser->DriveChoice;
    QTest::mouseClick(Box, Qt::LeftButton);
    QAbstractItemView* Popup = Box->view();
    QTRY_VERIFY(Popup->isVisible());
    QTest::keyClick(Popup, Qt::Key_Down);
    QCOMPARE(Popup->currentIndex().row(), 1);

    FireRefresh();
    QVERIFY(Popup->isVisible());
    QCOMPARE(Popup->currentIndex().row(), 1);
    // The highlight in the open list stands on E, but nothing has been chosen yet, so the box
    // itself still shows C.
    QCOMPARE(Box->currentText(), QString("C"));
    Box->hidePopup();

    // A change of drives is shown at once.
    VorlanSim::UnitConfig Config = BrowserUnit();
    // The new drive is a copy of E under another name. It comes last, so C and E keep their places
    // and C stays current.
    Config.Drives.push_back(Config.Drives[1]);
    Config.Drives.back().Mountpoint = "F";
    VorlanSim::SetLAN({Config});
    FireRefresh();
    QCOMPARE(DriveTexts(Box), QStringList({"C", "E", "F"}));
    QCOMPARE(Box->currentText(), QString("C"));
}

void TestAssetBrowser::ChangedListingReselectsInOneStep()
{
    QVERIFY(OpenInLong(3000));
    QListWidget* List = Browser->AssetBrowserList;
    List->setFocus();
    QTest::keyClick(List, Qt::Key_A, Qt::ControlModifier);
    Click(LongEntry(10), Qt::ControlModifier);
    // Ctrl+A selects all 3000 entries and the Ctrl+click takes clip0010.mov out again. The gap
    // leaves two separate ranges, so a single range cannot bring the selection back.
    QCOMPARE(List->selectedItems().size(), 2999);

    // A new file in the folder: the list is read anew and the selection comes back at once.
    VorlanSim::UnitConfig Config = LongFolderUnit(3000);
    Config.Drives[1].Entries.push_back({"\\Long\\added.mov", 1, false});
    VorlanSim::SetLAN({Config});
    // The spy can record the signal's arguments only if their type is registered.
    qRegisterMetaType<QItemSelection>();
    QSignalSpy Changed(List->selectionModel(), &QItemSelectionModel::selectionChanged);
    FireRefresh();
    QCOMPARE(List->count(), 3001);
    int Selecting = 0;
    // The first argument holds the newly selected ranges. Signals that only deselect, as when the
    // old rows go, have it empty and are not counted. Reselecting entry by entry would give 2999
    // signals in place of one.
    for (const QList<QVariant>& Signal : Changed)
        Selecting += !Signal[0].value<QItemSelection>().isEmpty();
    QCOMPARE(Selecting, 1);
    QCOMPARE(List->selectedItems().size(), 2999);
    QStringList Unselected;
    for (int Row = 0; Row < List->count(); ++Row)
        if (!List->item(Row)->isSelected())
            Unselected << List->item(Row)->text();
    // added.mov sorts to the front and moves the old entries down by one row. Reselecting by row
    // number would pick the wrong entries; by name, just the new file and clip0010.mov stay
    // unselected.
    QCOMPARE(Unselected, QStringList({"added.mov", LongEntry(10)}));
}

void TestAssetBrowser::HostileNames_data()
{
    AddHostileNameRows();
}

void TestAssetBrowser::HostileNames()
{
    QFETCH(QString, Name);
    const std::string Raw = Name.toStdString();
    // A drive, a folder on it and a file in that folder, all named so.
    VorlanSim::UnitConfig Config = BrowserUnit();
    VorlanSim::DriveConfig D;
    D.Mountpoint = Raw;
    D.Entries = {{"\\" + Raw + "\\" + Raw + ".mov", 100, false}};
    // Drive C stays, because the unit's asset folder is on it and the import at the end installs
    // there.
    Config.Drives = {Config.Drives[0], D};
    UseDarkStyle();
    QVERIFY(Open(false, Config));
    Show();
    // A long name from the unit never widens the window beyond a desktop.
    QVERIFY2(Browser->minimumSizeHint().width() < 1500, qPrintable(QString::number(Browser->minimumSizeHint().width())));

    QTest::keyClick(Browser->DriveChoice, Qt::Key_Down);
    QCOMPARE(Browser->DriveChoice->currentText(), Name);
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({Name}));
    Click(Name, {}, true);
    QCOMPARE(Browser->PathChoice->text(), "\\" + Name);
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({Name + ".mov"}));
    // The refresh reads the folder from the text of the path box, so the name must come back from
    // there unchanged for the file to be found again.
    FireRefresh();
    QCOMPARE(Texts(Browser->AssetBrowserList), QStringList({Name + ".mov"}));

    Click(Name + ".mov");
    QSignalSpy Spy(Browser, &AssetBrowser::ItemsChosen);
    QTest::mouseClick(Browser->SelectButton, Qt::LeftButton);
    QCOMPARE(Spy.count(), 1);
    QCOMPARE(Spy[0][0].toStringList(), QStringList({Name + ":\\" + Name + "\\" + Name + ".mov"}));
    {
        Capture O(std::cout);
        Browser->PerformImport();
        // Compares the captured text as a whole and not by Lines(), which would split a name with
        // a line break in two. Both sides are std::string, so a NUL inside the name is compared
        // too.
        QCOMPARE(O.Text(), "Ingesting asset at \"" + Raw + ":\\" + Raw + "\\" + Raw + ".mov\".\n");
    }
    const QStringList OnUnit = AssetPathsOnUnit();
    // The unit names its asset by what follows the path's last separator.
    const QString Installed = QString::fromStdString(StripPathFromFilename(Raw + ".mov"));
    QCOMPARE(OnUnit, QStringList({"C:\\Assets\\clip.mov", "C:\\Assets\\" + Installed}));

    // The filter's console line carries the whole name.
    {
        Capture O(std::cout);
        QTest::keyClicks(Browser->FilterBox, "m");
        // The line joins the name and the result of the match with nothing in between, hence
        // .movtrue. One typed letter and one entry give exactly one line.
        QCOMPARE(O.Text(), "Item " + Raw + ".movtrue\n");
    }
}

void TestAssetBrowser::FilterLinesOnChangeOnly()
{
    QVERIFY(Open(true));
    Show();
    QStringList Lines;
    {
        Capture Out(std::cout);
        QTest::keyClicks(Browser->FilterBox, "MO");
        Lines = Out.Lines();
    }
    const QStringList Pass = {"Item Showsfalse", "Item clip.movtrue", "Item notes.txtfalse"};
    // Each typed letter makes one pass over the three entries. M and MO match clip.mov and neither
    // of the others, so both passes write the same lines.
    QCOMPARE(Lines, Pass + Pass);
    QCOMPARE(Texts(Browser->AssetBrowserList, true), QStringList({"clip.mov"}));

    {
        Capture Out(std::cout);
        FireRefresh();
        Lines = Out.Lines();
    }
    QCOMPARE(Lines, QStringList());
    QCOMPARE(Texts(Browser->AssetBrowserList, true), QStringList({"clip.mov"}));

    // An empty filter shows every entry.
    QTest::keyClick(Browser->FilterBox, Qt::Key_Backspace);
    QTest::keyClick(Browser->FilterBox, Qt::Key_Backspace);
    QCOMPARE(Texts(Browser->AssetBrowserList, true), Texts(Browser->AssetBrowserList));
}

void TestAssetBrowser::Select_data()
{
    QTest::addColumn<QStringList>("Picked");
    QTest::addColumn<QStringList>("Chosen");

    // The button emits its signal even when there is nothing to choose, and then hands over an
    // empty list. Folders in the selection are left out, so a folder alone gives the same result.
    QTest::newRow("nothing") << QStringList() << QStringList();
    QTest::newRow("a folder") << QStringList{"Stills"} << QStringList();
    QTest::newRow("files and a folder") << QStringList{"Stills", "a.mov", "b.mov"}
                                        << QStringList{"E:\\Media\\a.mov", "E:\\Media\\b.mov"};
}

void TestAssetBrowser::Select()
{
    QFETCH(QStringList, Picked);
    QFETCH(QStringList, Chosen);
    QVERIFY(OpenInMedia());
    Browser->AssetBrowserList->clearSelection();
    // Ctrl adds each entry to the selection, where a plain click would replace the one before.
    for (const QString& Text : Picked)
        Click(Text, Qt::ControlModifier);

    QSignalSpy Spy(Browser, &AssetBrowser::ItemsChosen);
    QTest::mouseClick(Browser->SelectButton, Qt::LeftButton);
    QCOMPARE(Spy.count(), 1);
    QCOMPARE(Spy[0][0].toStringList(), Chosen);
    QCOMPARE(Browser->GetSelectedPaths(), Chosen);
    QVERIFY(Browser->isVisible());
}

void TestAssetBrowser::DoubleClickOnFileChoosesSelection()
{
    QVERIFY(OpenInMedia());
    Click("Stills");
    QSignalSpy Spy(Browser, &AssetBrowser::ItemsChosen);
    // The press extends the selection from the folder; the double click chooses all its files.
    Click("b.mov", Qt::ShiftModifier, true);
    // Shift selects from row 0, Stills, to row 2, b.mov, so clip.mov in row 3 stays out.
    QCOMPARE(SelectedTexts(Browser->AssetBrowserList), QStringList({"Stills", "a.mov", "b.mov"}));
    // The double click arrives as a click and a double-click event, and the two together must
    // choose just once.
    QCOMPARE(Spy.count(), 1);
    QCOMPARE(Spy[0][0].toStringList(), QStringList({"E:\\Media\\a.mov", "E:\\Media\\b.mov"}));
    // Although the selection holds a folder, the double click was on a file, so no folder is
    // entered.
    QCOMPARE(Browser->PathChoice->text(), QString("\\Media"));
}

void TestAssetBrowser::ReturnAndEscape_data()
{
    QTest::addColumn<bool>("InPathBox");
    QTest::addColumn<int>("Choices");
    QTest::addColumn<QStringList>("Listed");

    // Return typed into the path box lists that folder and chooses nothing.
    QTest::newRow("path box") << true << 0 << QStringList{"Stills", "a.mov", "b.mov", "clip.mov"};
    QTest::newRow("file list") << false << 1 << QStringList{"Media", "top.mov"};
}

void TestAssetBrowser::ReturnAndEscape()
{
    QFETCH(bool, InPathBox);
    QFETCH(int, Choices);
    QFETCH(QStringList, Listed);
    QVERIFY(Open(false));
    Show();
    QTest::keyClick(Browser->DriveChoice, Qt::Key_Down);
    // Selects a file beforehand, so that a Return in the path box would have something to choose
    // if it were taken for the Select button.
    Click("top.mov");
    QSignalSpy Spy(Browser, &AssetBrowser::ItemsChosen);

    if (InPathBox)
    {
        Browser->PathChoice->setFocus();
        QTest::keyClicks(Browser->PathChoice, "\\Media");
        QTest::keyClick(Browser->PathChoice, Qt::Key_Return);
    }
    else
    {
        Browser->AssetBrowserList->setFocus();
        QTest::keyClick(Browser->AssetBrowserList, Qt::Key_Return);
    }
    QCOMPARE(Spy.count(), Choices);
    if (Choices)
        QCOMPARE(Spy[0][0].toStringList(), QStringList({"E:\\top.mov"}));
    QCOMPARE(Texts(Browser->AssetBrowserList), Listed);
    QVERIFY(Browser->isVisible());

    // Sent to the widget that has the focus, as a real key press would be: the path box in one
    // row, the file list in the other. Escape must close the window from both.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!Browser->isVisible());
}

void TestAssetBrowser::ImportInstallsSelectedFiles()
{
    QVERIFY(OpenInMedia());
    Click("Stills");
    // Rows 0 to 3 are now selected, the folder and all three files. Only the files may be
    // installed, so InstallAsset is expected three times.
    Click("clip.mov", Qt::ShiftModifier);

    QStringList Out, Err;
    {
        Capture O(std::cout);
        Capture E(std::cerr);
        Browser->PerformImport();
        Out = O.Lines();
        Err = E.Lines();
    }
    // clip.mov is already in the unit's asset folder, so the unit refuses it.
    QCOMPARE(Out, QStringList({"Ingesting asset at \"E:\\Media\\a.mov\".", "Ingesting asset at \"E:\\Media\\b.mov\".",
                               "Ingesting asset at \"E:\\Media\\clip.mov\"."}));
    QCOMPARE(Err, QStringList({"Error ingesting asset E:\\Media\\clip.mov"}));
    QCOMPARE(VorlanSim::CallCount(UnitIP, "InstallAsset"), 3);

    const QStringList OnUnit = AssetPathsOnUnit();
    // E:\Media\clip.mov would land on C:\Assets\clip.mov, which the unit already has. The refusal
    // of that file must not keep the other two from being installed.
    QCOMPARE(OnUnit, QStringList({"C:\\Assets\\clip.mov", "C:\\Assets\\a.mov", "C:\\Assets\\b.mov"}));
    QVERIFY(Browser->isVisible());
}

void TestAssetBrowser::IngestProgress_data()
{
    using Assets = std::vector<Vorlan::Asset>;
    QTest::addColumn<Assets>("First");
    QTest::addColumn<int>("Value1");
    QTest::addColumn<bool>("Shown1");
    QTest::addColumn<Assets>("Second");
    QTest::addColumn<int>("Value2");
    QTest::addColumn<bool>("Shown2");

    const std::string A = "C:\\Assets\\a.mov", B = "C:\\Assets\\b.mov";
    const Vorlan::Asset Other = Ingesting("C:\\Assets\\other.mov", 5000, 5000);
    // The import covers a.mov and b.mov, so 500 of 4000 are copied, 12.5 percent, shown as 12.
    // Other is not part of it; with its 5000 of 5000 the bar would stand at 61.
    const Assets Twelve = {Ingesting(A, 1000, 500), Ingesting(B, 3000, 0), Other};
    QTest::newRow("12%, then complete") << Twelve << 12 << true
                                        << Assets{Ingesting(A, 1000, 1000), Ingesting(B, 3000, 3000)} << 100 << false;
    // Once a list holds none of the imported files the batch is over, and the same files turning
    // up later must not bring the bar back.
    QTest::newRow("none listed ends the batch")
        << Assets{Other} << 0 << false << Twelve << 0 << false;
    // Files are matched by name without their folder: 1000 of a.mov and 1000 of b.mov make 2000 of
    // 4000, so 50. The empty list then ends the batch.
    QTest::newRow("same name elsewhere counts")
        << Assets{Ingesting("E:\\Elsewhere\\a.mov", 1000, 1000), Ingesting(B, 3000, 1000)} << 50 << true << Assets{}
        << 0 << false;
    // 5000 and 3000 copied of 4000 would be 200 percent. The bar keeps its 12 and stays visible.
    QTest::newRow("above 100 keeps the bar")
        << Twelve << 12 << true << Assets{Ingesting(A, 1000, 5000), Ingesting(B, 3000, 3000)} << 12 << true;
    // Copies cut short never complete: the batch ends once none of its files is still copying.
    const Vorlan::AssetState Error = Vorlan::VORLAN_ASSETSTATE_ERROR;
    QTest::newRow("copies in error end the batch")
        << Twelve << 12 << true << Assets{Ingesting(A, 1000, 500, Error), Ingesting(B, 3000, 0, Error)} << 12 << false;
    // 500 and 500 of 4000 make 25, and as b.mov is still copying the bar stays. In the second list
    // it goes down to 12, so the value follows each list and is not held at its highest.
    QTest::newRow("one copying keeps the batch")
        << Assets{Ingesting(A, 1000, 500, Error), Ingesting(B, 3000, 500)} << 25 << true << Twelve << 12 << true;
}

void TestAssetBrowser::IngestProgress()
{
    using Assets = std::vector<Vorlan::Asset>;
    QFETCH(Assets, First);
    QFETCH(int, Value1);
    QFETCH(bool, Shown1);
    QFETCH(Assets, Second);
    QFETCH(int, Value2);
    QFETCH(bool, Shown2);
    QVERIFY(OpenInMedia());
    Click("a.mov");
    Click("b.mov", Qt::ControlModifier);
    // The import sets the files whose progress is followed. The lists below are made by hand and
    // passed in directly, so the simulator's own copying has no part in the values.
    Browser->PerformImport();
    QProgressBar* Bar = Browser->IngestProgressBar;

    Browser->UpdateIngestProgress(First);
    QCOMPARE(Bar->value(), Value1);
    // isVisible() is true only if the window is visible as well, so the browser has to be on show
    // for this comparison to mean anything.
    QCOMPARE(Bar->isVisible(), Shown1);
    if (Shown1)
        QCOMPARE(Bar->text(), QString("Ingesting - %1% complete").arg(Value1));
    Browser->UpdateIngestProgress(Second);
    QCOMPARE(Bar->value(), Value2);
    QCOMPARE(Bar->isVisible(), Shown2);
}

void TestAssetBrowser::ImportFromView()
{
    VorlanSim::UnitConfig Config = BrowserUnit();
    QVERIFY(Unit.Open(Config));
    VorlanView& View = *Unit.View;
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    QTest::mouseClick(View.AssetImportButton, Qt::LeftButton);
    // The helpers GoToMedia() and Click() work on Browser, so it is set to the window the view has
    // opened.
    Browser = BrowserWindow();
    QVERIFY(Browser && Browser->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Browser));

    GoToMedia();
    Click("a.mov");
    Click("b.mov", Qt::ControlModifier);
    QTest::mouseClick(Browser->SelectButton, Qt::LeftButton);
    QCOMPARE(Unit.Calls("InstallAsset"), 2);

    // Follow the bar while the unit copies the two files.
    QProgressBar* Bar = Browser->IngestProgressBar;
    QList<int> Seen;
    // Goes on until the bar has been seen and is gone again. The test for an empty Seen keeps the
    // loop from ending before the bar first appears, and 40 steps bound it if it does not.
    for (int Step = 0; Step < 40 && (Seen.isEmpty() || Bar->isVisible()); ++Step)
    {
        // Refreshes before the clock moves, so the first value is read with nothing copied yet;
        // the check below expects it to be 0.
        Unit.Refresh();
        if (Bar->isVisible())
        {
            QCOMPARE(Bar->text(), QString("Ingesting - %1% complete").arg(Bar->value()));
            Seen << Bar->value();
        }
        VorlanSim::Advance(250);
    }
    QVERIFY(!Bar->isVisible());
    // At least three values, from 0 to something below 100. The bar is hidden as soon as the
    // copies are complete, so 100 must not be among them.
    QVERIFY2(Seen.size() >= 3 && Seen.first() == 0 && Seen.last() > 0 && Seen.last() < 100,
             qPrintable(QString::number(Seen.size())));
    QVERIFY(std::is_sorted(Seen.begin(), Seen.end()));

    // The new assets reach the panel once processed.
    QStringList Ready;
    // A copied asset is not Ready at once, so the clock moves on for up to 20 more steps. Ready is
    // filled anew in each step, and clip.mov is left out because it was ready from the start.
    for (int Step = 0; Step < 20 && Ready.size() < 2; ++Step)
    {
        VorlanSim::Advance(250);
        Unit.Refresh();
        Ready.clear();
        for (int Row = 0; Row < View.AssetsView->topLevelItemCount(); ++Row)
        {
            const QTreeWidgetItem* Item = View.AssetsView->topLevelItem(Row);
            if (Item->text(VorlanView::AssetColumnTypeToIndex(VorlanView::AssetColumn::STATUS)) == "Ready" &&
                Item->text(VorlanView::AssetColumnTypeToIndex(VorlanView::AssetColumn::NAME)) != "clip.mov")
                Ready << Item->text(VorlanView::AssetColumnTypeToIndex(VorlanView::AssetColumn::NAME));
        }
    }
    QCOMPARE(Ready, QStringList({"a.mov", "b.mov"}));
    QVERIFY(!Bar->isVisible());
}

void TestAssetBrowser::IngestCutShortByReboot()
{
    QVERIFY(Unit.Open(BrowserUnit()));
    VorlanView& View = *Unit.View;
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    QTest::mouseClick(View.AssetImportButton, Qt::LeftButton);
    Browser = BrowserWindow();
    QVERIFY(Browser);
    GoToMedia();
    Click("a.mov");
    Click("b.mov", Qt::ControlModifier);
    QTest::mouseClick(Browser->SelectButton, Qt::LeftButton);
    QProgressBar* Bar = Browser->IngestProgressBar;
    // Six steps of 250 have to end in the middle of the copy. If sizes or speed in the simulator
    // change, the checks after the loop fail and this number needs adjusting.
    for (int Step = 0; Step < 6; ++Step)
    {
        VorlanSim::Advance(250);
        Unit.Refresh();
    }
    QVERIFY(Bar->isVisible());
    QVERIFY(Bar->value() > 0 && Bar->value() < 100);

    // The unit reboots mid-copy and comes back with both assets in error.
    QCOMPARE(Unit.Session()->GetSession()->SoftRebootVorlan(), Vorlan::VORLAN_STATUS_OK);
    VorlanSim::Advance(6000);
    // Advancing the simulator's clock does not run Qt's timers, so the view's reconnect is set off
    // by hand once the unit has had time to come back.
    QVERIFY(QMetaObject::invokeMethod(Unit.Timer("ReconnectTimer"), "timeout", Qt::DirectConnection));
    Unit.Refresh();
    int InError = 0;
    for (const Vorlan::Asset& A : VorlanSim::Assets(UnitIP))
        InError += A.Status == Vorlan::VORLAN_ASSETSTATE_ERROR;
    // Makes sure that the simulator did leave both copies in error, so the hidden bar below is the
    // answer to that state and not to a finished import.
    QCOMPARE(InError, 2);
    QVERIFY(!Bar->isVisible());
    // A further change notice for the same assets must not bring the bar back, since the batch has
    // ended.
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_ASSETS);
    Unit.Refresh();
    QVERIFY(!Bar->isVisible());
}

// The class with Q_OBJECT is defined in this source and not in a header, so its moc output has to
// be included after it.
QTEST_MAIN(TestAssetBrowser)
#include "tst_assetbrowser.moc"
