// How a unit view shows time: colour words, remaining times in the table and the
// seek box, the timeline and level meters of the selected preset, and the base
// display of a newly selected preset.
#include "playheadwidget.h"
#include "viewfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <QtTest>

using namespace ViewFixture;

namespace
{
constexpr int TimeColumn = 4;
// 27:46:40 long, shown wrapped as 03:46:40.
constexpr int Clip = 100000000;

} // namespace

class TestTimeCodes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Unit.Close(); }

    void ColourWords_data();
    void ColourWords();
    void SelectedPresetFollowsTimeCode_data();
    void SelectedPresetFollowsTimeCode();
    void OtherPresetsOnlyTheirRow();
    void RefreshDeliversTimeCodes();
    void BatchReadsFail_data();
    void BatchReadsFail();
    void SeekBoxLeftAloneWhileFocused();
    void HeadLeftAloneWhileDragged();
    void BaseDisplayOnSelection();

private:
    // Preset 1 (the unit's selection) and preset 2 on long clips.
    void Open(int Out1 = 0, int In2 = 0, int Out2 = 0, int Clip2 = Clip)
    {
        VorlanSim::UnitConfig Config = MakeUnit();
        Vorlan::Preset First = MakePreset(1, "First", 0);
        First.OutPosition = Out1;
        AddClip(Config, First, "C:\\Assets\\first.mov", Clip);
        Vorlan::Preset Second = MakePreset(2, "Second", 1);
        Second.InPosition = In2;
        Second.OutPosition = Out2;
        AddClip(Config, Second, "C:\\Assets\\second.mov", Clip2);
        Config.Presets = {First, Second};
        Config.SelectedPK = 1;
        QVERIFY(Unit.Open(Config));
    }
    void Show()
    {
        Unit.View->resize(1600, 900);
        Unit.View->show();
        QApplication::setActiveWindow(Unit.View.get());
        QVERIFY(QTest::qWaitForWindowActive(Unit.View.get()));
        Unit.Refresh();
    }
    QTreeWidgetItem* RowOf(int PK) const
    {
        const QList<QTreeWidgetItem*> Hits =
            Unit.View->PresetsView->findItems(QString::number(PK), Qt::MatchFixedString, 1);
        return Hits.isEmpty() ? nullptr : Hits.first();
    }
    PlayHeadWidget* Timeline() const { return Unit.View->findChild<PlayHeadWidget*>(); }
    // The inside of the view's timeline bar, next to a bare timeline of the same size set to the given times.
    bool TimelineLooks(int TRT, int Time, int In, int Out, bool ShowHead) const
    {
        // Grabbing lays the hidden view out, so the bar has its real size only after it.
        const QImage Shown = Timeline()->grab().toImage();
        PlayHeadWidget Reference(nullptr);
        // Fixed, or the hidden widget is laid out to its size hint when grabbed.
        Reference.setFixedSize(Shown.size());
        Reference.SetBaseTimes(TRT, Time);
        Reference.SetTrim(In, Out);
        Reference.SetShowPlayHead(ShowHead);
        // The bar's height, from the trim grabbers' inner halves inwards: no background shows there.
        const QRect Inside(8, 25, Shown.width() - 16, 10);
        // Converted after cutting: Qt converts large images on its thread pool.
        const auto Strip = [&Inside](const QImage& Image) {
            return Image.copy(Inside).convertToFormat(QImage::Format_ARGB32);
        };
        return Strip(Shown) == Strip(Reference.grab().toImage());
    }
    QString RowTime(int PK) const { return RowOf(PK)->text(TimeColumn); }
    QColor RowColour(int PK) const { return RowOf(PK)->foreground(TimeColumn).color(); }

    Rig Unit;
};

void TestTimeCodes::ColourWords_data()
{
    QTest::addColumn<int>("Time");
    QTest::addColumn<QString>("Word");

    QTest::newRow("21000") << 21000 << "white";
    QTest::newRow("20999") << 20999 << "yellow";
    QTest::newRow("11001") << 11001 << "yellow";
    QTest::newRow("11000") << 11000 << "red";
    QTest::newRow("0") << 0 << "red";
    QTest::newRow("-500") << -500 << "red";
}

void TestTimeCodes::ColourWords()
{
    QFETCH(int, Time);
    QFETCH(QString, Word);
    QCOMPARE(VorlanView::RemainingTimeToColor(Time), Word);
}

void TestTimeCodes::SelectedPresetFollowsTimeCode_data()
{
    QTest::addColumn<int>("Out");
    QTest::addColumn<int>("Time");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Word");

    QTest::newRow("before the out point") << 10000 << 40000 << "00:00:30" << "white";
    QTest::newRow("past the out point") << 10000 << 9000 << "23:59:59" << "red";
    QTest::newRow("hours") << 0 << 3725000 << "01:02:05" << "white";
    QTest::newRow("milliseconds dropped") << 0 << 999 << "00:00:00" << "red";
    QTest::newRow("wraps at a day") << 0 << 90000000 << "01:00:00" << "white";
    QTest::newRow("warning") << 5000 << 20000 << "00:00:15" << "yellow";
}

void TestTimeCodes::SelectedPresetFollowsTimeCode()
{
    QFETCH(int, Out);
    QFETCH(int, Time);
    QFETCH(QString, Text);
    QFETCH(QString, Word);

    Open(Out);
    Unit.View->AcceptTimeCodes({{1, MakeTimeCode(1, Time, {37, 81})}});

    QCOMPARE(RowTime(1), Text);
    QCOMPARE(RowColour(1), QColor(Word));
    QCOMPARE(Unit.View->SeekBox->text(), Text);
    QCOMPARE(Unit.View->SeekBox->styleSheet(), "color: " + Word + ";");
    QCOMPARE(Timeline()->GetHead(), Time);
    QCOMPARE(Unit.View->LChannelVol->value(), 37);
    QCOMPARE(Unit.View->RChannelVol->value(), 81);
    QCOMPARE(Rig::Calls("SeekTo") + Rig::Calls("UpdatePreset"), 0);
}

void TestTimeCodes::OtherPresetsOnlyTheirRow()
{
    Open();
    Unit.View->AcceptTimeCodes({{1, MakeTimeCode(1, 60000, {10, 20})}});
    const QString BoxText = Unit.View->SeekBox->text();

    Unit.View->AcceptTimeCodes({{2, MakeTimeCode(2, 15000, {90, 90})}});
    QCOMPARE(RowTime(2), QString("00:00:15"));
    QCOMPARE(RowColour(2), QColor("yellow"));
    // The selected preset's displays stay with its own time code.
    QCOMPARE(Unit.View->SeekBox->text(), BoxText);
    QCOMPARE(Timeline()->GetHead(), 60000);
    QCOMPARE(Unit.View->LChannelVol->value(), 10);
    QCOMPARE(RowTime(1), QString("00:01:00"));
}

void TestTimeCodes::RefreshDeliversTimeCodes()
{
    Open(10000);
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        H->GetSession()->Take(1);
        H->GetSession()->SeekTo(1, 40000);
    }
    Unit.Refresh();
    QCOMPARE(RowTime(1), QString("00:00:30"));
    QCOMPARE(Unit.View->SeekBox->text(), QString("00:00:30"));
    QCOMPARE(Timeline()->GetHead(), 40000);
}

void TestTimeCodes::BatchReadsFail_data()
{
    QTest::addColumn<QString>("Failing");
    QTest::newRow("presets") << "GetPresets";
    QTest::newRow("states") << "GetPresetStates";
}

void TestTimeCodes::BatchReadsFail()
{
    QFETCH(QString, Failing);

    Open();
    Unit.View->AcceptTimeCodes({{1, MakeTimeCode(1, 60000, {10, 20})}});

    // Nothing is shown from a batch whose presets or states cannot be read.
    VorlanSim::FailNext(UnitIP, Failing.toStdString(), 1);
    Unit.View->AcceptTimeCodes({{1, MakeTimeCode(1, 15000, {90, 90})}, {2, MakeTimeCode(2, 15000)}});
    QCOMPARE(RowTime(1), QString("00:01:00"));
    QCOMPARE(RowTime(2), QString("03:46:40"));
    QCOMPARE(Unit.View->SeekBox->text(), QString("00:01:00"));
    QCOMPARE(Unit.View->LChannelVol->value(), 10);

    // An empty batch still reads both lists and changes nothing.
    VorlanSim::ResetCallCounts();
    Unit.View->AcceptTimeCodes({});
    QCOMPARE(Rig::Calls("GetPresets"), 1);
    QCOMPARE(Rig::Calls("GetPresetStates"), 1);
    QCOMPARE(Unit.View->SeekBox->text(), QString("00:01:00"));
}

void TestTimeCodes::SeekBoxLeftAloneWhileFocused()
{
    Open();
    Show();
    Unit.View->AcceptTimeCodes({{1, MakeTimeCode(1, 60000)}});
    QCOMPARE(Unit.View->SeekBox->styleSheet(), QString("color: white;"));

    QLineEdit* Box = Unit.View->SeekBox;
    Box->setFocus();
    Box->clear();
    QTest::keyClicks(Box, "1:2");

    Unit.View->AcceptTimeCodes({{1, MakeTimeCode(1, 5000)}});
    QCOMPARE(Box->text(), QString("1:2"));
    QCOMPARE(Box->styleSheet(), QString("color: white;"));
    // Everything else still follows.
    QCOMPARE(RowTime(1), QString("00:00:05"));
    QCOMPARE(Timeline()->GetHead(), 5000);

    // A new selection leaves the box alone too.
    QTreeWidget* Table = Unit.View->PresetsView;
    Table->setCurrentItem(RowOf(2));
    QCOMPARE(VorlanSim::SelectedPK(UnitIP), 2);
    QCOMPARE(Box->text(), QString("1:2"));
    QCOMPARE(Unit.View->Times->text(), QString("03:46:40"));
}

void TestTimeCodes::HeadLeftAloneWhileDragged()
{
    Open(0, 0, 0, 60000);
    // Preset 2, 60 s long, is the selection here; the head sits in its middle.
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        H->GetSession()->SelectPreset(2);
    }
    Show();
    Unit.View->AcceptTimeCodes({{2, MakeTimeCode(2, 30000)}});
    PlayHeadWidget* Bar = Timeline();
    QCOMPARE(Bar->GetHead(), 30000);

    const QPoint Head(16 + (Bar->width() - 32) / 2, 30);
    QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, Head);
    QVERIFY(Bar->isSliderDown());

    // An out point set elsewhere meanwhile: the trim follows, the held head stays.
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        std::vector<Vorlan::Preset> Presets;
        QVERIFY(H->GetSession()->GetPresets(Presets) == Vorlan::VORLAN_STATUS_OK);
        for (Vorlan::Preset& P : Presets)
            if (P.PK == 2)
            {
                P.OutPosition = 5000;
                QVERIFY(H->GetSession()->UpdatePreset(P) == Vorlan::VORLAN_STATUS_OK);
            }
    }
    Unit.View->AcceptTimeCodes({{2, MakeTimeCode(2, 10000)}});
    QCOMPARE(Bar->GetHead(), 30000);
    QCOMPARE(Unit.View->SeekBox->text(), QString("00:00:05"));
    QVERIFY(TimelineLooks(60000, 30000, 60000, 5000, true));
    QVERIFY(!TimelineLooks(60000, 30000, 60000, 0, true));

    QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, Head);
    Unit.View->AcceptTimeCodes({{2, MakeTimeCode(2, 10000)}});
    QCOMPARE(Bar->GetHead(), 10000);
    // Holding the head is no seek.
    QCOMPARE(Rig::Calls("SeekTo"), 0);
}

void TestTimeCodes::BaseDisplayOnSelection()
{
    // Preset 2: 60 s with no trim, stopped; preset 1 plays.
    Open(0, 0, 0, 60000);
    {
        std::unique_ptr<SessionHandle> H = Unit.Session();
        H->GetSession()->Take(1);
    }
    Unit.Refresh();
    Unit.View->AcceptTimeCodes({{1, MakeTimeCode(1, 45000)}});
    QCOMPARE(Unit.View->SeekBox->text(), QString("00:00:45"));

    QTreeWidget* Table = Unit.View->PresetsView;
    Table->setCurrentItem(RowOf(2));
    QCOMPARE(VorlanSim::SelectedPK(UnitIP), 2);
    QCOMPARE(Unit.View->Times->text(), QString("00:01:00"));
    QCOMPARE(Unit.View->SeekBox->text(), QString("00:01:00"));
    QCOMPARE(Unit.View->SeekBox->styleSheet(), QString("color: white;"));
    // A stopped preset puts the head at its in point, the clip's start, and hides it.
    QCOMPARE(Timeline()->GetHead(), 60000);
    QVERIFY(TimelineLooks(60000, 60000, 60000, 0, false));
    QVERIFY(!TimelineLooks(60000, 60000, 60000, 0, true));

    // Back to the playing one: its length shows, the box and head wait for its next time code.
    Table->setCurrentItem(RowOf(1));
    QCOMPARE(Unit.View->Times->text(), QString("03:46:40"));
    QCOMPARE(Unit.View->SeekBox->text(), QString("00:01:00"));
    QCOMPARE(Timeline()->GetHead(), 60000);
    QVERIFY(TimelineLooks(60000, 60000, 60000, 0, true));
}

QTEST_MAIN(TestTimeCodes)
#include "tst_timecodes.moc"
