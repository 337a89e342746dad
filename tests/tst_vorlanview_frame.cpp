// The unit view's frame: a new view's tables and labels, the batched refresh loop,
// the status line and the reconnect check, against a simulated unit.
#include "elidedlabel.h"
#include "viewfixture.h"

#include "playheadwidget.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTreeWidget>
#include <QtTest>

// Opens a unit view on a simulated unit and checks what it displays and how often it calls that
// unit. A test changes the simulator, then usually steps the view by hand, with Refresh for the
// batched redraw or with the helpers for the status and reconnect ticks, so most results don't
// wait on real timers. Call counts accumulate until ResetCallCounts, so a test that counts after
// earlier refreshes resets them first. All tests share one rig, which must be opened at the start
// of a test and is closed after it.
Q_DECLARE_METATYPE(Vorlan::KonaHardwareState)

using namespace ViewFixture;

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The helpers stand under plain private so that they aren't run as tests
// themselves.
class TestVorlanViewFrame : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test and every data row, also after a failed one. A QVERIFY
    // that returns early from a test therefore still leaves the rig closed for the next.
    void cleanup() { Unit.Close(); }

    void NewViewHeaders_data();
    void NewViewHeaders();
    void NewViewState();
    void ShownViewTearsDown();
    void ShowLayoutToggle();

    void RefreshBatchesEvents_data();
    void RefreshBatchesEvents();
    void RefreshRedrawsFromUnit();
    void RefreshIgnoresTypeZero();
    void FailedReadDropsBits();
    void FailedPresetReadSkipsAssets();
    void FailedTimeCodeLeavesPresetOut();
    void EventDuringPassWaitsForNextTick();
    void RefreshWithoutSessionDropsBits();

    void SessionHandleFollowsRegistry();

    void StatusTexts_data();
    void StatusTexts();
    void StatusFollowsTimer();
    void ReconnectWhenDown();
    void DroppedSessionKeepsStatus();

private:
    // Runs the slot synchronously, so the label can be compared as soon as this returns. The slot
    // is looked up by name at run time: renaming it breaks the test, not the build. A failed
    // QVERIFY in here returns only from the helper, and the calling test goes on.
    static void FireStatusTick(VorlanView* View)
    {
        QVERIFY(QMetaObject::invokeMethod(View, "UpdateStatus", Qt::DirectConnection));
    }
    // Emits the timer's signal at once instead of waiting out its 10 second interval. The signal
    // goes through the meta-object because QTimer doesn't let outside code emit timeout directly.
    static void FireReconnectTimer(QTimer* Timer)
    {
        QVERIFY(Timer);
        QVERIFY(QMetaObject::invokeMethod(Timer, "timeout", Qt::DirectConnection));
    }
    // Fills the outputs in list order and leaves those beyond the list at their default, so an
    // empty list gives a state with no output set. The list must not be longer than Resolutions.
    // Plain numbers are cast so that rows can also pass values with no known mode, such as 77.
    static Vorlan::KonaHardwareState Outputs(std::vector<uint32_t> Modes, uint32_t Rate)
    {
        Vorlan::KonaHardwareState State;
        for (size_t I = 0; I < Modes.size(); ++I)
            State.Resolutions[I] = static_cast<Vorlan::ResolutionMode>(Modes[I]);
        State.RefreshRate = static_cast<Vorlan::RefreshMode>(Rate);
        return State;
    }

    Rig Unit;
};

// One row per table. Modes[i] belongs to Headers[i], so both lists of a row must have the same
// length. The resize modes are kept as int, which needs no metatype of its own.
void TestVorlanViewFrame::NewViewHeaders_data()
{
    QTest::addColumn<QString>("Tree");
    QTest::addColumn<QStringList>("Headers");
    QTest::addColumn<QList<int>>("Modes");

    const int Fit = QHeaderView::ResizeToContents;
    QTest::newRow("presets") << "PresetsView"
                             << QStringList{"Status", "Preset #", "Name", "Notes", "Time", "TRT", "Loop", "Link"}
                             << QList<int>{Fit, Fit, Fit, QHeaderView::Stretch, Fit, Fit, Fit, Fit};
    // The name column is Interactive because it has a fixed starting width, checked as 256 in the
    // test. A column fitted to its contents would not keep a width it was given.
    QTest::newRow("assets") << "AssetsView"
                            << QStringList{"Name",       "Status", "Folder",          "Length",          "File size",
                                           "Dimensions", "Codec",  "Audio\nBitrate", "Audio\nChannels"}
                            << QList<int>{QHeaderView::Interactive, Fit, Fit, Fit, Fit, Fit, Fit, Fit, Fit};
    QTest::newRow("gotos") << "GotosView" << QStringList{"ID", "", "Name", "Position"}
                           << QList<int>{Fit, Fit, Fit, Fit};
    QTest::newRow("countdowns") << "CountdownsView" << QStringList{"ID", "Name", "Position", "Remaining"}
                                << QList<int>{Fit, Fit, Fit, Fit};
}

void TestVorlanViewFrame::NewViewHeaders()
{
    QFETCH(QString, Tree);
    QFETCH(QStringList, Headers);
    QFETCH(QList<int>, Modes);
    QVERIFY(Unit.Open(MakeUnit(), false));

    auto* View = Unit.View->findChild<QTreeWidget*>(Tree);
    QVERIFY(View);
    QCOMPARE(View->topLevelItemCount(), 0);
    QCOMPARE(View->columnCount(), Headers.size());
    for (int Col = 0; Col < Headers.size(); ++Col)
    {
        QCOMPARE(View->headerItem()->text(Col), Headers[Col]);
        QCOMPARE(static_cast<int>(View->header()->sectionResizeMode(Col)), Modes[Col]);
    }
    // A tree view stretches its last section by default, and that overrides the section's own
    // resize mode. It has to be off for the last column's mode to count.
    QVERIFY(!View->header()->stretchLastSection());
    if (Tree == "AssetsView")
        QCOMPARE(View->header()->sectionSize(0), 256);
}

void TestVorlanViewFrame::NewViewState()
{
    QVERIFY(Unit.Open(MakeUnit(), false));
    VorlanView* View = Unit.View.get();

    for (const char* Name : {"CDPresetLabel", "GotosPresetLabel", "VideoPresetLabel"})
        QCOMPARE(View->findChild<ElidedLabel*>(Name)->FullText(), QString("No preset selected"));
    QCOMPARE(View->findChild<QLabel*>("AssetsLabel")->text(), QString("<b><font color=\"red\">No assets</font></b>"));

    // The timeline stands in the placeholder's cell with neutral times: 100 ms, head at the start.
    auto* Bar = View->findChild<PlayHeadWidget*>();
    QVERIFY(Bar);
    // findChild also returns hidden widgets, so hiding the placeholder would not be enough to
    // pass.
    QVERIFY(!View->findChild<QSlider*>("ScrubBar_"));
    auto* Grid = View->findChild<QGridLayout*>("TransportGrid");
    const int Cell = Grid->indexOf(Bar);
    // indexOf gives -1 for a widget outside the layout, and getItemPosition would then leave the
    // four integers unset. The check must come before that call.
    QVERIFY(Cell >= 0);
    int Row, Col, RowSpan, ColSpan;
    Grid->getItemPosition(Cell, &Row, &Col, &RowSpan, &ColSpan);
    QCOMPARE(QList<int>({Row, Col, RowSpan, ColSpan}), QList<int>({0, 0, 3, 21}));
    QCOMPARE(Bar->GetHead(), 100);

    QVERIFY(View->findChild<QCheckBox*>("SimulatorCheckBox")->isChecked());
    // The view hasn't been shown yet, so isVisible would be false for every child. isVisibleTo
    // asks whether the area would appear once the view does.
    QVERIFY(View->findChild<QWidget*>("SimulatorLayoutWidget")->isVisibleTo(View));
    QCOMPARE(View->findChild<QTabWidget*>("GCTabs")->currentIndex(), 2);

    // Gives -1 for a missing timer as well as a stopped one, so each comparison below checks
    // existence, running state and interval together.
    const auto Active = [View](const char* Name) {
        auto* T = View->findChild<QTimer*>(Name);
        return T && T->isActive() ? T->interval() : -1;
    };
    QCOMPARE(Active("ViewUpdateTimer"), 100);
    QCOMPARE(Active("StatusUpdateTimer"), 250);
    QCOMPARE(Active("ReconnectTimer"), 10000);

    // Every row of the preset table is 24 pixels high.
    Unit.Close();
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro")}), false));
    Unit.View->show();
    auto* Presets = Unit.View->findChild<QTreeWidget*>("PresetsView");
    QCOMPARE(Presets->visualItemRect(Presets->topLevelItem(0)).height(), 24);
}

// The main risk is a crash during Close. The QPointer turns null when the table is destroyed,
// which shows that the table really went with the view.
void TestVorlanViewFrame::ShownViewTearsDown()
{
    // A shown table re-measures its rows while the view's widget tree goes.
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro"), MakePreset(2, "Outro", 1)}, 2)));
    Unit.View->show();
    // Waits until the window is really on screen, so the table has live rows to measure when it is
    // torn down.
    QVERIFY(QTest::qWaitForWindowExposed(Unit.View.get()));
    QPointer<QTreeWidget> Presets = Unit.View->findChild<QTreeWidget*>("PresetsView");
    QCOMPARE(Presets->topLevelItemCount(), 2);
    Unit.Close();
    QVERIFY(Presets.isNull());
}

void TestVorlanViewFrame::ShowLayoutToggle()
{
    // isVisible is true only if all ancestors are visible too, so the view must be shown before
    // the area is checked.
    QVERIFY(Unit.Open(MakeUnit(), false));
    Unit.View->show();
    auto* Box = Unit.View->findChild<QCheckBox*>("SimulatorCheckBox");
    auto* Area = Unit.View->findChild<QWidget*>("SimulatorLayoutWidget");
    QVERIFY(Area->isVisible());
    QTest::mouseClick(Box, Qt::LeftButton);
    QVERIFY(!Box->isChecked());
    QVERIFY(!Area->isVisible());
    QTest::mouseClick(Box, Qt::LeftButton);
    QVERIFY(Area->isVisible());
}

void TestVorlanViewFrame::RefreshBatchesEvents_data()
{
    QTest::addColumn<QList<int>>("Types");
    QTest::addColumn<int>("PresetReads");
    QTest::addColumn<int>("StateReads");
    QTest::addColumn<int>("AssetReads");
    QTest::addColumn<int>("TimeCodeReads");

    // A presets pass reads the list once and the states once for the redraw; a
    // preset-states pass reads both itself; a time-code pass reads the states, one
    // time code per playing preset, and the lists again for the redraw.
    QTest::newRow("presets") << QList<int>{Vorlan::VORLAN_STATE_PRESETS} << 1 << 1 << 0 << 0;
    QTest::newRow("preset states") << QList<int>{Vorlan::VORLAN_STATE_PRESETSTATES} << 1 << 1 << 0 << 0;
    QTest::newRow("assets") << QList<int>{Vorlan::VORLAN_STATE_ASSETS} << 0 << 0 << 1 << 0;
    QTest::newRow("hardware state") << QList<int>{Vorlan::VORLAN_STATE_HWSTATE} << 0 << 0 << 0 << 0;
    QTest::newRow("time code") << QList<int>{Vorlan::VORLAN_STATE_TIMECODE} << 1 << 2 << 0 << 1;
    // The types share no reads within a pass, so the counts are the sums of the rows above:
    // presets 1 + 1 + 1 = 3, states 1 + 1 + 2 = 4, assets 1, time codes 1.
    QTest::newRow("all five in one pass") << QList<int>{1, 2, 3, 4, 5} << 3 << 4 << 1 << 1;
}

void TestVorlanViewFrame::RefreshBatchesEvents()
{
    QFETCH(QList<int>, Types);
    QFETCH(int, PresetReads);
    QFETCH(int, StateReads);
    QFETCH(int, AssetReads);
    QFETCH(int, TimeCodeReads);
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro"), MakePreset(2, "Loop")})));
    // One playing preset gives the time-code rows exactly one time code to read. Taking it raises
    // events of its own, so these are waited for and drained by a refresh before the counters are
    // reset; otherwise they would add to the counts below.
    Unit.Session()->GetSession()->Take(2);
    VorlanSim::WaitForEvents();
    Unit.Refresh();
    VorlanSim::ResetCallCounts();

    // Five of each, delivered by the library's own thread.
    for (int Type : Types)
        VorlanSim::FireEvent(UnitIP, static_cast<Vorlan::StateEventType>(Type), 5);
    Unit.Refresh();
    QCOMPARE(Rig::Calls("GetPresets"), PresetReads);
    QCOMPARE(Rig::Calls("GetPresetStates"), StateReads);
    QCOMPARE(Rig::Calls("GetAssets"), AssetReads);
    QCOMPARE(Rig::Calls("GetTimeCode"), TimeCodeReads);

    // The pass took every bit: the next tick reads nothing.
    VorlanSim::ResetCallCounts();
    Unit.Refresh();
    for (const char* Operation : {"GetPresets", "GetPresetStates", "GetAssets", "GetTimeCode"})
        QCOMPARE(Rig::Calls(Operation), 0);
}

void TestVorlanViewFrame::RefreshRedrawsFromUnit()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro")})));
    auto* Presets = Unit.View->findChild<QTreeWidget*>("PresetsView");
    QCOMPARE(Presets->topLevelItemCount(), 1);

    // Another operator adds a preset; the unit reports it and the next tick shows it.
    VorlanSim::PutPreset(UnitIP, MakePreset(7, "Finale", 1));
    Unit.Refresh();
    QCOMPARE(Presets->topLevelItemCount(), 2);
    // Column 2 is the name. Preset 7 lands in row 1: rows follow the list, not the preset number.
    QCOMPARE(Presets->topLevelItem(1)->text(2), QString("Finale"));
}

void TestVorlanViewFrame::RefreshIgnoresTypeZero()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro")})));
    // Tries both ways in: the static callback, which receives the view as its context pointer, and
    // the setter itself. Neither the invalid type nor 40, which is above the types in use, may
    // cause a read.
    VorlanView::OnStateEvent(Vorlan::VORLAN_STATE_INVALID, Unit.View.get());
    Unit.View->SetViewUpdateFlag(static_cast<Vorlan::StateEventType>(40));
    Unit.Refresh();
    QCOMPARE(Rig::Calls("GetPresets"), 0);
    QCOMPARE(Rig::Calls("GetPresetStates"), 0);
}

void TestVorlanViewFrame::FailedReadDropsBits()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro")})));
    auto* Presets = Unit.View->findChild<QTreeWidget*>("PresetsView");

    VorlanSim::PutPreset(UnitIP, MakePreset(2, "Second", 1));
    VorlanSim::FailNext(UnitIP, "GetPresets", 1);
    Unit.Refresh();
    // A refused call is counted too, so 1 means the read was tried. The table keeps its old row
    // instead of being emptied.
    QCOMPARE(Rig::Calls("GetPresets"), 1);
    QCOMPARE(Presets->topLevelItemCount(), 1);

    // The bit went with the failed pass: nothing is read again until a new event.
    Unit.Refresh();
    QCOMPARE(Rig::Calls("GetPresets"), 1);
    QCOMPARE(Presets->topLevelItemCount(), 1);

    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETS);
    Unit.Refresh();
    // The second preset was in the unit all along; the new event only makes the view read the list
    // again.
    QCOMPARE(Presets->topLevelItemCount(), 2);
}

// Presets are handled before assets in a pass, and a failed preset read ends the pass, so the
// pending asset change is not read either.
void TestVorlanViewFrame::FailedPresetReadSkipsAssets()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro")})));
    auto* Assets = Unit.View->findChild<QTreeWidget*>("AssetsView");
    QCOMPARE(Assets->topLevelItemCount(), 0);

    Vorlan::Asset Clip;
    Clip.FullPath = "C:\\Assets\\late.mov";
    Clip.Checksum = "late";
    Clip.Status = Vorlan::VORLAN_ASSETSTATE_READY;
    VorlanSim::PutAsset(UnitIP, Clip);
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETS);
    VorlanSim::FailNext(UnitIP, "GetPresets", 1);
    Unit.Refresh();
    QCOMPARE(Rig::Calls("GetAssets"), 0);
    QCOMPARE(Assets->topLevelItemCount(), 0);

    // Both bits went with the failed pass.
    Unit.Refresh();
    QCOMPARE(Rig::Calls("GetAssets"), 0);
    // The counters weren't reset in between: this 1 is the refused call of the first tick, and the
    // second tick added none.
    QCOMPARE(Rig::Calls("GetPresets"), 1);
}

void TestVorlanViewFrame::FailedTimeCodeLeavesPresetOut()
{
    Vorlan::Preset A = MakePreset(1, "A", 0);
    Vorlan::Preset B = MakePreset(2, "B", 1);
    QVERIFY(Unit.Open(MakeUnit({A, B})));
    auto* Presets = Unit.View->findChild<QTreeWidget*>("PresetsView");
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        H->GetSession()->Take(1);
        H->GetSession()->Take(2);
    }
    VorlanSim::Advance(5000);
    Unit.Refresh();
    // Column 4 shows the remaining time of a playing preset: 30 s long, 5 s played, 25 s left.
    QCOMPARE(Presets->topLevelItem(0)->text(4), QString("00:00:25"));
    VorlanSim::ResetCallCounts();

    // The rebuild puts the lengths back; then the first playing preset's time code is
    // refused, so only the second row shows its remaining time.
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETSTATES);
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_TIMECODE);
    VorlanSim::FailNext(UnitIP, "GetTimeCode", 1);
    Unit.Refresh();
    // Two calls show that the refusal skips only its own preset and the loop goes on to the next.
    QCOMPARE(Rig::Calls("GetTimeCode"), 2);
    QCOMPARE(Presets->topLevelItem(0)->text(4), QString("00:00:30"));
    QCOMPARE(Presets->topLevelItem(1)->text(4), QString("00:00:25"));
}

void TestVorlanViewFrame::EventDuringPassWaitsForNextTick()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro")})));

    // The library reports an asset change while the preset redraw lets events run.
    bool Ran = false;
    QObject Context; // cancels the timer should the pass never process events
    // A zero timer fires only when events are processed, so Ran shows that the pass did so.
    // Waiting inside the callback makes sure the asset bit is set before the pass resumes. The
    // pass must have taken its bits beforehand, or the late one would be read too early or be
    // lost. Ran is declared before Context and so outlives it.
    QTimer::singleShot(0, &Context, [&Ran] {
        VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_ASSETS);
        VorlanSim::WaitForEvents();
        Ran = true;
    });
    VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETS);
    Unit.Refresh();
    QVERIFY(Ran);
    QCOMPARE(Rig::Calls("GetPresets"), 1);
    QCOMPARE(Rig::Calls("GetAssets"), 0);

    // It stayed pending: the next tick reads the assets, and only them.
    Unit.Refresh();
    QCOMPARE(Rig::Calls("GetAssets"), 1);
    QCOMPARE(Rig::Calls("GetPresets"), 1);
}

void TestVorlanViewFrame::RefreshWithoutSessionDropsBits()
{
    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Intro")}), false));
    // The bit is set while the session still exists and the session is deleted afterwards, so the
    // refresh has work pending but nobody to ask.
    Unit.View->SetViewUpdateFlag(Vorlan::VORLAN_STATE_PRESETS);
    QVERIFY(Unit.Registry->DeleteSessionByGUID(UnitGUID));
    Unit.Refresh();
    QCOMPARE(Rig::Calls("GetPresets"), 0);
}

void TestVorlanViewFrame::SessionHandleFollowsRegistry()
{
    QVERIFY(Unit.Open(MakeUnit(), false));
    {
        SessionHandle Handle = Unit.View->GetSessionHandle();
        QVERIFY(Handle.GetSession());
        QCOMPARE(QString::fromStdString(Handle.GetSession()->GetHost()), QString::fromStdString(UnitIP));
        // The registry counts a handle for as long as the object lives; leaving the scope brings
        // the count back to 0.
        QCOMPARE(Unit.Registry->LiveHandleCount(), 1);
    }
    QCOMPARE(Unit.Registry->LiveHandleCount(), 0);

    QVERIFY(Unit.Registry->DeleteSessionByGUID(UnitGUID));
    SessionHandle Empty = Unit.View->GetSessionHandle();
    QVERIFY(!Empty.GetSession());
    // Empty is still alive here, yet a handle without a session isn't counted.
    QCOMPARE(Unit.Registry->LiveHandleCount(), 0);
}

void TestVorlanViewFrame::StatusTexts_data()
{
    QTest::addColumn<bool>("Online");
    QTest::addColumn<bool>("ReadFails");
    // A column of this type works only because the type is declared as a metatype at the top.
    QTest::addColumn<Vorlan::KonaHardwareState>("State");
    QTest::addColumn<QString>("Expected");

    // Adds "fps" whatever the rate text is, so the unknown rate is expected as "Unknownfps". The
    // two spaces before the @ in the rows belong to the expected text.
    const auto Rgb = [](const char* Body) {
        return QString("Video Mode: <b><font color=\"#00cd00\"> ") + Body + "fps</font></b>";
    };
    // Mixed modes show that the order of outputs is kept: 2, 1, 3, 4 read as 1080p, 720p, 2160p,
    // 1080i, and rate 3 as 25.
    QTest::newRow("four outputs in order") << true << false << Outputs({2, 1, 3, 4}, 3)
                                           << Rgb("1080p 720p 2160p 1080i  @ 25");
    QTest::newRow("unset outputs") << true << false << Outputs({}, 8) << Rgb("Invalid Invalid Invalid Invalid  @ 60");
    QTest::newRow("unknown mode and rate") << true << false << Outputs({2, 77, 2, 2}, 99)
                                           << Rgb("1080p Unknown 1080p 1080p  @ Unknown");
    QTest::newRow("read fails") << true << true << Outputs({2, 2, 2, 2}, 3)
                                << "Error fetching unit status. Check connection.";
    QTest::newRow("off line") << false << false << Outputs({2, 2, 2, 2}, 3)
                              << "<b><font color=\"#cd0000\">Disconnected from server</font></b>";
}

void TestVorlanViewFrame::StatusTexts()
{
    QFETCH(bool, Online);
    QFETCH(bool, ReadFails);
    QFETCH(Vorlan::KonaHardwareState, State);
    QFETCH(QString, Expected);
    VorlanSim::UnitConfig Config = MakeUnit();
    Config.HWState = State;
    QVERIFY(Unit.Open(Config, false));
    auto* Label = Unit.View->findChild<QLabel*>("StatusLabel");

    VorlanSim::SetOnline(UnitIP, Online);
    // The failure is used up by the first tick, so the second one can read normally.
    if (ReadFails)
        VorlanSim::FailNext(UnitIP, "GetKonaHardwareState", 1);
    FireStatusTick(Unit.View.get());
    QCOMPARE(Label->text(), Expected);

    // Whatever this tick showed, the next one still reads and shows the unit.
    VorlanSim::SetOnline(UnitIP, true);
    // For the off-line row the session stays down until a reconnect check runs, so the unit being
    // back isn't enough. In the other rows the session is up and the check does nothing.
    FireReconnectTimer(Unit.Timer("ReconnectTimer"));
    // This state differs from that of every row, so a label left over from the first tick can't
    // pass.
    VorlanSim::SetHardwareState(UnitIP, Outputs({1, 1, 1, 1}, 5));
    FireStatusTick(Unit.View.get());
    QCOMPARE(Label->text(), QString("Video Mode: <b><font color=\"#00cd00\"> 720p 720p 720p 720p  @ 30fps</font></b>"));
}

void TestVorlanViewFrame::StatusFollowsTimer()
{
    QVERIFY(Unit.Open(MakeUnit(), false));
    auto* Label = Unit.View->findChild<QLabel*>("StatusLabel");
    // QTRY_VERIFY keeps the event loop running while it waits, which lets the view's own timer
    // fire. Seeing the video mode first ensures the later text is a change.
    QTRY_VERIFY(Label->text().startsWith("Video Mode: "));

    // The real 250 ms timer writes the disconnected text on its own.
    VorlanSim::SetOnline(UnitIP, false);
    // One second leaves room for about four ticks of 250 ms.
    QTRY_COMPARE_WITH_TIMEOUT(Label->text(), QString("<b><font color=\"#cd0000\">Disconnected from server</font></b>"),
                              1000);
}

void TestVorlanViewFrame::ReconnectWhenDown()
{
    QVERIFY(Unit.Open(MakeUnit(), false));
    auto* Label = Unit.View->findChild<QLabel*>("StatusLabel");
    QTimer* Check = Unit.Timer("ReconnectTimer");

    // While connected the check asks nothing of the unit.
    FireReconnectTimer(Check);
    QCOMPARE(Rig::Calls("Reconnect"), 0);

    VorlanSim::SetOnline(UnitIP, false);
    FireReconnectTimer(Check);
    // The unit is still off line, so this attempt fails, but it is counted. The next one makes 2.
    QCOMPARE(Rig::Calls("Reconnect"), 1);

    // Back on line, the session stays down until the next check reconnects it.
    VorlanSim::SetOnline(UnitIP, true);
    // The status tick only reports the connection; it doesn't try to restore it.
    FireStatusTick(Unit.View.get());
    QVERIFY(Label->text().contains("Disconnected from server"));
    FireReconnectTimer(Check);
    QCOMPARE(Rig::Calls("Reconnect"), 2);
    FireStatusTick(Unit.View.get());
    QCOMPARE(Label->text(), QString("Video Mode: <b><font color=\"#00cd00\"> 1080p 1080p 1080p 1080p  @ 25fps</font></b>"));
}

void TestVorlanViewFrame::DroppedSessionKeepsStatus()
{
    QVERIFY(Unit.Open(MakeUnit(), false));
    auto* Label = Unit.View->findChild<QLabel*>("StatusLabel");
    FireStatusTick(Unit.View.get());
    const QString Before = Label->text();
    QVERIFY(Before.startsWith("Video Mode: "));

    QVERIFY(Unit.Registry->DeleteSessionByGUID(UnitGUID));
    // With the unit off line as well, a tick that still reached a session would change the label
    // to the disconnected text. An unchanged label shows that the tick left it alone.
    VorlanSim::SetOnline(UnitIP, false);
    FireStatusTick(Unit.View.get());
    FireReconnectTimer(Unit.Timer("ReconnectTimer"));
    QCOMPARE(Label->text(), Before);
    QCOMPARE(Rig::Calls("Reconnect"), 0);
}

// Supplies main with the application object that widgets need. The moc file has to be included
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestVorlanViewFrame)
#include "tst_vorlanview_frame.moc"
