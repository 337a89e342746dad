// Transport of a unit view: take, pause and end, the Return and Escape keys, the
// goto buttons, the seek box, the timeline's steps and seeks, and the trim commands.
#include "playheadwidget.h"
#include "viewfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace ViewFixture;

namespace
{
// Long enough that every time the seek box can give stays inside the clip.
constexpr int LongClip = 100000000;
// Two minutes. Positions count down to the clip's end, so this value is the clip's start and 0 its
// end.
constexpr int ShortClip = 120000;
} // namespace

// Runs each action against a simulated unit and checks what reached it, by call counts and by the
// unit's own state, beside what the view shows. A test calls Open, then Play to set the scene,
// then Show, which brings the view up to date and zeroes the counts; only then does it act.
// Calling Play after Show would add its own commands to those counted.
class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // the next can open a unit afresh.
    void cleanup() { Unit.Close(); }

    void SeekBoxReturn_data();
    void SeekBoxReturn();
    void LeavingSeekBoxDoesNotSeek();
    void ReturnPausesPlayingAndTakesStopped_data();
    void ReturnPausesPlayingAndTakesStopped();
    void EscapeEndsEverySelected();
    void ButtonsActOnEverySelected_data();
    void ButtonsActOnEverySelected();
    void GotoOffsets_data();
    void GotoOffsets();
    void ArrowSteps_data();
    void ArrowSteps();
    void ClickOnTimelineSeeks();
    void TrimCommands_data();
    void TrimCommands();
    void NothingWithoutSelectedRow_data();
    void NothingWithoutSelectedRow();

private:
    // Presets 1 (out point Out1) and 2 on clips of the given lengths; the unit selects 1.
    void Open(int Clip1, int Out1, int Clip2 = ShortClip)
    {
        VorlanSim::UnitConfig Config = MakeUnit();
        Vorlan::Preset First = MakePreset(1, "First", 0);
        First.OutPosition = Out1;
        AddClip(Config, First, "C:\\Assets\\first.mov", Clip1);
        Vorlan::Preset Second = MakePreset(2, "Second", 1);
        AddClip(Config, Second, "C:\\Assets\\second.mov", Clip2);
        Config.Presets = {First, Second};
        Config.SelectedPK = 1;
        // A failing QVERIFY returns from this helper only; the calling test is marked as failed
        // but runs on.
        QVERIFY(Unit.Open(Config));
    }
    // Shown and active, so that the window-wide shortcuts and keyboard focus work.
    void Show()
    {
        Unit.View->resize(1600, 900);
        Unit.View->show();
        QApplication::setActiveWindow(Unit.View.get());
        QVERIFY(QTest::qWaitForWindowActive(Unit.View.get()));
        // Whatever the event loop refreshed meanwhile is not what a test counts.
        Unit.Refresh();
        // Must come last: it also wipes the Take, SeekTo and Pause calls that Play made before.
        VorlanSim::ResetCallCounts();
    }
    // Started (and paused) by another console, without the view hearing of it yet.
    void Play(int PK, int Position, bool Paused = false)
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        // The null check comes first, so a missing session fails the test instead of being
        // dereferenced.
        QVERIFY(H && H->GetSession()->Take(PK) == Vorlan::VORLAN_STATUS_OK);
        // A negative position means no seek: Play(1, -1) leaves the preset where Take put it.
        if (Position >= 0)
            QVERIFY(H->GetSession()->SeekTo(PK, Position) == Vorlan::VORLAN_STATUS_OK);
        // Pause toggles, so this relies on the preset running after the Take above; one call then
        // pauses it.
        if (Paused)
            QVERIFY(H->GetSession()->Pause(PK) == Vorlan::VORLAN_STATUS_OK);
    }
    // Asks the simulated unit and not the view, so it shows what a command really did. An unknown
    // PK gives a default state, not a failure.
    Vorlan::PresetState StateOf(int PK) const
    {
        for (const Vorlan::PresetState& S : VorlanSim::PresetStates(UnitIP))
            if (S.PK == PK)
                return S;
        return Vorlan::PresetState();
    }
    Vorlan::Preset PresetOf(int PK) const
    {
        for (const Vorlan::Preset& P : Rig::UnitPresets())
            if (P.PK == PK)
                return P;
        return Vorlan::Preset();
    }
    QTreeWidgetItem* RowOf(int PK) const
    {
        // Column 1 holds the PK as text. The match is on the whole text, so 1 does not find 10.
        const QList<QTreeWidgetItem*> Hits =
            Unit.View->PresetsView->findItems(QString::number(PK), Qt::MatchFixedString, 1);
        return Hits.isEmpty() ? nullptr : Hits.first();
    }
    // The operator's own multi-row choice (the unit already selects preset 1).
    void SelectBoth()
    {
        QTreeWidget* Table = Unit.View->PresetsView;
        // Ctrl-click adds row 2 and keeps row 1, so row 1 must be selected already. Item views
        // take their mouse events on the viewport, and visualItemRect gives its coordinates.
        QTest::mouseClick(Table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          Table->visualItemRect(RowOf(2)).center());
        QCOMPARE(Table->selectedItems().size(), 2);
    }
    PlayHeadWidget* Timeline() const { return Unit.View->findChild<PlayHeadWidget*>(); }
    // The sum of all transport and trim calls since the last reset. Compared with an expected
    // total, it also reveals a command of another kind than the one tested.
    static int Commands()
    {
        int Sum = 0;
        for (const char* Op : {"Take", "Pause", "End", "SeekTo", "UpdatePreset"})
            Sum += Rig::Calls(Op);
        return Sum;
    }

    Rig Unit;
};

void TestTransport::SeekBoxReturn_data()
{
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Key");
    QTest::addColumn<int>("MS");

    // A plain int, as the column is declared: Qt Test wants the exact type, hence also the int()
    // round Key_Enter below.
    const int Return = Qt::Key_Return;
    // MS is the time before the out point. Empty or invalid input counts as 0 and is still sent,
    // as a seek to the out point itself.
    QTest::newRow("empty") << "" << Return << 0;
    QTest::newRow("seconds") << "45" << Return << 45000;
    QTest::newRow("blank then seconds") << " 7" << Return << 7000;
    QTest::newRow("90 seconds is invalid") << "90" << Return << 0;
    QTest::newRow("negative is invalid") << "-5" << Return << 0;
    // 2 * 60000 + 5 * 1000 = 125000.
    QTest::newRow("minutes and seconds") << "2:05" << Return << 125000;
    QTest::newRow("no minutes") << ":30" << Return << 30000;
    QTest::newRow("no seconds") << "1:" << Return << 60000;
    QTest::newRow("60 seconds is invalid") << "1:60" << Return << 0;
    // The 1 counts as a minute, the "a" is passed over in the colon's place, and the 30 behind the
    // real colon is not read: 60000, not 90000.
    QTest::newRow("one byte skipped after a run") << "1a:30" << Return << 60000;
    QTest::newRow("hours") << "1:02:03" << Return << 3723000;
    // 86399000 plus the out point of 5000 is 86404000, still inside LongClip.
    QTest::newRow("last second of the day") << "23:59:59" << Return << 86399000;
    QTest::newRow("24 hours is invalid") << "24:00:00" << Return << 0;
    QTest::newRow("three colons") << "1:2:3:4" << Return << 0;
    // Above 2147483647, the largest 32-bit int; it must count as invalid and not wrap round to
    // some other time.
    QTest::newRow("too large for an int") << "99999999999" << Return << 0;
    QTest::newRow("keypad Enter") << "1:30" << int(Qt::Key_Enter) << 90000;
}

void TestTransport::SeekBoxReturn()
{
    QFETCH(QString, Typed);
    QFETCH(int, Key);
    QFETCH(int, MS);

    // An out point other than 0 makes its share in the seek visible: "45" has to land on 50000,
    // not on 45000.
    Open(LongClip, 5000);
    Play(1, 1000);
    Show();

    QLineEdit* Box = Unit.View->SeekBox;
    Box->setFocus();
    // The refresh in Show may have put a time into the box, and typing would add to it.
    Box->clear();
    QTest::keyClicks(Box, Typed);
    QTest::keyClick(Box, Qt::Key(Key));

    // The box holds the time before the out point; one seek, no take or pause.
    QCOMPARE(Rig::Calls("SeekTo"), 1);
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 1), MS + 5000);
    QCOMPARE(Rig::Calls("Take"), 0);
    QCOMPARE(Rig::Calls("Pause"), 0);
    // Return hands the focus on to the timeline, where the arrow keys step. The cast gives both
    // sides of QCOMPARE the same type.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Timeline()));
    QVERIFY(StateOf(1).IsPlaying && !StateOf(1).IsPaused);
}

void TestTransport::LeavingSeekBoxDoesNotSeek()
{
    Open(LongClip, 0);
    Play(1, 1000);
    Show();

    QLineEdit* Box = Unit.View->SeekBox;
    Box->setFocus();
    Box->clear();
    QTest::keyClicks(Box, "45");
    // Losing focus makes a QLineEdit emit editingFinished just as Return does, so a seek tied to
    // that signal would show up here.
    Timeline()->setFocus();
    QVERIFY(!Box->hasFocus());
    QCOMPARE(Rig::Calls("SeekTo"), 0);
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 1), 1000);
}

void TestTransport::ReturnPausesPlayingAndTakesStopped_data()
{
    QTest::addColumn<bool>("Paused");
    QTest::newRow("paused preset resumes") << true;
    QTest::newRow("playing preset pauses") << false;
}

void TestTransport::ReturnPausesPlayingAndTakesStopped()
{
    QFETCH(bool, Paused);

    Open(ShortClip, 0);
    Play(1, 50000, Paused);
    Show();
    SelectBoth();
    Unit.View->PresetsView->setFocus();

    // Preset 1 plays (paused or not) and gets Pause, which the unit toggles; stopped 2 is taken.
    QTest::keyClick(Unit.View->PresetsView, Qt::Key_Return);
    QCOMPARE(Rig::Calls("Pause"), 1);
    QCOMPARE(Rig::Calls("Take"), 1);
    QVERIFY(StateOf(1).IsPlaying);
    // One toggle turns the starting state round: paused runs again, running is paused.
    QCOMPARE(StateOf(1).IsPaused, !Paused);
    QVERIFY(StateOf(2).IsPlaying);
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 1), 50000);
}

void TestTransport::EscapeEndsEverySelected()
{
    Open(ShortClip, 0);
    Play(1, -1);
    Play(2, -1);
    Show();
    SelectBoth();

    QTest::keyClick(Unit.View->PresetsView, Qt::Key_Escape);
    // One call for each selected preset, not one for the whole selection.
    QCOMPARE(Rig::Calls("End"), 2);
    QVERIFY(!StateOf(1).IsPlaying);
    QVERIFY(!StateOf(2).IsPlaying);
}

void TestTransport::ButtonsActOnEverySelected_data()
{
    QTest::addColumn<QString>("Button");
    QTest::addColumn<QString>("Operation");
    QTest::addColumn<bool>("PlayingBefore");
    QTest::addColumn<bool>("PlayingAfter");
    QTest::addColumn<bool>("PausedAfter");

    // The flags after the operation name are: playing before, playing after, paused after. Pause
    // and end start from playing presets, take from stopped ones.
    QTest::newRow("take") << "TakeButton" << "Take" << false << true << false;
    QTest::newRow("pause") << "PauseButton" << "Pause" << true << true << true;
    QTest::newRow("end") << "EndButton" << "End" << true << false << false;
}

void TestTransport::ButtonsActOnEverySelected()
{
    QFETCH(QString, Button);
    QFETCH(QString, Operation);
    QFETCH(bool, PlayingBefore);
    QFETCH(bool, PlayingAfter);
    QFETCH(bool, PausedAfter);

    Open(ShortClip, 0);
    if (PlayingBefore)
    {
        Play(1, -1);
        Play(2, -1);
    }
    Show();
    SelectBoth();

    auto* Pressed = Unit.View->findChild<QPushButton*>(Button);
    // Buttons are found by object name; a wrong name stops the test here and not in a click on
    // null.
    QVERIFY(Pressed);
    QTest::mouseClick(Pressed, Qt::LeftButton);
    QCOMPARE(Rig::Calls(Operation.toStdString()), 2);
    // The total equals the operation's own count, so nothing else was sent along with it.
    QCOMPARE(Commands(), 2);
    for (int PK : {1, 2})
    {
        QCOMPARE(StateOf(PK).IsPlaying, PlayingAfter);
        QCOMPARE(StateOf(PK).IsPaused, PausedAfter);
    }
}

void TestTransport::GotoOffsets_data()
{
    QTest::addColumn<QString>("Button");
    QTest::addColumn<int>("Out");
    QTest::addColumn<int>("Expected");

    QTest::newRow("goto 30 without out point") << "Goto30Button" << 0 << 30000;
    // Expected is preset 1's position, the button's offset plus the out point: 10000 + 2000 =
    // 12000.
    QTest::newRow("goto 10 before out point") << "Goto10Button" << 2000 << 12000;
}

void TestTransport::GotoOffsets()
{
    QFETCH(QString, Button);
    QFETCH(int, Out);
    QFETCH(int, Expected);

    Open(ShortClip, Out);
    Play(1, -1);
    Play(2, -1);
    Show();
    SelectBoth();

    QTest::mouseClick(Unit.View->findChild<QPushButton*>(Button), Qt::LeftButton);
    // Each preset is sought relative to its own out point (preset 2 has none).
    QCOMPARE(Rig::Calls("SeekTo"), 2);
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 1), Expected);
    // Preset 2 has no out point, so it lands on the bare offset: 12000 - 2000 = 10000.
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 2), Expected - Out);
    // The head moves at once, before any time code.
    QCOMPARE(Timeline()->GetHead(), Expected);
}

void TestTransport::ArrowSteps_data()
{
    QTest::addColumn<bool>("Paused");
    QTest::addColumn<int>("Start");
    QTest::addColumn<int>("Key");
    QTest::addColumn<int>("Expected");
    QTest::addColumn<int>("UnitAt");

    // Forward means less time left, so Right subtracts 50 and Left adds it. Expected is where the
    // head goes, UnitAt where the unit ends up. From 61000 a step right also changes the text
    // shown, from 00:01:01 to 00:01:00.
    QTest::newRow("right steps forward") << false << 61000 << int(Qt::Key_Right) << 60950 << 60950;
    QTest::newRow("left steps back") << false << 61000 << int(Qt::Key_Left) << 61050 << 61050;
    QTest::newRow("paused, right") << true << 61000 << int(Qt::Key_Right) << 60950 << 60950;
    QTest::newRow("paused, left") << true << 61000 << int(Qt::Key_Left) << 61050 << 61050;
    // Stepping back from the clip's start is sent unbounded; the unit stays at its start.
    QTest::newRow("before the start") << false << ShortClip << int(Qt::Key_Left) << ShortClip + 50 << ShortClip;
    // The head goes to 120050 while the unit stops at 120000, the only rows where the two part.
    QTest::newRow("paused, before the start") << true << ShortClip << int(Qt::Key_Left) << ShortClip + 50 << ShortClip;
}

void TestTransport::ArrowSteps()
{
    QFETCH(bool, Paused);
    QFETCH(int, Start);
    QFETCH(int, Key);
    QFETCH(int, Expected);
    QFETCH(int, UnitAt);

    Open(ShortClip, 0);
    Play(1, Start, Paused);
    Show();
    // The refresh in Show has brought the head to the unit's position; the step starts from there.
    QCOMPARE(Timeline()->GetHead(), Start);
    const QString Before = Unit.View->SeekBox->text();
    QCOMPARE(Before, QTime(0, 0).addMSecs(Start).toString("HH:mm:ss"));

    QTest::keyClick(Timeline(), Qt::Key(Key));
    QCOMPARE(Rig::Calls("SeekTo"), 1);
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 1), UnitAt);
    // The head shows the step, also where a paused preset's time code says otherwise.
    QCOMPARE(Timeline()->GetHead(), Expected);
    // A paused preset sends no time codes, so its display follows the step at once;
    // a playing one waits for the next time code.
    QCOMPARE(Unit.View->SeekBox->text(), Paused ? QTime(0, 0).addMSecs(Expected).toString("HH:mm:ss") : Before);
    // The paused display gets its new time from exactly one read of the time code.
    QCOMPARE(Rig::Calls("GetTimeCode"), Paused ? 1 : 0);
}

void TestTransport::ClickOnTimelineSeeks()
{
    Open(ShortClip, 0);
    Play(1, 100000);
    Show();

    PlayHeadWidget* Bar = Timeline();
    // Well clear of the grabbers at the start, the end and the head.
    QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, QPoint(Bar->width() * 3 / 4, 30));
    QCOMPARE(Rig::Calls("SeekTo"), 1);
    // At three quarters of the bar about a quarter of the clip is left, near 30000. The exact
    // value depends on the bar's width in pixels, so only the range is checked, and then that the
    // unit went where the head did.
    QVERIFY(Bar->GetHead() < 100000 && Bar->GetHead() > 0);
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 1), Bar->GetHead());
}

void TestTransport::TrimCommands_data()
{
    QTest::addColumn<QString>("Command");
    QTest::addColumn<int>("In");
    QTest::addColumn<int>("Out");

    // The head stands at 70000 of a 120000 clip whose out point is 5000.
    QTest::newRow("set in") << "InPointButton" << 70000 << 5000;
    // Setting one point leaves the other as it was: In stays at the 0 it was opened with, and in
    // the row above Out stays at 5000.
    QTest::newRow("set out") << "OutPointButton" << 0 << 70000;
    // An untrimmed clip runs from its full length down to 0, so the reset writes 120000 as In and
    // 0 as Out.
    QTest::newRow("reset trim") << "ResetTrimButton" << ShortClip << 0;
    QTest::newRow("timeline trim start") << "TrimStartMoved" << 40000 << 5000;
    QTest::newRow("timeline trim end") << "TrimEndMoved" << 0 << 40000;
    QTest::newRow("timeline reset") << "ResetTrim" << ShortClip << 0;
}

void TestTransport::TrimCommands()
{
    QFETCH(QString, Command);
    QFETCH(int, In);
    QFETCH(int, Out);

    Open(ShortClip, 5000);
    Play(1, 70000);
    Show();
    // The set in and set out buttons take their value from the head, so it has to stand at 70000
    // first.
    QCOMPARE(Timeline()->GetHead(), 70000);

    PlayHeadWidget* Bar = Timeline();
    // The timeline's signals are emitted directly, which tests the view's response without
    // depending on drag positions in pixels.
    if (Command == "TrimStartMoved")
        emit Bar->TrimStartMoved(40000);
    else if (Command == "TrimEndMoved")
        emit Bar->TrimEndMoved(40000);
    else if (Command == "ResetTrim")
        emit Bar->ResetTrim();
    else
        QTest::mouseClick(Unit.View->findChild<QPushButton*>(Command), Qt::LeftButton);

    QCOMPARE(Rig::Calls("UpdatePreset"), 1);
    // Read back from the unit, so both the values sent and their storing are checked.
    const Vorlan::Preset P = PresetOf(1);
    QCOMPARE(P.InPosition, In);
    QCOMPARE(P.OutPosition, Out);
    // The rest of the preset goes back as it was read.
    QCOMPARE(P.Name, std::string("First"));
    QCOMPARE(P.Canvases.size(), size_t(1));
}

void TestTransport::NothingWithoutSelectedRow_data()
{
    QTest::addColumn<QString>("Action");
    // The names ending in Button are object names to be clicked; the other five pick a branch of
    // their own in the test.
    for (const char* Name : {"TakeButton", "PauseButton", "EndButton", "Goto10Button", "Goto30Button", "InPointButton",
                             "OutPointButton", "ResetTrimButton", "Return", "Escape", "Left", "Right", "SeekBox"})
        QTest::newRow(Name) << QString(Name);
}

void TestTransport::NothingWithoutSelectedRow()
{
    QFETCH(QString, Action);

    Open(ShortClip, 0);
    // Preset 1 plays in the unit, so a command sent by mistake would have something to act on.
    Play(1, 60000);
    Show();
    // Clears the selection but not the view's current item, so a command that went by the current
    // row would be caught.
    Unit.View->PresetsView->clearSelection();
    Unit.View->PresetsView->setFocus();

    if (Action == "Return")
        QTest::keyClick(Unit.View->PresetsView, Qt::Key_Return);
    else if (Action == "Escape")
        QTest::keyClick(Unit.View->PresetsView, Qt::Key_Escape);
    else if (Action == "Left" || Action == "Right")
        QTest::keyClick(Timeline(), Action == "Left" ? Qt::Key_Left : Qt::Key_Right);
    else if (Action == "SeekBox")
    {
        Unit.View->SeekBox->setFocus();
        QTest::keyClicks(Unit.View->SeekBox, "10");
        QTest::keyClick(Unit.View->SeekBox, Qt::Key_Return);
    }
    else
        QTest::mouseClick(Unit.View->findChild<QPushButton*>(Action), Qt::LeftButton);

    // Show zeroed the counts, so a single command of any of the five kinds fails this.
    QCOMPARE(Commands(), 0);
    QVERIFY(StateOf(1).IsPlaying);
    // The preset still stands where Play put it, so nothing moved it by a way that Commands does
    // not count.
    QCOMPARE(VorlanSim::PlayPosition(UnitIP, 1), 60000);
}

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
