// The assets panel of a unit view: the table's texts, the label, deleting, the widened
// panel, the initial metadata scan and its progress window, and live ingest updates.
#include "streamcapture.h"
#include "viewfixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <iostream>
#include <sstream>

using namespace ViewFixture;
using Col = VorlanView::AssetColumn;

// QTest keeps data columns as QVariant, so addColumn and QFETCH on an AssetState need it
// registered as a metatype. The macro has to stand at global scope and before the first use below.
Q_DECLARE_METATYPE(Vorlan::AssetState)

namespace
{

// The defaults describe an asset whose row gets metadata: ready, with a checksum. CurrentSize is
// set equal to TotalSize whatever the state, so even an asset in the ingesting state counts as
// fully copied here.
Vorlan::Asset MakeAsset(const std::string& Path, int64_t Size = 1048576,
                        Vorlan::AssetState State = Vorlan::VORLAN_ASSETSTATE_READY, const std::string& Checksum = "c0ffee")
{
    Vorlan::Asset A;
    A.FullPath = Path;
    A.TotalSize = Size;
    A.CurrentSize = Size;
    A.Status = State;
    A.Checksum = Checksum;
    return A;
}

// Ready assets C:\Assets\clip0.mov, clip1.mov, ...; the unit derives their metadata from the names.
VorlanSim::UnitConfig UnitWithClips(int Count)
{
    VorlanSim::UnitConfig Unit = MakeUnit();
    for (int I = 0; I < Count; ++I)
        Unit.Assets.push_back(MakeAsset("C:\\Assets\\clip" + std::to_string(I) + ".mov"));
    return Unit;
}

// A missing row gives a placeholder instead of a null dereference, so a failed comparison names
// the row. The placeholder is not empty, so an isEmpty() check takes a missing row for one with
// text; check the row count first where that matters.
QString Cell(const VorlanView& View, int Row, Col Column)
{
    const QTreeWidgetItem* Item = View.AssetsView->topLevelItem(Row);
    return Item ? Item->text(VorlanView::AssetColumnTypeToIndex(Column)) : QString("<no row %1>").arg(Row);
}

// One filled column is enough for true, so a test of !HasMetadata demands that all five columns
// are empty.
bool HasMetadata(const VorlanView& View, int Row)
{
    for (Col C : {Col::TRT, Col::DIMENSIONS, Col::CODEC, Col::ABITRATE, Col::ACHANNELS})
        if (!Cell(View, Row, C).isEmpty())
            return true;
    return false;
}

// Fills the table the way the main window does after building the view.
void FillFromUnit(VorlanView& View)
{
    // A failed check in here returns only from this helper and marks the test as failed; the
    // caller runs on unless it asks currentTestFailed(), as OpenFilled does. The handle is given
    // back before AcceptAssets, so the view fills its table without this function still holding
    // the session.
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->GetSessionByGUID(UnitGUID);
    QVERIFY(Handle && Handle->GetSession());
    std::vector<Vorlan::Asset> Assets;
    QCOMPARE(Handle->GetSession()->GetAssets(Assets), Vorlan::VORLAN_STATUS_OK);
    Handle.reset();
    View.AcceptAssets(Assets);
}

// Every cell of the asset table, row by row.
QStringList TableTexts(const VorlanView& View)
{
    QStringList Rows;
    for (int Row = 0; Row < View.AssetsView->topLevelItemCount(); ++Row)
    {
        QStringList Cells;
        for (int Column = 0; Column < View.AssetsView->columnCount(); ++Column)
            Cells << View.AssetsView->topLevelItem(Row)->text(Column);
        Rows << Cells.join(" | ");
    }
    return Rows;
}

// Changes another operator makes to the unit's assets, by name (see RedrawShowsWhatANewTableShows_data).
void ChangeAssets(const QString& Change, Vorlan::Session& Sess)
{
    // The names must match those in the _data function; an unknown one fails the test instead of
    // passing as a change that did nothing. The clip numbers assume a unit made with
    // UnitWithClips(5). Putting an asset under an existing path replaces it in its place, which is
    // why "moved to the end" deletes the clip first.
    const auto Clip = [](int I) { return "C:\\Assets\\clip" + std::to_string(I) + ".mov"; };
    if (Change == "new checksum")
        VorlanSim::PutAsset(UnitIP, MakeAsset(Clip(1), 1048576, Vorlan::VORLAN_ASSETSTATE_READY, "new-sum"));
    else if (Change == "state and size")
        VorlanSim::PutAsset(UnitIP, MakeAsset(Clip(2), 5 * 1073741824LL, Vorlan::VORLAN_ASSETSTATE_PROCESSING, ""));
    else if (Change == "added")
        VorlanSim::PutAsset(UnitIP, MakeAsset("C:\\Assets\\added.mov"));
    else if (Change == "removed in the middle")
        QCOMPARE(Sess.DeleteAsset(Clip(2)), Vorlan::VORLAN_STATUS_OK);
    else if (Change == "removed and added")
    {
        QCOMPARE(Sess.DeleteAsset(Clip(1)), Vorlan::VORLAN_STATUS_OK);
        QCOMPARE(Sess.DeleteAsset(Clip(3)), Vorlan::VORLAN_STATUS_OK);
        VorlanSim::PutAsset(UnitIP, MakeAsset("C:\\Assets\\added.mov"));
    }
    else if (Change == "moved to the end")
    {
        QCOMPARE(Sess.DeleteAsset(Clip(1)), Vorlan::VORLAN_STATUS_OK);
        VorlanSim::PutAsset(UnitIP, MakeAsset(Clip(1)));
    }
    else if (Change == "all removed")
    {
        // The bound is the clip count of the one test that uses this change; both have to be
        // altered together.
        for (int I = 0; I < 5; ++I)
            QCOMPARE(Sess.DeleteAsset(Clip(I)), Vorlan::VORLAN_STATUS_OK);
    }
    else if (Change == "nothing")
        VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_ASSETS);
    else
        QFAIL(qPrintable("unknown change " + Change));
}

// Hidden windows are found too, so callers that care about visibility ask isVisible() themselves,
// and a null result means that the window is gone and not merely hidden.
AssetsLoadingDialog* LoadingWindow()
{
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* Dialog = qobject_cast<AssetsLoadingDialog*>(W))
            return Dialog;
    return nullptr;
}

// What the loading window showed during one pass of pending events.
struct Pass
{
    int Value;
    int Maximum;
    QString Text;
    int Reads; // metadata reads the unit had seen by then
};

// Runs once in every pass of pending events (a posted event that posts itself again is
// taken once per pass) and notes the loading window whenever one is shown.
class PassWatch : public QObject
{
public:
    // The first event is posted at construction, so a watch has to be created before the view
    // whose scan it is to follow. It needs no stopping: QObject's destructor removes events still
    // posted to the object.
    explicit PassWatch(std::function<void(const Pass&)> OnPass = {}) : OnPass(std::move(OnPass)) { Post(); }

    std::vector<Pass> Passes;

protected:
    void customEvent(QEvent*) override
    {
        if (AssetsLoadingDialog* Dialog = LoadingWindow(); Dialog && Dialog->isVisible())
        {
            // The pass is stored before the callback runs, so the callback can set up a failure
            // for the read that follows this very pass, as ScanReadsInListOrder does.
            Passes.push_back({Dialog->PBar->value(), Dialog->PBar->maximum(), Dialog->PBar->text(),
                              VorlanSim::CallCount(UnitIP, "ReadAssetMetadata")});
            if (OnPass)
                OnPass(Passes.back());
        }
        Post();
    }

private:
    // postEvent takes ownership of the event, so it is not deleted here. Type QEvent::User is what
    // leads it to customEvent.
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    std::function<void(const Pass&)> OnPass;
};

} // namespace

// The tests share one Rig, which each of them opens with its own unit configuration. Most then
// fill the table through FillFromUnit, change the simulated unit and let the view redraw. Tests of
// the initial scan build a second view on the same unit instead, because the scan runs inside the
// view's constructor and the rig's own view has finished its scan by the time Open returns.
class TestAssetsPanel : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after every data row as well, also after a failed one, so the next row can
    // open a fresh unit.
    void cleanup() { Unit.Close(); }

    void RowTexts_data();
    void RowTexts();
    void SizeTexts_data();
    void SizeTexts();
    void MetadataTexts_data();
    void MetadataTexts();
    void RowsWithoutMetadata_data();
    void RowsWithoutMetadata();
    void CountLabel_data();
    void CountLabel();
    void RedrawKeepsScrollAndDropsSelection();
    void RedrawReadsOnlyChangedAssets();
    void RedrawLetsEventsRun();
    void RedrawShowsWhatANewTableShows_data();
    void RedrawShowsWhatANewTableShows();
    void RowWithoutMetadataFilledOnNextReport();

    void DeleteSendsInReverseOfSelection();
    void DeletePathUsesBackslash();
    void DeleteWithoutSessionOnlyMarks();

    void ToggleWidensAssetsPanel();

    void ScanProgress_data();
    void ScanProgress();
    void ScanReadsInListOrder();
    void ScanWithoutWorkShowsNoWindow_data();
    void ScanWithoutWorkShowsNoWindow();
    void EventsRunInsideScan();

    void IngestShowsInTable_data();
    void IngestShowsInTable();

private:
    // Opens the unit and fills the table once, as a new tab would be.
    bool OpenFilled(const VorlanSim::UnitConfig& Config)
    {
        // Callers wrap this in QVERIFY. The last line turns a check that failed inside
        // FillFromUnit into false, since such a failure does not leave this function by itself.
        if (!Unit.Open(Config))
            return false;
        FillFromUnit(*Unit.View);
        return !QTest::currentTestFailed();
    }
    // Shows the view with the Assets tab in front, as the operator would pick it.
    void ShowAssetsTab()
    {
        // Mouse clicks and row rectangles need a view that is shown and laid out, so tests call
        // this before ClickRow or a click on a button.
        VorlanView& View = *Unit.View;
        View.resize(1600, 700);
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        QTabBar* Tabs = View.GCTabs->tabBar();
        QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(0).center());
        QCOMPARE(View.GCTabs->currentWidget(), View.AssetsTab);
    }
    void ClickRow(int Row, Qt::KeyboardModifiers Modifiers = {})
    {
        // The row must be scrolled into view: for one outside the viewport the intersection is
        // empty and the check below fails, instead of the click landing elsewhere.
        QTreeWidget* Tree = Unit.View->AssetsView;
        // The row is wider than the panel: aim at its visible part.
        const QRect Rect = Tree->visualItemRect(Tree->topLevelItem(Row)).intersected(Tree->viewport()->rect());
        QVERIFY(!Rect.isEmpty());
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Modifiers, Rect.center());
    }

    Rig Unit;
};

void TestAssetsPanel::RowTexts_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<Vorlan::AssetState>("State");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Status");
    QTest::addColumn<QString>("Folder");

    // Folder and name are split at the last separator of either kind, and the folder keeps its own
    // separators: "a/b\c.mxf" gives "a/b" and "c.mxf". A path without a separator has an empty
    // folder.
    QTest::newRow("ready, backslashes") << "C:\\Assets\\intro.mov" << Vorlan::VORLAN_ASSETSTATE_READY << "intro.mov"
                                        << "Ready" << "C:\\Assets";
    QTest::newRow("ingesting, slashes") << "D:/Clips/loop.mp4" << Vorlan::VORLAN_ASSETSTATE_INGESTING << "loop.mp4"
                                        << "Ingesting" << "D:/Clips";
    QTest::newRow("error, mixed separators") << "a/b\\c.mxf" << Vorlan::VORLAN_ASSETSTATE_ERROR << "c.mxf" << "ERROR"
                                             << "a/b";
    QTest::newRow("processing, bare name") << "bare.mkv" << Vorlan::VORLAN_ASSETSTATE_PROCESSING << "bare.mkv"
                                           << "Processing" << "";
    QTest::newRow("non-ASCII name") << "C:\\Assets\\Ünïcode – clip.mov" << Vorlan::VORLAN_ASSETSTATE_READY
                                    << "Ünïcode – clip.mov" << "Ready" << "C:\\Assets";
    QTest::newRow("state without a name") << "C:\\Assets\\odd.mov" << Vorlan::VORLAN_ASSETSTATE_INVALID << "odd.mov"
                                          << "Unknown" << "C:\\Assets";
    // The value 9 stands for a state that the table has no text for; it must show as "Unknown", as
    // the invalid state does.
    QTest::newRow("state out of range") << "C:\\Assets\\odd.mov" << static_cast<Vorlan::AssetState>(9) << "odd.mov"
                                        << "Unknown" << "C:\\Assets";
}

void TestAssetsPanel::RowTexts()
{
    QFETCH(QString, Path);
    QFETCH(Vorlan::AssetState, State);

    VorlanSim::UnitConfig Config = MakeUnit();
    // toStdString() gives UTF-8, so the row with the non-ASCII name also checks that the view
    // decodes the path as UTF-8.
    Config.Assets = {MakeAsset(Path.toStdString(), 1048576, State)};
    QVERIFY(OpenFilled(Config));

    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), 1);
    QTEST(Cell(*Unit.View, 0, Col::NAME), "Name");
    QTEST(Cell(*Unit.View, 0, Col::STATUS), "Status");
    QTEST(Cell(*Unit.View, 0, Col::FOLDER), "Folder");
    QCOMPARE(Cell(*Unit.View, 0, Col::SIZE), QString("1.00MiB"));
}

void TestAssetsPanel::SizeTexts_data()
{
    QTest::addColumn<qint64>("Bytes");
    QTest::addColumn<QString>("Text");

    QTest::newRow("empty") << qint64(0) << "0.00MiB";
    // 1048575 / 1048576 is 0.999999, which rounds to 1.00 at two decimals.
    QTest::newRow("one byte short of 1 MiB") << qint64(1048575) << "1.00MiB";
    QTest::newRow("700 MiB") << qint64(700) * 1048576 << "700.00MiB";
    // The unit is chosen from the byte count before rounding. One byte below 1073741824 is still
    // shown in MiB, and 1023.999999 rounds to 1024.00 there instead of turning into 1.00GiB.
    QTest::newRow("one byte short of 1 GiB") << qint64(1073741823) << "1024.00MiB";
    QTest::newRow("1 GiB") << qint64(1073741824) << "1.00GiB";
    QTest::newRow("1.5 GiB") << qint64(1536) * 1048576 << "1.50GiB";
    QTest::newRow("5 GiB") << qint64(5) * 1073741824 << "5.00GiB";
    // 3 TiB is 3 * 1024 = 3072 GiB: the table has no larger unit to change to. The size would not
    // fit a 32-bit integer.
    QTest::newRow("beyond 32 bits") << qint64(3) * 1099511627776 << "3072.00GiB";
}

void TestAssetsPanel::SizeTexts()
{
    QFETCH(qint64, Bytes);

    VorlanSim::UnitConfig Config = MakeUnit();
    Config.Assets = {MakeAsset("C:\\Assets\\a.mov", Bytes)};
    QVERIFY(OpenFilled(Config));

    QTEST(Cell(*Unit.View, 0, Col::SIZE), "Text");
}

void TestAssetsPanel::MetadataTexts_data()
{
    QTest::addColumn<int>("DurationMS");
    QTest::addColumn<QString>("Video");
    QTest::addColumn<QString>("Audio");
    QTest::addColumn<QString>("Length");
    QTest::addColumn<QString>("Codec");

    QTest::newRow("zero length") << 0 << "ProRes 422 HQ" << "PCM S24LE" << "00:00:00" << "ProRes 422 HQ/PCM S24LE";
    // 90999 ms is 90 whole seconds, or 1:30; the remaining 999 ms are cut off and not rounded up
    // to 1:31.
    QTest::newRow("milliseconds dropped") << 90999 << "H.264 High" << "AAC LC" << "00:01:30" << "H.264 High/AAC LC";
    // The expression is 25 h 1 min 1 s in milliseconds, 90061000, which still fits an int. The
    // column shows a time of day, so 24 hours drop out and 01:01:01 remains.
    QTest::newRow("wraps at 24 hours") << ((25 * 60 + 1) * 60 + 1) * 1000 << "DNxHR HQ" << "PCM S24LE" << "01:01:01"
                                       << "DNxHR HQ/PCM S24LE";
    // Without an audio format the slash is left out as well, so the cell is "PNG" and not "PNG/".
    QTest::newRow("no audio format") << 5000 << "PNG" << "" << "00:00:05" << "PNG";
    QTest::newRow("negative length counts back from midnight") << -1000 << "HEVC Main 10" << "AAC LC" << "23:59:59"
                                                                << "HEVC Main 10/AAC LC";
}

void TestAssetsPanel::MetadataTexts()
{
    QFETCH(int, DurationMS);
    QFETCH(QString, Video);
    QFETCH(QString, Audio);

    const std::string Path = "C:\\Assets\\show.mov";
    Vorlan::AssetMetadata M;
    M.FilePath = Path;
    M.VideoFormat = Video.toStdString();
    M.AudioFormat = Audio.toStdString();
    M.Resolution = {3840, 2160};
    M.FPS = 50;
    M.ASampleRate = 44100;
    M.ABitrate = 320000; // the column shows the sample rate, not this
    M.AChannels = 6;
    M.Duration = DurationMS;

    VorlanSim::UnitConfig Config = MakeUnit();
    Config.Assets = {MakeAsset(Path)};
    // The entry replaces the metadata that the unit would derive from the file name. The key has
    // to be the same string as the asset's path.
    Config.Metadata[Path] = M;
    QVERIFY(OpenFilled(Config));

    QTEST(Cell(*Unit.View, 0, Col::TRT), "Length");
    QTEST(Cell(*Unit.View, 0, Col::CODEC), "Codec");
    QCOMPARE(Cell(*Unit.View, 0, Col::DIMENSIONS), QString("3840x2160@50"));
    QCOMPARE(Cell(*Unit.View, 0, Col::ABITRATE), QString("44100"));
    QCOMPARE(Cell(*Unit.View, 0, Col::ACHANNELS), QString("6"));
}

void TestAssetsPanel::RowsWithoutMetadata_data()
{
    QTest::addColumn<Vorlan::AssetState>("State");
    QTest::addColumn<QString>("Checksum");
    QTest::addColumn<bool>("ReadRefused");

    // The first four rows each break one condition for metadata, either the ready state or the
    // checksum, and keep the other. The last row meets both, and there the unit refuses the read
    // itself.
    QTest::newRow("ingesting") << Vorlan::VORLAN_ASSETSTATE_INGESTING << "c0ffee" << false;
    QTest::newRow("processing") << Vorlan::VORLAN_ASSETSTATE_PROCESSING << "c0ffee" << false;
    QTest::newRow("error") << Vorlan::VORLAN_ASSETSTATE_ERROR << "c0ffee" << false;
    QTest::newRow("ready without checksum") << Vorlan::VORLAN_ASSETSTATE_READY << "" << false;
    QTest::newRow("ready, read refused") << Vorlan::VORLAN_ASSETSTATE_READY << "c0ffee" << true;
}

void TestAssetsPanel::RowsWithoutMetadata()
{
    QFETCH(Vorlan::AssetState, State);
    QFETCH(QString, Checksum);
    QFETCH(bool, ReadRefused);

    // The well-formed asset beside it shows that metadata is filled where there is some.
    VorlanSim::UnitConfig Config = MakeUnit();
    Config.Assets = {MakeAsset("C:\\Assets\\plain.mov"),
                   MakeAsset("C:\\Assets\\odd.mov", 2 * 1048576, State, Checksum.toStdString())};
    // Both reads of the odd asset fail: the scan's and the redraw's.
    if (ReadRefused)
        Config.Assets[1].FullPath = "C:\\Assets\\odd.unknownformat";
    // Changing only the file's extension leaves the folder as it was, so the checks below hold for
    // the refused row too.
    QVERIFY(OpenFilled(Config));

    QVERIFY(HasMetadata(*Unit.View, 0));
    QVERIFY(!HasMetadata(*Unit.View, 1));
    // Name, status, folder and size come from the asset list and not from the metadata, so they
    // must be filled even where the metadata is missing.
    QVERIFY(!Cell(*Unit.View, 1, Col::NAME).isEmpty());
    QVERIFY(!Cell(*Unit.View, 1, Col::STATUS).isEmpty());
    QCOMPARE(Cell(*Unit.View, 1, Col::FOLDER), QString("C:\\Assets"));
    QCOMPARE(Cell(*Unit.View, 1, Col::SIZE), QString("2.00MiB"));
}

void TestAssetsPanel::CountLabel_data()
{
    QTest::addColumn<int>("Count");
    QTest::addColumn<QString>("Label");

    QTest::newRow("none") << 0 << "<b><font color=\"red\">No assets</font></b>";
    QTest::newRow("one, no singular") << 1 << "<b>1</b> assets detected";
    QTest::newRow("three") << 3 << "<b>3</b> assets detected";
}

void TestAssetsPanel::CountLabel()
{
    QFETCH(int, Count);

    // Open is used here without the fill that OpenFilled adds, so that the state before the first
    // AcceptAssets can be checked.
    QVERIFY(Unit.Open(UnitWithClips(Count)));
    // Before the first fill the view shows no assets, whatever the unit holds.
    QCOMPARE(Unit.View->AssetsLabel->text(), QString("<b><font color=\"red\">No assets</font></b>"));
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), 0);

    FillFromUnit(*Unit.View);
    QTEST(Unit.View->AssetsLabel->text(), "Label");
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), Count);
}

void TestAssetsPanel::RedrawKeepsScrollAndDropsSelection()
{
    // So many rows are needed for a real scroll range: with a short list the bar could not rest in
    // the middle and the position check would prove nothing.
    QVERIFY(OpenFilled(UnitWithClips(300)));
    ShowAssetsTab();
    VorlanView& View = *Unit.View;
    QScrollBar* Bar = View.AssetsView->verticalScrollBar();
    QVERIFY(Bar->maximum() > 100);
    Bar->setValue(Bar->maximum() / 2);
    const int Position = Bar->value();
    // The row is selected in code, as it lies above the visible part after scrolling and could not
    // be clicked.
    View.AssetsView->topLevelItem(3)->setSelected(true);

    // A redraw caused by the unit, as when another operator adds an asset.
    VorlanSim::PutAsset(UnitIP, MakeAsset("C:\\Assets\\added.mov"));
    Unit.Refresh();

    QCOMPARE(View.AssetsView->topLevelItemCount(), 301);
    QCOMPARE(Cell(View, 300, Col::NAME), QString("added.mov"));
    QCOMPARE(Bar->value(), Position);
    QVERIFY(View.AssetsView->selectedItems().isEmpty());
    // The redraw turns painting off while it works (see RedrawLetsEventsRun) and must turn it on
    // again, or the table would stay frozen.
    QVERIFY(View.AssetsView->updatesEnabled());
}

void TestAssetsPanel::RedrawReadsOnlyChangedAssets()
{
    QVERIFY(OpenFilled(UnitWithClips(3)));
    // The scan cached every asset, so the first table cost no metadata read.
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 0);
    QVERIFY(HasMetadata(*Unit.View, 0) && HasMetadata(*Unit.View, 2));

    // Path, size and state stay the same and only the checksum differs. That alone must make the
    // cached metadata stale, and for this one asset: one read, not three.
    Vorlan::Asset Replaced = MakeAsset("C:\\Assets\\clip1.mov", 1048576, Vorlan::VORLAN_ASSETSTATE_READY, "new-sum");
    VorlanSim::PutAsset(UnitIP, Replaced);
    Unit.Refresh();
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 1);

    // An asset event with no change behind it still causes a redraw, but the metadata read for the
    // new checksum is now cached, so the count stays at 1.
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_ASSETS);
    Unit.Refresh();
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 1);
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), 3);
}

void TestAssetsPanel::RedrawLetsEventsRun()
{
    QVERIFY(OpenFilled(UnitWithClips(2)));
    VorlanSim::PutAsset(UnitIP, MakeAsset("C:\\Assets\\late.mov"));

    // What a timer sees when it fires inside the redraw.
    int Rows = -1;
    QString Label;
    bool Updates = true;
    // The lambda refers to locals of this function. Context is declared after them and so
    // destroyed before them, and its end cancels a timer that has not fired yet.
    QObject Context;
    QTimer::singleShot(0, &Context, [&] {
        Rows = Unit.View->AssetsView->topLevelItemCount();
        Label = Unit.View->AssetsLabel->text();
        Updates = Unit.View->AssetsView->updatesEnabled();
    });
    Unit.Refresh();

    // These values can only be seen together in the middle of a redraw: the new row and label are
    // in place while painting is still off. They show that the redraw processes events after
    // adding the rows and before it turns painting on again.
    QCOMPARE(Rows, 3);
    QCOMPARE(Label, QString("<b>3</b> assets detected"));
    QVERIFY(!Updates);
    QVERIFY(Unit.View->AssetsView->updatesEnabled());
}

void TestAssetsPanel::RedrawShowsWhatANewTableShows_data()
{
    QTest::addColumn<QString>("Change");
    // Each name is both the tag of the data row and the key that ChangeAssets looks up, so a new
    // change has to be added in both places.
    for (const char* Change : {"new checksum", "state and size", "added", "removed in the middle", "removed and added",
                               "moved to the end", "all removed", "nothing"})
        QTest::newRow(Change) << QString(Change);
}

void TestAssetsPanel::RedrawShowsWhatANewTableShows()
{
    QFETCH(QString, Change);
    QVERIFY(OpenFilled(UnitWithClips(5)));
    ShowAssetsTab();
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), 5);
    // The selection is the marker for the redraw. A redraw drops it even when the rows come out
    // the same, so waiting for it to vanish also works for the "nothing" change, where no text
    // would differ.
    ClickRow(2);
    QCOMPARE(Unit.View->AssetsView->selectedItems().size(), 1);

    ChangeAssets(Change, *Unit.Session()->GetSession());
    // The unit's event reaches the view, whose timer redraws the table; the selection goes.
    QTRY_VERIFY(Unit.View->AssetsView->selectedItems().isEmpty());

    // A view built now on the unit shows the same rows, cell for cell.
    VorlanView Fresh(UnitGUID, UnitIP);
    FillFromUnit(Fresh);
    QCOMPARE(TableTexts(*Unit.View), TableTexts(Fresh));
    QVERIFY(Unit.View->AssetsView->selectedItems().isEmpty());
    QCOMPARE(Unit.View->AssetsLabel->text(), Fresh.AssetsLabel->text());
}

void TestAssetsPanel::RowWithoutMetadataFilledOnNextReport()
{
    QVERIFY(OpenFilled(UnitWithClips(3)));
    QVERIFY(HasMetadata(*Unit.View, 1));

    // The clip is replaced, and the unit fails to read its metadata once.
    VorlanSim::FailNext(UnitIP, "ReadAssetMetadata", 1);
    VorlanSim::PutAsset(UnitIP, MakeAsset("C:\\Assets\\clip1.mov", 1048576, Vorlan::VORLAN_ASSETSTATE_READY, "new-sum"));
    // A refused read counts as a call too, so 1 means that the failure has been used up and the
    // next read can succeed.
    QTRY_COMPARE(Unit.Calls("ReadAssetMetadata"), 1);
    QTRY_VERIFY(!HasMetadata(*Unit.View, 1));
    QCOMPARE(Cell(*Unit.View, 1, Col::STATUS), QString("Ready"));

    // Any later report of the assets, though this asset did not change again, reads it anew.
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_ASSETS);
    QTRY_VERIFY(HasMetadata(*Unit.View, 1));
    // The failed read was not kept as a result, so the row is read again: one refused call and one
    // good one. The two other clips come from the cache and add nothing.
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 2);
    QVERIFY(HasMetadata(*Unit.View, 0) && HasMetadata(*Unit.View, 2));
}

void TestAssetsPanel::DeleteSendsInReverseOfSelection()
{
    VorlanSim::UnitConfig Config = UnitWithClips(4);
    QVERIFY(OpenFilled(Config));
    ShowAssetsTab();

    // Selected as clip2 then clip0; the requests go out as clip0 then clip2. The first
    // request is refused, which tells which one was sent first.
    ClickRow(2);
    // The second click needs Ctrl to add to the selection; a plain click would replace it.
    ClickRow(0, Qt::ControlModifier);
    QCOMPARE(Unit.View->AssetsView->selectedItems().size(), 2);
    VorlanSim::FailNext(UnitIP, "DeleteAsset", 1);
    std::string Out, Err;
    {
        Capture CaptureOut(std::cout);
        Capture CaptureErr(std::cerr);
        QTest::mouseClick(Unit.View->AssetDeleteButton, Qt::LeftButton);
        // The texts are taken while both Capture objects are still alive; the checks follow after
        // the block.
        Out = CaptureOut.Text();
        Err = CaptureErr.Text();
    }

    QCOMPARE(QString::fromStdString(Out), QString("Marking asset \"C:\\Assets\\clip2.mov\" for deletion\n"
                                                  "Marking asset \"C:\\Assets\\clip0.mov\" for deletion\n"));
    QCOMPARE(QString::fromStdString(Err), QString("Warning: Failed to delete asset \"C:\\Assets\\clip0.mov\"!\n"));
    QCOMPARE(Unit.Calls("DeleteAsset"), 2);
    std::vector<std::string> Left;
    for (const Vorlan::Asset& A : VorlanSim::Assets(UnitIP))
        Left.push_back(A.FullPath);
    // clip0 is still there, so its request was the refused one and went out first. In the order of
    // selection, clip2 would have been refused and clip0 deleted.
    QCOMPARE(Left, (std::vector<std::string>{"C:\\Assets\\clip0.mov", "C:\\Assets\\clip1.mov", "C:\\Assets\\clip3.mov"}));

    // The rows go only when the unit reports the change.
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), 4);
    Unit.Refresh();
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), 3);
    QCOMPARE(Unit.View->AssetsLabel->text(), QString("<b>3</b> assets detected"));
}

void TestAssetsPanel::DeletePathUsesBackslash()
{
    VorlanSim::UnitConfig Config = MakeUnit();
    Config.Assets = {MakeAsset("D:/Clips/loop.mp4")};
    QVERIFY(OpenFilled(Config));
    ShowAssetsTab();

    ClickRow(0);
    std::string Out;
    {
        Capture CaptureOut(std::cout);
        Capture CaptureErr(std::cerr);
        QTest::mouseClick(Unit.View->AssetDeleteButton, Qt::LeftButton);
        Out = CaptureOut.Text();
    }
    // The path is joined anew from folder and name with a backslash, whatever separator the unit
    // used: "D:/Clips" and "loop.mp4" become "D:/Clips\loop.mp4". The test checks the printed path
    // and that one request goes out, not how the unit answers it.
    QCOMPARE(QString::fromStdString(Out), QString("Marking asset \"D:/Clips\\loop.mp4\" for deletion\n"));
    QCOMPARE(Unit.Calls("DeleteAsset"), 1);
}

void TestAssetsPanel::DeleteWithoutSessionOnlyMarks()
{
    QVERIFY(OpenFilled(UnitWithClips(2)));
    ShowAssetsTab();
    ClickRow(1);
    // The session goes only after the table is filled and a row selected, so the button still has
    // something to act on. The mark is printed, but there is neither a request nor a warning.
    QVERIFY(Unit.Registry->DeleteSessionByGUID(UnitGUID));

    std::string Out, Err;
    {
        Capture CaptureOut(std::cout);
        Capture CaptureErr(std::cerr);
        QTest::mouseClick(Unit.View->AssetDeleteButton, Qt::LeftButton);
        Out = CaptureOut.Text();
        Err = CaptureErr.Text();
    }
    QCOMPARE(QString::fromStdString(Out), QString("Marking asset \"C:\\Assets\\clip1.mov\" for deletion\n"));
    QCOMPARE(QString::fromStdString(Err), QString());
    QCOMPARE(Unit.Calls("DeleteAsset"), 0);
    QCOMPARE(VorlanSim::Assets(UnitIP).size(), size_t(2));
}

void TestAssetsPanel::ToggleWidensAssetsPanel()
{
    QVERIFY(OpenFilled(UnitWithClips(1)));
    ShowAssetsTab();
    VorlanView& View = *Unit.View;
    const QImage Next = QPixmap(":/icons/next.png").toImage();
    const QImage Prev = QPixmap(":/icons/prev.png").toImage();
    // The icon checks below compare pixels. If a resource failed to load or both pictures were
    // alike, they would pass without proving anything.
    QVERIFY(!Next.isNull() && !Prev.isNull() && Next != Prev);
    auto Stretch = [&View](int Pane) { return View.PanelSplit->widget(Pane)->sizePolicy().horizontalStretch(); };
    auto IconImage = [&View] {
        // Taking the icon at its own first size avoids scaling, which would change pixels and
        // break the comparison with the PNG. The 64x64 size only serves an icon that lists no
        // sizes.
        const QIcon Icon = View.ToggleAssetsViewButton->icon();
        return Icon.pixmap(Icon.availableSizes().value(0, QSize(64, 64))).toImage();
    };
    QCOMPARE(Stretch(0), 0);
    QCOMPARE(Stretch(1), 1);
    // The width is noted before the first click, as the second click has to bring back exactly
    // this layout.
    const int NarrowWidth = View.GCTabs->width();

    // Clicks 1 and 3 widen the panel and click 2 narrows it, so the test covers the way back and a
    // second widening from the restored state.
    for (int Click = 1; Click <= 3; ++Click)
    {
        QTest::mouseClick(View.ToggleAssetsViewButton, Qt::LeftButton);
        const bool Wide = Click % 2 == 1;
        QCOMPARE(View.PresetsGridWidget->isVisible(), !Wide);
        QCOMPARE(View.PropertiesTabs->isVisible(), !Wide);
        QCOMPARE(Stretch(0), Wide ? 1 : 0);
        QCOMPARE(Stretch(1), Wide ? 0 : 1);
        // The Assets tab has index 0 and must stay usable; the two others are locked while the
        // panel is wide.
        QVERIFY(View.GCTabs->isTabEnabled(0));
        QCOMPARE(View.GCTabs->isTabEnabled(1), !Wide);
        QCOMPARE(View.GCTabs->isTabEnabled(2), !Wide);
        QCOMPARE(IconImage(), Wide ? Prev : Next);
        // The splitter gives out new widths only when layout events are processed, so the width is
        // waited for, unlike the states above, which change with the click.
        if (Wide)
            QTRY_COMPARE(View.GCTabs->width(), View.PanelSplit->width());
        else
            QTRY_COMPARE(View.GCTabs->width(), NarrowWidth);
    }
}

void TestAssetsPanel::ScanProgress_data()
{
    QTest::addColumn<int>("Count");
    QTest::addColumn<QString>("FirstText");

    // With no assets the bar is 0 of 0, and Qt shows a busy bar without text.
    QTest::newRow("no assets") << 0 << "";
    QTest::newRow("one asset") << 1 << "Asset 1 of 1 (100%)";
    QTest::newRow("ten assets") << 10 << "Asset 1 of 10 (10%)";
}

void TestAssetsPanel::ScanProgress()
{
    QFETCH(int, Count);

    QVERIFY(Unit.Open(UnitWithClips(Count)));
    QVERIFY(!LoadingWindow());

    // A second view of the same unit starts with an empty cache, so its scan reads everything.
    std::unique_ptr<VorlanView> Probe;
    {
        // The watch has to exist before the view, since the whole scan runs in the view's
        // constructor.
        PassWatch Watch;
        Probe = std::make_unique<VorlanView>(UnitGUID, UnitIP);
        QVERIFY(!LoadingWindow());

        // One pass after the window is shown, then one before each asset's read.
        QCOMPARE(int(Watch.Passes.size()), Count + 1);
        // With ten assets, pass 0 shows value 0 and no reads, pass 1 shows 1 and still no reads,
        // and pass 10 shows 10 and nine reads. The bar therefore names the asset about to be read.
        // The last read follows the last pass, so the full count is checked only after the view is
        // built.
        for (int K = 0; K <= Count; ++K)
        {
            QCOMPARE(Watch.Passes[K].Value, K);
            QCOMPARE(Watch.Passes[K].Maximum, Count);
            QCOMPARE(Watch.Passes[K].Reads, std::max(K - 1, 0));
        }
        // Pass 1 is the first one that names an asset; with an empty list only pass 0 exists, so
        // the index is limited to Count.
        QTEST(Watch.Passes[std::min(Count, 1)].Text, "FirstText");
    }
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), Count);

    // The window shows no assets from the scan: the table stays for the main window to fill.
    QCOMPARE(Probe->AssetsView->topLevelItemCount(), 0);
}

void TestAssetsPanel::ScanReadsInListOrder()
{
    QVERIFY(Unit.Open(UnitWithClips(4)));

    // From the third asset on, the unit refuses the reads.
    std::unique_ptr<VorlanView> Probe;
    {
        PassWatch Watch([](const Pass& P) {
            // The pass with value 3 comes just before the third read, so the two failures hit the
            // third and fourth reads and leave the first two alone.
            if (P.Value == 3)
                VorlanSim::FailNext(UnitIP, "ReadAssetMetadata", 2);
        });
        Probe = std::make_unique<VorlanView>(UnitGUID, UnitIP);
    }
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 4);

    // Only the first two are cached: every read that the redraw makes is refused.
    VorlanSim::FailNext(UnitIP, "ReadAssetMetadata", 2);
    FillFromUnit(*Probe);
    // The scan made 4 calls, refused ones included, and the redraw adds 2 for the assets without a
    // cache entry. Rows 0 and 1 being the filled ones shows that the scan went through the list
    // from the top.
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 6);
    QVERIFY(HasMetadata(*Probe, 0));
    QVERIFY(HasMetadata(*Probe, 1));
    QVERIFY(!HasMetadata(*Probe, 2));
    QVERIFY(!HasMetadata(*Probe, 3));
}

void TestAssetsPanel::ScanWithoutWorkShowsNoWindow_data()
{
    QTest::addColumn<bool>("Registered");
    QTest::addColumn<bool>("ListFails");

    QTest::newRow("no session for the unit") << false << false;
    QTest::newRow("asset list refused") << true << true;
}

void TestAssetsPanel::ScanWithoutWorkShowsNoWindow()
{
    QFETCH(bool, Registered);
    QFETCH(bool, ListFails);

    QVERIFY(Unit.Open(UnitWithClips(3)));
    if (!Registered)
        QVERIFY(Unit.Registry->DeleteSessionByGUID(UnitGUID));
    // Only one failure is set, and the scan's own request for the list uses it up.
    if (ListFails)
        VorlanSim::FailNext(UnitIP, "GetAssets", 1);

    PassWatch Watch;
    VorlanView Probe(UnitGUID, UnitIP);
    QCOMPARE(int(Watch.Passes.size()), 0);
    QVERIFY(!LoadingWindow());
    // Without a session the scan ends before asking for the list; with a refused list it has asked
    // once. Neither case gets as far as reading metadata.
    QCOMPARE(Unit.Calls("GetAssets"), ListFails ? 1 : 0);
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 0);
    QCOMPARE(Probe.AssetsLabel->text(), QString("<b><font color=\"red\">No assets</font></b>"));
}

void TestAssetsPanel::EventsRunInsideScan()
{
    QVERIFY(OpenFilled(UnitWithClips(5)));
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), 5);

    // Another view redraws its table in the middle of the scan, as a timer of another tab would.
    bool Ran = false;
    bool WindowShown = false;
    QObject Context; // cancels the timer should the scan never process events
    // The timer can only fire when the scan inside Probe's constructor processes events, as
    // nothing else here does so before the checks. It then runs a complete table fill of the other
    // view while the scan is under way.
    QTimer::singleShot(0, &Context, [this, &Ran, &WindowShown] {
        WindowShown = LoadingWindow() && LoadingWindow()->isVisible();
        VorlanSim::PutAsset(UnitIP, MakeAsset("C:\\Assets\\during-scan.mov"));
        FillFromUnit(*Unit.View);
        Ran = true;
    });
    VorlanView Probe(UnitGUID, UnitIP);

    QVERIFY(Ran);
    QVERIFY(WindowShown);
    QVERIFY(!LoadingWindow());
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), 6);
    // The scan still read all five of its list, and the other view the new asset.
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 6);
    FillFromUnit(Probe);
    // Probe has cached the five clips of its scan but not the asset added meanwhile, so its first
    // fill adds a single read. What the other view read does not help it, as the caches are
    // separate.
    QCOMPARE(Unit.Calls("ReadAssetMetadata"), 7);
}

void TestAssetsPanel::IngestShowsInTable_data()
{
    QTest::addColumn<int>("Clips");
    QTest::newRow("alone") << 0;
    QTest::newRow("after three clips") << 3;
}

void TestAssetsPanel::IngestShowsInTable()
{
    QFETCH(int, Clips);
    VorlanSim::UnitConfig Config = UnitWithClips(Clips);
    VorlanSim::DriveConfig Drive;
    Drive.Mountpoint = "E";
    Drive.IsExternal = true;
    Drive.Total = 1LL << 40;
    Drive.Free = 1LL << 39;
    // The entry's path has no drive letter; InstallAsset below is given the mountpoint, a colon
    // and this path.
    Drive.Entries = {{"\\Media\\show.mov", 700 * 1048576LL, false}};
    Config.Drives = {Drive};
    QVERIFY(OpenFilled(Config));
    QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), Clips);
    // Taken before the ingest starts, so the loop can check that the redraws leave the older rows
    // untouched.
    const QStringList Others = TableTexts(*Unit.View);

    {
        std::unique_ptr<SessionHandle> Handle = Unit.Registry->GetSessionByGUID(UnitGUID);
        QVERIFY(Handle && Handle->GetSession());
        QCOMPARE(Handle->GetSession()->InstallAsset("E:\\Media\\show.mov"), Vorlan::VORLAN_STATUS_OK);
    }

    // Follow the row while the unit copies and processes the file; the other rows stay as they were.
    const int Row = Clips;
    QStringList Seen;
    // On an empty list value(-1) gives an empty string, so the loop starts. The limit of 100 steps
    // ends it if the asset never becomes ready, and the comparison of Seen below then fails.
    for (int Step = 0; Step < 100 && Seen.value(Seen.size() - 1) != "Ready"; ++Step)
    {
        Unit.Refresh();
        QCOMPARE(Unit.View->AssetsView->topLevelItemCount(), Clips + 1);
        QCOMPARE(TableTexts(*Unit.View).mid(0, Clips), Others);
        QCOMPARE(Cell(*Unit.View, Row, Col::NAME), QString("show.mov"));
        QCOMPARE(Cell(*Unit.View, Row, Col::FOLDER), QString("C:\\Assets"));
        QCOMPARE(Cell(*Unit.View, Row, Col::SIZE), QString("700.00MiB"));
        const QString Status = Cell(*Unit.View, Row, Col::STATUS);
        // Checked at every step and in both directions: no metadata while the file is ingesting or
        // processing, and metadata as soon as the row says Ready.
        QCOMPARE(HasMetadata(*Unit.View, Row), Status == "Ready");
        // Only changes of status are noted, so Seen holds the order of the states, however many
        // steps each one lasts.
        if (Seen.isEmpty() || Seen.last() != Status)
            Seen << Status;
        VorlanSim::Advance(250);
    }
    QCOMPARE(Seen, QStringList({"Ingesting", "Processing", "Ready"}));
    QCOMPARE(Cell(*Unit.View, Row, Col::CODEC), QString("ProRes 422 HQ/PCM S24LE"));
    QCOMPARE(Unit.View->AssetsLabel->text(), QString("<b>%1</b> assets detected").arg(Clips + 1));
}

// The macro's main() creates a QApplication, which the widgets need. The moc output is included
// here because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAssetsPanel)
#include "tst_assetspanel.moc"
