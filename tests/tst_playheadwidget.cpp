// The timeline scrub bar: geometry, painting, mouse, keys and context menu, driven as the operator does.
#include "playheadwidget.h"
#include "streamcapture.h"

#include <QtTest>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include <climits>
#include <iostream>
#include <memory>

namespace
{

// 800 pixels wide, so the bar is (16, 24, 768, 12); 60 s clip, head 30 s in, trim 10 s to 50 s elapsed.
struct ExampleTimeline
{
    // SetBaseTimes comes before SetTrim, which refuses to work without a running time. The times
    // passed in are remaining times: 50000 and 10000 left of 60000 are the trim points 10 s and 50
    // s elapsed. One bar pixel is 60000 / 768 = 78.125 ms.
    explicit ExampleTimeline(bool ShowHead = false, QWidget* Parent = nullptr) : Widget(Parent)
    {
        Widget.resize(800, 40);
        Widget.SetBaseTimes(60000, 30000);
        Widget.SetTrim(50000, 10000);
        Widget.SetShowPlayHead(ShowHead);
        Widget.show();
    }
    PlayHeadWidget Widget;
};

// sendEvent calls the handler directly and returns when it is done, so callers can check signals
// and state on the next line without running the event loop.
void SendMouse(QWidget& W, QEvent::Type Type, QPoint Pos, Qt::MouseButton Button, Qt::MouseButtons Held)
{
    QMouseEvent Event(Type, Pos, W.mapToGlobal(Pos), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(&W, &Event);
}

// In Qt the held buttons of a press already include the one going down, so Button is added to
// AlsoHeld. A widget that tests the held set would otherwise miss the press.
void Press(QWidget& W, QPoint Pos, Qt::MouseButton Button = Qt::LeftButton, Qt::MouseButtons AlsoHeld = {})
{
    SendMouse(W, QEvent::MouseButtonPress, Pos, Button, AlsoHeld | Button);
}

// The held buttons of a release no longer include the released one; here nothing stays down.
void Release(QWidget& W, QPoint Pos, Qt::MouseButton Button = Qt::LeftButton)
{
    SendMouse(W, QEvent::MouseButtonRelease, Pos, Button, Qt::NoButton);
}

// Moves without a button held only arrive with mouse tracking on.
void Move(QWidget& W, QPoint Pos, Qt::MouseButtons Held = Qt::NoButton)
{
    // A move is caused by no button, so Button is NoButton and a drag shows only in Held.
    SendMouse(W, QEvent::MouseMove, Pos, Qt::NoButton, Held);
}

// Inspects the context menu from inside its modal loop, then picks an item or closes it.
struct MenuProbe
{
    // Ran tells that the timer fired, SawMenu that a menu was open at that moment. Both are needed
    // to tell "no menu came" from "the probe never looked".
    bool Ran = false;
    bool SawMenu = false;
    QStringList Texts; // "-" for a separator
    QList<bool> Enabled;

    // Call this before RightClick. The open menu blocks the caller in its own event loop, and the
    // zero timer fires inside that loop. The lambda keeps a pointer to the probe, so the probe
    // must live until the timer has run. An empty Choose picks nothing.
    void Arm(const QString& Choose)
    {
        QTimer::singleShot(0, [this, Choose] {
            Ran = true;
            auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!Menu)
                return;
            SawMenu = true;
            QAction* Target = nullptr;
            for (QAction* Action : Menu->actions())
            {
                // Texts and states are recorded before the click, since choosing an item closes
                // the menu. Both lists get one entry per action, separators included, so their
                // indexes match.
                Texts << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
                Enabled << Action->isEnabled();
                if (!Choose.isEmpty() && Action->text() == Choose)
                    Target = Action;
            }
            // Clicks the item's rectangle, the way the mouse would, so a disabled item refuses the
            // choice by itself.
            if (Target)
                QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Target).center());
            // A disabled item leaves the menu open.
            if (Menu->isVisible())
                QTest::keyClick(Menu, Qt::Key_Escape);
        });
    }
};

// With a menu this returns only after the menu has closed, so an armed probe has to close it.
// Without one it returns at once and the probe's timer is still pending.
void RightClick(QWidget& W, QPoint Pos)
{
    QContextMenuEvent Event(QContextMenuEvent::Mouse, Pos, W.mapToGlobal(Pos));
    QApplication::sendEvent(&W, &Event);
}

// Counts the keys that a child lets through.
class KeyCountingHost : public QWidget
{
public:
    int KeysSeen = 0;

protected:
    // Qt offers a key event that a child ignores to its parent, so each count here is a key the
    // timeline did not accept.
    void keyPressEvent(QKeyEvent* Event) override
    {
        ++KeysSeen;
        Event->accept();
    }
};

// grab() paints the widget anew into a pixmap. It shows what paint code would draw now, not what
// is on the screen.
QRgb PixelAt(QWidget& W, int X, int Y)
{
    return W.grab().toImage().pixel(X, Y);
}

// The three portions of the bar: outside the trim, inside the trim but still to play, and inside
// the trim already played. They must match the colours the widget paints with.
const QRgb Unused = QColor("#19232D").rgb();
const QRgb Ahead = QColor("#949494").rgb();
const QRgb Elapsed = QColor("#AE602C").rgb();

} // namespace

class TestPlayHeadWidget : public QObject
{
    Q_OBJECT

    static QString HoverText(const PlayHeadWidget& W) { return W.HoverTimeText(); }
    // Start and end as the widget stores them, in elapsed time. After SetTrim(50000, 10000) on a
    // 60 s clip this gives 10000 and 50000.
    static std::pair<int32_t, int32_t> Trim(const PlayHeadWidget& W) { return {W.TrimStart, W.TrimEnd}; }

private slots:
    void settersConvertRemainingTimes();
    void pressOnBarAndGrabbers_data();
    void pressOnBarAndGrabbers();
    void dragFollowsPointerWithinTrim_data();
    void dragFollowsPointerWithinTrim();
    void hoverText_data();
    void hoverText();
    void hoverTextIsPaintedAbovePointer();
    void barPortions_data();
    void barPortions();
    void screenMatchesFreshPaint_data();
    void screenMatchesFreshPaint();
    void headShownOrHiddenRightAfterASetter_data();
    void headShownOrHiddenRightAfterASetter();
    void hoverTextGoesWhenTheMenuOpens_data();
    void hoverTextGoesWhenTheMenuOpens();
    void contextMenu_data();
    void contextMenu();
    void menuTrimMovesTrimPoint_data();
    void menuTrimMovesTrimPoint();
    void keys_data();
    void keys();
    void clickTakesKeyboard();
    void withoutTimeBase_data();
    void withoutTimeBase();
    void minimumWidthKeepsABar();
    void oddTimesFromUnit_data();
    void oddTimesFromUnit();
};

// Setters and GetHead speak in remaining time while the widget keeps elapsed time, so each value
// is turned round against the running time on its way in and out.
void TestPlayHeadWidget::settersConvertRemainingTimes()
{
    ExampleTimeline T;
    QCOMPARE(T.Widget.GetHead(), 30000);
    QCOMPARE(Trim(T.Widget), std::make_pair(10000, 50000));

    // A new running time keeps the elapsed positions, so the remaining head changes with it.
    T.Widget.SetTRT(120000);
    // The head stays 30 s into the clip; with 120 s in all, 90 s remain.
    QCOMPARE(T.Widget.GetHead(), 90000);
    Move(T.Widget, QPoint(208, 30)); // t = 30,000: inside the trim, 20 s before its end
    QCOMPARE(HoverText(T.Widget), QStringLiteral("00:00:20"));

    // SetBaseTimes replaces running time and head together, so the head comes back exactly as
    // given, whatever SetTRT left before.
    T.Widget.SetBaseTimes(60000, 1000);
    QCOMPARE(T.Widget.GetHead(), 1000);
}

// Seek is the running time less the elapsed time at the pixel, which is cut to whole milliseconds
// first. At x = 127 that is 111 * 78.125 = 8671.875, cut to 8671, and 60000 - 8671 = 51329.
void TestPlayHeadWidget::pressOnBarAndGrabbers_data()
{
    QTest::addColumn<QPoint>("Pos");
    QTest::addColumn<int>("Timecode"); // head position given to SetBaseTimes
    QTest::addColumn<bool>("ShowHead");
    QTest::addColumn<int>("Button");
    QTest::addColumn<int>("AlsoHeld");
    QTest::addColumn<int>("Seek"); // ScrubBarMoved payload, -1 for none
    QTest::addColumn<bool>("HeadHeld");

    const int L = Qt::LeftButton;
    // Grabbers: trim start (128, 22, 16, 16), trim end (656, 22, 16, 16), play head (390, 20, 20, 20).
    QTest::newRow("bar, no grabber") << QPoint(208, 30) << 30000 << false << L << 0 << 45000 << false;
    // The trim start grabber ends just left of its trim point at x = 144, and the trim end grabber
    // begins on its point at x = 656. The pixels beside them, 127, 144, 655 and 672, therefore
    // belong to the bar.
    QTest::newRow("trim start grabber") << QPoint(140, 30) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("trim start left edge") << QPoint(128, 30) << 30000 << false << L << 0 << -1 << false;
    // A press outside the trim seeks there all the same; only dragging the head is held to the
    // trim.
    QTest::newRow("left of trim start") << QPoint(127, 30) << 30000 << false << L << 0 << 51329 << false;
    QTest::newRow("trim start right edge") << QPoint(143, 30) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("at the trim start") << QPoint(144, 30) << 30000 << false << L << 0 << 50000 << false;
    QTest::newRow("before trim end") << QPoint(655, 30) << 30000 << false << L << 0 << 10079 << false;
    QTest::newRow("trim end left edge") << QPoint(656, 30) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("trim end right edge") << QPoint(671, 30) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("right of trim end") << QPoint(672, 30) << 30000 << false << L << 0 << 8750 << false;
    // Hiding the head affects its painting, not its grabber, so a press there still takes hold of
    // it and does not seek.
    QTest::newRow("hidden head") << QPoint(395, 30) << 30000 << false << L << 0 << -1 << true;
    QTest::newRow("shown head") << QPoint(395, 30) << 30000 << true << L << 0 << -1 << true;
    QTest::newRow("head left edge") << QPoint(390, 30) << 30000 << false << L << 0 << -1 << true;
    QTest::newRow("left of head") << QPoint(389, 30) << 30000 << false << L << 0 << 30860 << false;
    QTest::newRow("head right edge") << QPoint(409, 30) << 30000 << false << L << 0 << -1 << true;
    QTest::newRow("right of head") << QPoint(410, 30) << 30000 << false << L << 0 << 29219 << false;
    // The head's grabber is taller than the bar, y 20 to 39 against 24 to 35, so it can be taken
    // above and below the bar where a plain press does nothing.
    QTest::newRow("head above the bar") << QPoint(400, 20) << 30000 << false << L << 0 << -1 << true;
    QTest::newRow("head bottom edge") << QPoint(400, 39) << 30000 << false << L << 0 << -1 << true;
    QTest::newRow("above the head") << QPoint(400, 19) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("bar left edge") << QPoint(16, 30) << 30000 << false << L << 0 << 60000 << false;
    // The last pixel stands for 767 * 78.125 = 59921.875 ms, so a press there leaves 79 ms and not
    // 0.
    QTest::newRow("bar right edge") << QPoint(783, 30) << 30000 << false << L << 0 << 79 << false;
    QTest::newRow("right margin") << QPoint(784, 30) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("left margin") << QPoint(15, 30) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("bar top edge") << QPoint(208, 24) << 30000 << false << L << 0 << 45000 << false;
    QTest::newRow("above the bar") << QPoint(208, 23) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("bar bottom edge") << QPoint(208, 35) << 30000 << false << L << 0 << 45000 << false;
    QTest::newRow("below the bar") << QPoint(208, 36) << 30000 << false << L << 0 << -1 << false;
    QTest::newRow("right button") << QPoint(208, 30) << 30000 << false << int(Qt::RightButton) << 0 << -1
                                  << false;
    QTest::newRow("right button on head") << QPoint(395, 30) << 30000 << false << int(Qt::RightButton) << 0
                                          << -1 << false;
    // The left button counts when it is among the held ones, even if another button caused the
    // press.
    QTest::newRow("middle with left held") << QPoint(208, 30) << 30000 << false << int(Qt::MiddleButton) << L
                                           << 45000 << false;
    // Head at the trim start: the grabbers overlap and the trim grabber wins.
    QTest::newRow("overlap goes to trim start") << QPoint(140, 30) << 50000 << true << L << 0 << -1 << false;
    // With 50 s remaining the head is at x = 144 and its grabber covers 134 to 153. At 140 it lies
    // under the trim grabber, which ends at 143; at 150 only the head is left.
    QTest::newRow("head beside trim start") << QPoint(150, 30) << 50000 << true << L << 0 << -1 << true;
}

void TestPlayHeadWidget::pressOnBarAndGrabbers()
{
    QFETCH(QPoint, Pos);
    QFETCH(int, Timecode);
    QFETCH(bool, ShowHead);
    QFETCH(int, Button);
    QFETCH(int, AlsoHeld);
    QFETCH(int, Seek);
    QFETCH(bool, HeadHeld);

    ExampleTimeline T(ShowHead);
    // Moves the head to the row's position. The trim set by the example stays, which the overlap
    // rows rely on.
    T.Widget.SetBaseTimes(60000, Timecode);
    QSignalSpy Moved(&T.Widget, &PlayHeadWidget::ScrubBarMoved);

    Press(T.Widget, Pos, Qt::MouseButton(Button), Qt::MouseButtons(AlsoHeld));
    if (Seek < 0)
    {
        QCOMPARE(Moved.count(), 0);
        QCOMPARE(T.Widget.GetHead(), Timecode);
    }
    else
    {
        QCOMPARE(Moved.count(), 1);
        QCOMPARE(Moved.at(0).at(0).toInt(), Seek);
        // The widget moves its own head to the value it announces and does not wait for a time
        // code to confirm it.
        QCOMPARE(T.Widget.GetHead(), Seek);
    }
    // isSliderDown speaks for the head only. A held trim grabber shows merely in that the press
    // did not seek.
    QCOMPARE(T.Widget.isSliderDown(), HeadHeld);

    // Any button's release lets go of every grabber.
    Release(T.Widget, Pos, Qt::RightButton);
    QVERIFY(!T.Widget.isSliderDown());
    // Letting go announces nothing; the one signal of a press on the bar is all there is.
    QCOMPARE(Moved.count(), Seek < 0 ? 0 : 1);
}

void TestPlayHeadWidget::dragFollowsPointerWithinTrim_data()
{
    QTest::addColumn<QPoint>("PressAt");
    QTest::addColumn<QPoint>("MoveTo");
    QTest::addColumn<int>("Seek"); // -1 for none
    QTest::addColumn<int>("Head");

    const QPoint OnHead(400, 30);
    // x = 780 is 59687 ms elapsed, past the trim end at 50000, so the head stops there with 10000
    // ms remaining.
    QTest::newRow("to the end stops at trim end") << OnHead << QPoint(780, 30) << 10000 << 10000;
    QTest::newRow("inside the trim") << OnHead << QPoint(208, 30) << 45000 << 45000;
    QTest::newRow("exactly at trim start") << OnHead << QPoint(144, 30) << 50000 << 50000;
    // x = 100 is 6562 ms elapsed, before the trim start at 10000, so the head stops with 50000 ms
    // remaining.
    QTest::newRow("before the trim stops at trim start") << OnHead << QPoint(100, 30) << 50000 << 50000;
    QTest::newRow("bar left edge stops at trim start") << OnHead << QPoint(16, 30) << 50000 << 50000;
    // Off the bar the drag is ignored, not pulled to the nearest edge: no signal, and the head
    // stays at 30000. The same holds above the bar.
    QTest::newRow("into the margin") << OnHead << QPoint(4, 30) << -1 << 30000;
    QTest::newRow("above the bar") << OnHead << QPoint(208, 10) << -1 << 30000;
    // A held trim grabber does not follow, and its press did not seek.
    QTest::newRow("trim start grabber") << QPoint(140, 30) << QPoint(300, 30) << -1 << 30000;
    QTest::newRow("trim end grabber") << QPoint(660, 30) << QPoint(500, 30) << -1 << 30000;
}

void TestPlayHeadWidget::dragFollowsPointerWithinTrim()
{
    QFETCH(QPoint, PressAt);
    QFETCH(QPoint, MoveTo);
    QFETCH(int, Seek);
    QFETCH(int, Head);

    ExampleTimeline T(true);
    QSignalSpy Moved(&T.Widget, &PlayHeadWidget::ScrubBarMoved);
    // Taking hold of the head must not seek by itself, or the head would jump to the pointer at
    // every grab.
    Press(T.Widget, PressAt);
    QCOMPARE(Moved.count(), 0);

    Move(T.Widget, MoveTo, Qt::LeftButton);
    QCOMPARE(Moved.count(), Seek < 0 ? 0 : 1);
    if (Seek >= 0)
        QCOMPARE(Moved.at(0).at(0).toInt(), Seek);
    QCOMPARE(T.Widget.GetHead(), Head);

    // Once released, the head stays where the drag left it.
    Release(T.Widget, MoveTo);
    // x = 500 lies on the bar inside the trim, so a grabber still held would show up here as a
    // second seek.
    Move(T.Widget, QPoint(500, 30));
    QCOMPARE(Moved.count(), Seek < 0 ? 0 : 1);
    QCOMPARE(T.Widget.GetHead(), Head);
}

// Inside the trim, both ends included, the text counts down to the trim end: x = 208 is 15000 ms
// elapsed, and 50000 - 15000 gives 35 s. Outside it shows what remains of the clip, marked Abs: x
// = 672 leaves 8750 ms, cut to 8 s.
void TestPlayHeadWidget::hoverText_data()
{
    QTest::addColumn<QPoint>("Pos");
    QTest::addColumn<QString>("Text");

    QTest::newRow("inside: time to trim end") << QPoint(208, 30) << QStringLiteral("00:00:35");
    QTest::newRow("before trim: clip remaining") << QPoint(100, 30) << QStringLiteral("Abs 00:00:53");
    QTest::newRow("at trim start") << QPoint(144, 30) << QStringLiteral("00:00:40");
    QTest::newRow("at trim end") << QPoint(656, 30) << QStringLiteral("00:00:00");
    QTest::newRow("after trim") << QPoint(672, 30) << QStringLiteral("Abs 00:00:08");
    QTest::newRow("bar left edge") << QPoint(16, 30) << QStringLiteral("Abs 00:01:00");
    QTest::newRow("margin clears it") << QPoint(4, 30) << QString();
    QTest::newRow("above the bar clears it") << QPoint(208, 10) << QString();
}

void TestPlayHeadWidget::hoverText()
{
    QFETCH(QPoint, Pos);
    QFETCH(QString, Text);

    ExampleTimeline T;
    // A first move puts a text there, so the rows that expect none prove it was cleared and not
    // merely never set.
    Move(T.Widget, QPoint(300, 30));
    QVERIFY(!HoverText(T.Widget).isEmpty());
    Move(T.Widget, Pos);
    QCOMPARE(HoverText(T.Widget), Text);
}

void TestPlayHeadWidget::hoverTextIsPaintedAbovePointer()
{
    ExampleTimeline T;
    // Searches the rows above the bar, which begins at y = 24, for near-white pixels. That finds
    // the text without comparing glyphs, which differ between fonts.
    const auto WhitePixelsAbove = [&T] {
        const QImage Image = T.Widget.grab().toImage();
        QList<QPoint> Found;
        for (int Y = 0; Y < 24; ++Y)
            for (int X = 0; X < Image.width(); ++X)
                if (QColor(Image.pixel(X, Y)).lightness() > 245) // antialiased white on the light test palette
                    Found << QPoint(X, Y);
        return Found;
    };

    // Makes sure the strip above the bar has the plain window colour, and the next check that this
    // colour is not itself taken for white text.
    QCOMPARE(QColor(T.Widget.grab().toImage().pixel(400, 5)).lightness(), QColor(T.Widget.palette().window().color()).lightness());
    QVERIFY(WhitePixelsAbove().isEmpty());
    Move(T.Widget, QPoint(208, 30));
    const QList<QPoint> Text = WhitePixelsAbove();
    QVERIFY(!Text.isEmpty());
    int Left = INT_MAX, Right = INT_MIN;
    for (const QPoint& P : Text)
    {
        Left = std::min(Left, P.x());
        Right = std::max(Right, P.x());
        // The bar's top row is 24 and six rows stay free above it, so 17 is the lowest row a glyph
        // may touch.
        QVERIFY2(P.y() <= 24 - 6 - 1, "text stands 6 pixels above the bar");
    }
    // Centred on the pointer, give or take the glyphs' side bearings.
    QVERIFY2(Left < 208 && Right > 208, qPrintable(QStringLiteral("%1..%2").arg(Left).arg(Right)));
    // The text reaches about equally far to both sides of the pointer's x = 208; a difference of 4
    // pixels is allowed.
    QVERIFY2(std::abs((208 - Left) - (Right - 208)) <= 4, qPrintable(QStringLiteral("%1..%2").arg(Left).arg(Right)));
}

// The samples sit on both sides of each change: 127 and 144 around the trim start's grabber, 389
// and 410 around the head's, 655 and 672 around the trim end's. With the head hidden nothing
// counts as played, so the whole trim has the colour of the part ahead.
void TestPlayHeadWidget::barPortions_data()
{
    QTest::addColumn<bool>("ShowHead");
    QTest::addColumn<int>("X");
    QTest::addColumn<QRgb>("Colour");

    // Sampled clear of the grabbers, whose icons may cover the portion edges.
    const QList<std::tuple<int, QRgb, QRgb>> Samples = {
        {20, Unused, Unused},    {127, Unused, Unused}, {144, Elapsed, Ahead}, {389, Elapsed, Ahead},
        {410, Ahead, Ahead},     {655, Ahead, Ahead},   {672, Unused, Unused}, {780, Unused, Unused},
    };
    for (const auto& [X, Shown, Hidden] : Samples)
    {
        QTest::addRow("head shown, x %d", X) << true << X << Shown;
        QTest::addRow("head hidden, x %d", X) << false << X << Hidden;
    }
}

void TestPlayHeadWidget::barPortions()
{
    QFETCH(bool, ShowHead);
    QFETCH(int, X);
    QFETCH(QRgb, Colour);

    ExampleTimeline T(ShowHead);
    // Colour names are compared instead of raw numbers so that a failure prints readable values.
    QCOMPARE(QColor(PixelAt(T.Widget, X, 30)).name(), QColor(Colour).name());
}

void TestPlayHeadWidget::screenMatchesFreshPaint_data()
{
    QTest::addColumn<QString>("Before"); // what happens ahead of the time codes
    QTest::addColumn<QList<int>>("Times");

    const QList<int> Steps = {29900, 29000, 27500, 26000};
    QTest::newRow("head moving on") << "" << Steps;
    // Remaining times again: 55000 puts the head 5 s into the clip, before the trim start, then it
    // jumps to 48 s and back to 30 s. Old and new place lie far apart, and both have to be
    // repainted.
    QTest::newRow("head jumping back and forth") << "" << QList<int>({55000, 12000, 30000});
    QTest::newRow("head hidden without a repaint") << "hide" << Steps;
    QTest::newRow("hover text left behind") << "hover" << Steps;
    QTest::newRow("seek from the menu, which repaints nothing") << "seek" << Steps;
    QTest::newRow("trim moved") << "trim" << Steps;
}

// A setter may repaint only part of the widget. Any strip it forgets keeps old pixels on the
// screen, while a fresh paint has the right ones, so the two images differ.
void TestPlayHeadWidget::screenMatchesFreshPaint()
{
    QFETCH(QString, Before);
    QFETCH(QList<int>, Times);

    // What the window shows, against what a paint of the whole widget gives.
    ExampleTimeline T(true);
    QVERIFY(QTest::qWaitForWindowExposed(&T.Widget));
    // The event loop runs first so that repaints already asked for reach the screen before it is
    // grabbed.
    const auto OnScreen = [&T] {
        QCoreApplication::processEvents();
        return T.Widget.screen()->grabWindow(T.Widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Both images are brought to the same format, since QImage compares unequal when formats such
    // as those with and without alpha differ.
    const auto Fresh = [&T] { return T.Widget.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // The two have to agree before anything happens, or later differences would say nothing about
    // the setters.
    QCOMPARE(OnScreen(), Fresh());

    if (Before == "hide")
    {
        T.Widget.SetShowPlayHead(false);
    }
    else if (Before == "hover")
    {
        // The hover text has to reach the screen before the pointer leaves the bar, which is why
        // the screen is grabbed in between and its image dropped.
        Move(T.Widget, QPoint(208, 30));
        OnScreen();
        Move(T.Widget, QPoint(208, 5)); // above the bar: the text stays until the next repaint
    }
    else if (Before == "seek")
    {
        // x = 600 is 45625 ms elapsed, inside the trim and with the head shown, so the item is
        // enabled. The head moves, and the next time code has to clear the place it left.
        MenuProbe Probe;
        Probe.Arm("Seek here");
        RightClick(T.Widget, QPoint(600, 30));
        QVERIFY(Probe.SawMenu);
    }
    else if (Before == "trim")
    {
        T.Widget.SetTrim(45000, 5000);
    }
    for (int Time : Times)
    {
        // Both setters run each time, though the running time stays the same. The first changes
        // nothing, and must not lose a repaint that the second one needs.
        T.Widget.SetTRT(60000);
        T.Widget.SetBaseTimes(60000, Time);
        QCOMPARE(OnScreen(), Fresh());
    }
}

void TestPlayHeadWidget::headShownOrHiddenRightAfterASetter_data()
{
    QTest::addColumn<bool>("ShownBefore");
    QTest::addColumn<QString>("Setter");

    // The view sets the times, then whether the head shows, and asks for no repaint of its own.
    for (const bool Shown : {true, false})
    {
        // Shown is the state before the change, while the row name tells the state after it.
        const char* Change = Shown ? "hidden" : "shown";
        QTest::addRow("%s after the same trim", Change) << Shown << "same trim";
        QTest::addRow("%s after the same times", Change) << Shown << "same times";
        QTest::addRow("%s after the same running time", Change) << Shown << "same TRT";
        QTest::addRow("%s after the head moved", Change) << Shown << "head moved";
        QTest::addRow("%s after the trim moved", Change) << Shown << "trim moved";
    }
}

void TestPlayHeadWidget::headShownOrHiddenRightAfterASetter()
{
    QFETCH(bool, ShownBefore);
    QFETCH(QString, Setter);

    ExampleTimeline T(ShownBefore);
    QVERIFY(QTest::qWaitForWindowExposed(&T.Widget));
    // Unlike the helper in the test above, this one does not run the event loop. QTRY_COMPARE does
    // so between its attempts.
    const auto OnScreen = [&T] {
        return T.Widget.screen()->grabWindow(T.Widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto Fresh = [&T] { return T.Widget.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QTRY_COMPARE(OnScreen(), Fresh());

    if (Setter == "same trim")
        T.Widget.SetTrim(50000, 10000);
    else if (Setter == "same times")
        T.Widget.SetBaseTimes(60000, 30000);
    else if (Setter == "same TRT")
        T.Widget.SetTRT(60000);
    else if (Setter == "head moved")
        T.Widget.SetBaseTimes(60000, 29000);
    else
        T.Widget.SetTrim(45000, 10000);
    // The head is switched straight after the setter, before any repaint has happened. If the
    // setter asked for only a narrow strip, or for nothing, this call has to make sure the rest of
    // the bar is redrawn too.
    T.Widget.SetShowPlayHead(!ShownBefore);

    // The played part goes or comes without a further call, and the screen then shows what a
    // paint of the whole widget gives.
    const QString Played = QColor(ShownBefore ? Ahead : Elapsed).name();
    // x = 300 is 22187 ms elapsed. That is inside the trim and before the head after every setter
    // used here, so it has the played colour when the head shows and the colour of the part ahead
    // when it does not.
    QTRY_COMPARE(QColor(OnScreen().pixel(300, 30)).name(), Played);
    QCOMPARE(OnScreen(), Fresh());
}

void TestPlayHeadWidget::hoverTextGoesWhenTheMenuOpens_data()
{
    QTest::addColumn<QString>("Choose");
    QTest::newRow("menu closed") << QString();
    QTest::newRow("trim start set") << QStringLiteral("Set trim start here");
    QTest::newRow("trim reset") << QStringLiteral("Reset trim");
}

void TestPlayHeadWidget::hoverTextGoesWhenTheMenuOpens()
{
    QFETCH(QString, Choose);

    ExampleTimeline T(true);
    QVERIFY(QTest::qWaitForWindowExposed(&T.Widget));
    // Looks at the real screen and not at a fresh paint, since the question is whether old text is
    // still left there.
    const auto TextOnScreen = [&T] {
        QCoreApplication::processEvents();
        const QImage Image = T.Widget.screen()->grabWindow(T.Widget.winId()).toImage();
        for (int Y = 0; Y < 24; ++Y)
            for (int X = 0; X < Image.width(); ++X)
                if (QColor(Image.pixel(X, Y)).lightness() > 245)
                    return true;
        return false;
    };
    Move(T.Widget, QPoint(208, 30));
    // Proves that the text can be found on the screen; otherwise its absence later would prove
    // nothing.
    QVERIFY(TextOnScreen());

    // The pointer goes into the menu and, once it has closed, is elsewhere: no move reaches
    // the timeline again, only the time codes.
    MenuProbe Probe;
    Probe.Arm(Choose);
    RightClick(T.Widget, QPoint(208, 30));
    QVERIFY(Probe.SawMenu);
    QVERIFY(!TextOnScreen());
    // A new time code may repaint the strip above the bar, but must not bring the old text back.
    T.Widget.SetBaseTimes(60000, 29000);
    QCOMPARE(HoverText(T.Widget), QString());
    QVERIFY(!TextOnScreen());
}

void TestPlayHeadWidget::contextMenu_data()
{
    QTest::addColumn<int>("X");
    QTest::addColumn<bool>("ShowHead");
    QTest::addColumn<QString>("Choose");
    QTest::addColumn<QString>("AbsText");
    QTest::addColumn<bool>("SeekEnabled");
    QTest::addColumn<QString>("Signal");
    QTest::addColumn<int>("Value");

    const QString Start = QStringLiteral("Set trim start here");
    const QString End = QStringLiteral("Set trim end here");
    const QString Reset = QStringLiteral("Reset trim");
    const QString Seek = QStringLiteral("Seek here");

    // Left of the bar the time is carried on past the clip's start: -12 * 78.125 = -937.5, cut to
    // -937, gives 60937 ms remaining, more than the clip has. The value is not limited, so whoever
    // receives the signal has to expect that.
    QTest::newRow("trim start in the margin") << 4 << false << Start << "Abs 00:01:00" << false << "start" << 60937;
    // Trim items are offered even on the wrong side of the other trim point. x = 700 is 53437 ms
    // elapsed, behind the trim end at 50000, and is announced as 6563 all the same.
    QTest::newRow("trim start past trim end") << 700 << false << Start << "Abs 00:00:06" << false << "start" << 6563;
    QTest::newRow("trim end near the end") << 780 << true << End << "Abs 00:00:00" << false << "end" << 313;
    QTest::newRow("reset trim") << 300 << false << Reset << "Abs 00:00:37" << false << "reset" << 0;
    QTest::newRow("seek inside trim") << 208 << true << Seek << "Abs 00:00:45" << true << "seek" << 45000;
    // Both trim points count as inside for seeking: x = 144 and x = 656 are exactly 10000 and
    // 50000 ms elapsed.
    QTest::newRow("seek at trim start") << 144 << true << Seek << "Abs 00:00:50" << true << "seek" << 50000;
    QTest::newRow("seek at trim end") << 656 << true << Seek << "Abs 00:00:10" << true << "seek" << 10000;
    // Seeking needs a shown head as well as a place inside the trim. This row fails the first
    // condition, the next two the second.
    QTest::newRow("seek with head hidden") << 208 << false << Seek << "Abs 00:00:45" << false << "" << 0;
    QTest::newRow("seek before trim") << 100 << true << Seek << "Abs 00:00:53" << false << "" << 0;
    QTest::newRow("seek after trim") << 672 << true << Seek << "Abs 00:00:08" << false << "" << 0;
    // The time item is there to be read. It is disabled, so a click on it sends no signal and
    // leaves the menu open for the probe to close.
    QTest::newRow("time item is inert") << 208 << true << "Abs 00:00:45" << "Abs 00:00:45" << true << "" << 0;
    QTest::newRow("dismissed") << 208 << true << "" << "Abs 00:00:45" << true << "" << 0;
}

// Each row expects at most one signal. All four spies are checked, so a choice that also sets off
// another signal fails too.
void TestPlayHeadWidget::contextMenu()
{
    QFETCH(int, X);
    QFETCH(bool, ShowHead);
    QFETCH(QString, Choose);
    QFETCH(QString, AbsText);
    QFETCH(bool, SeekEnabled);
    QFETCH(QString, Signal);
    QFETCH(int, Value);

    ExampleTimeline T(ShowHead);
    QSignalSpy StartSpy(&T.Widget, &PlayHeadWidget::TrimStartMoved);
    QSignalSpy EndSpy(&T.Widget, &PlayHeadWidget::TrimEndMoved);
    QSignalSpy ResetSpy(&T.Widget, &PlayHeadWidget::ResetTrim);
    QSignalSpy SeekSpy(&T.Widget, &PlayHeadWidget::ScrubBarMoved);

    MenuProbe Probe;
    Probe.Arm(Choose);
    RightClick(T.Widget, QPoint(X, 30));
    QVERIFY(Probe.SawMenu);
    QCOMPARE(Probe.Texts, QStringList({AbsText, "-", "Set trim start here", "Set trim end here", "Reset trim",
                                       "Seek here"}));
    // The indexes follow the order of the texts compared above: 0 is the time, 1 the separator, 2
    // to 4 the trim items and 5 the seek item.
    QCOMPARE(Probe.Enabled.at(0), false);
    QCOMPARE(Probe.Enabled.mid(2, 3), QList<bool>({true, true, true}));
    QCOMPARE(Probe.Enabled.at(5), SeekEnabled);

    // QCOMPARE returns only from the lambda when it fails, so the test function has to ask
    // currentTestFailed below before it goes on.
    const auto Expect = [&](const QString& Name, QSignalSpy& Spy, bool HasValue) {
        QCOMPARE(Spy.count(), Signal == Name ? 1 : 0);
        if (HasValue && Signal == Name)
            QCOMPARE(Spy.at(0).at(0).toInt(), Value);
    };
    Expect("start", StartSpy, true);
    Expect("end", EndSpy, true);
    Expect("reset", ResetSpy, false);
    Expect("seek", SeekSpy, true);
    if (QTest::currentTestFailed())
        return;
    // Setting or resetting the trim leaves the head alone; only a seek moves it.
    QCOMPARE(T.Widget.GetHead(), Signal == "seek" ? Value : 30000);
}

void TestPlayHeadWidget::menuTrimMovesTrimPoint_data()
{
    QTest::addColumn<int>("MenuX");
    QTest::addColumn<QString>("Choose");
    QTest::addColumn<int>("HoverX");
    QTest::addColumn<QString>("Before");
    QTest::addColumn<QString>("After");

    // The trim end goes to 15000 ms elapsed, so x = 300 at 22187 ms falls behind it. Its text
    // changes from the 27 s to the old trim end to the 37 s left of the clip.
    QTest::newRow("trim end pulled in") << 208 << "Set trim end here" << 300 << "00:00:27" << "Abs 00:00:37";
    QTest::newRow("trim start pushed on") << 300 << "Set trim start here" << 208 << "00:00:35" << "Abs 00:00:45";
    // The trim start goes to -937 ms elapsed, before the clip begins. x = 100 at 6562 ms is then
    // inside the trim and shows 50000 - 6562 = 43438 ms to its end, cut to 43 s.
    QTest::newRow("trim start into the margin") << 4 << "Set trim start here" << 100 << "Abs 00:00:53"
                                                << "00:00:43";
}

// Nothing answers the menu's signal here, so the new text proves that the widget moves its own
// trim point and does not wait for SetTrim.
void TestPlayHeadWidget::menuTrimMovesTrimPoint()
{
    QFETCH(int, MenuX);
    QFETCH(QString, Choose);
    QFETCH(int, HoverX);
    QFETCH(QString, Before);
    QFETCH(QString, After);

    ExampleTimeline T;
    Move(T.Widget, QPoint(HoverX, 30));
    QCOMPARE(HoverText(T.Widget), Before);

    MenuProbe Probe;
    Probe.Arm(Choose);
    RightClick(T.Widget, QPoint(MenuX, 30));
    QVERIFY(Probe.SawMenu);
    // The time code went with the pointer into the menu; back over the bar, it counts from the
    // new trim point.
    QCOMPARE(HoverText(T.Widget), QString());
    Move(T.Widget, QPoint(HoverX, 30));
    QCOMPARE(HoverText(T.Widget), After);
}

void TestPlayHeadWidget::keys_data()
{
    QTest::addColumn<int>("Key");
    QTest::addColumn<bool>("TimeBase");
    QTest::addColumn<int>("Left");
    QTest::addColumn<int>("Right");

    QTest::newRow("Left") << int(Qt::Key_Left) << true << 1 << 0;
    QTest::newRow("Right") << int(Qt::Key_Right) << true << 0 << 1;
    // The arrow keys only announce a step, so they work without a running time, unlike the mouse.
    QTest::newRow("Left without time base") << int(Qt::Key_Left) << false << 1 << 0;
    QTest::newRow("Right without time base") << int(Qt::Key_Right) << false << 0 << 1;
    QTest::newRow("Up") << int(Qt::Key_Up) << true << 0 << 0;
    QTest::newRow("letter") << int(Qt::Key_A) << true << 0 << 0;
    QTest::newRow("Return") << int(Qt::Key_Return) << true << 0 << 0;
}

void TestPlayHeadWidget::keys()
{
    QFETCH(int, Key);
    QFETCH(bool, TimeBase);
    QFETCH(int, Left);
    QFETCH(int, Right);

    KeyCountingHost Host;
    auto* Timeline = new PlayHeadWidget(&Host);
    Timeline->resize(800, 40);
    if (TimeBase)
        Timeline->SetBaseTimes(60000, 30000);
    Host.show();
    QSignalSpy LeftSpy(Timeline, &PlayHeadWidget::SeekLeft);
    QSignalSpy RightSpy(Timeline, &PlayHeadWidget::SeekRight);

    QTest::keyClick(Timeline, Qt::Key(Key));
    QCOMPARE(LeftSpy.count(), Left);
    QCOMPARE(RightSpy.count(), Right);
    // The timeline accepts every key tried here, even those it does nothing with, so none reaches
    // the parent.
    QCOMPARE(Host.KeysSeen, 0);
    // A step is left to whoever receives the signal: the head does not move on its own. Without
    // base times it reads 0.
    QCOMPARE(Timeline->GetHead(), TimeBase ? 30000 : 0);
}

void TestPlayHeadWidget::clickTakesKeyboard()
{
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Edit = new QLineEdit(&Window);
    auto* Timeline = new PlayHeadWidget(&Window);
    Layout->addWidget(Edit);
    Layout->addWidget(Timeline);
    Window.resize(800, 120);
    Window.show();
    // Keyboard focus only exists in the active window, so the window must be active before focus
    // is given to the line edit and compared.
    QApplication::setActiveWindow(&Window);
    QVERIFY(QTest::qWaitForWindowActive(&Window));
    Edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), Edit);

    QSignalSpy RightSpy(Timeline, &PlayHeadWidget::SeekRight);
    // A QTest click is used and not Press, because Qt moves the focus only for spontaneous mouse
    // events, which those from sendEvent are not. The position is in the margin, so taking the
    // keyboard does not depend on hitting the bar.
    QTest::mouseClick(Timeline, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(QApplication::focusWidget(), Timeline);
    // The key goes to the window and not to the timeline, so Qt's own focus handling has to bring
    // it there.
    QTest::keyClick(Window.windowHandle(), Qt::Key_Right);
    QCOMPARE(RightSpy.count(), 1);
    QVERIFY(Edit->text().isEmpty());
}

void TestPlayHeadWidget::withoutTimeBase_data()
{
    QTest::addColumn<int>("TRT"); // given to the example widget only
    QTest::addColumn<bool>("FromExample");

    QTest::newRow("fresh widget") << 0 << false;
    QTest::newRow("running time reset to 0") << 0 << true;
    QTest::newRow("negative running time") << -5000 << true;
}

// Without a positive running time a pixel stands for no time, so mouse, hover and menu all have to
// do nothing. The rows differ in how the widget got there: never set, set back to 0, or given a
// negative value.
void TestPlayHeadWidget::withoutTimeBase()
{
    QFETCH(int, TRT);
    QFETCH(bool, FromExample);

    ExampleTimeline T(true);
    PlayHeadWidget Fresh(nullptr);
    Fresh.resize(800, 40);
    Fresh.SetShowPlayHead(true);
    Fresh.show();
    PlayHeadWidget& W = FromExample ? T.Widget : Fresh;
    if (FromExample)
        W.SetTRT(TRT);
    // Read after SetTRT, so that it is the state the refused SetTrim below must leave as it was.
    const auto TrimBefore = Trim(W);

    QSignalSpy Moved(&W, &PlayHeadWidget::ScrubBarMoved);
    Press(W, QPoint(208, 30));
    Press(W, QPoint(400, 30)); // where the example's head grabber was
    QVERIFY(!W.isSliderDown());
    // A move with the left button held also shows that neither press has taken hold of a grabber.
    Move(W, QPoint(500, 30), Qt::LeftButton);
    Release(W, QPoint(500, 30));
    QCOMPARE(Moved.count(), 0);
    QVERIFY(HoverText(W).isEmpty());

    // Only the empty bar: no portions, no hover text.
    const QImage Image = W.grab().toImage();
    for (int X : {20, 144, 300, 410, 655})
        QCOMPARE(QColor(Image.pixel(X, 30)).name(), QColor(Unused).name());
    // y = 10 runs through the strip where a hover text would stand.
    for (int X = 0; X < Image.width(); ++X)
        QVERIFY(QColor(Image.pixel(X, 10)).lightness() <= 245);

    MenuProbe Probe;
    Probe.Arm(QStringLiteral("Seek here"));
    RightClick(W, QPoint(208, 30));
    // With no menu there is no inner event loop, so the probe's timer fires only here. It has to
    // fire before Probe goes out of scope, as it uses the probe's address.
    QCoreApplication::processEvents();
    QVERIFY(Probe.Ran);
    QVERIFY(!Probe.SawMenu);

    {
        Capture Err(std::cerr);
        // Without a running time remaining times cannot be turned into elapsed ones, so the call
        // is refused with a message and the trim stays as it is.
        W.SetTrim(1000, 500);
        QCOMPARE(Err.Text(), std::string("WARNING: Calling SetTrim() requires setting a TRT first! Returning.\n"));
    }
    QCOMPARE(Trim(W), TrimBefore);
}

void TestPlayHeadWidget::minimumWidthKeepsABar()
{
    PlayHeadWidget W(nullptr);
    W.show();
    // The resize to nothing is stopped at the minimum size. Less the 16 pixel margins that leaves
    // 32 pixels of bar, each worth 60000 / 32 = 1875 ms.
    W.resize(0, 0);
    QCOMPARE(W.size(), QSize(64, 40));
    W.SetBaseTimes(60000, 0);
    // The trim covers the whole clip, which puts the trim grabbers at x 0 to 15 and 48 to 63, just
    // off the bar on both sides.
    W.SetTrim(60000, 0);

    // The 32-pixel bar spans x 16..47; the head's grabber covers 38..57.
    QSignalSpy Moved(&W, &PlayHeadWidget::ScrubBarMoved);
    Press(W, QPoint(16, 30));
    // The first press has moved the head to the bar's left end, so 37 is free. It is 21 * 1875 =
    // 39375 ms elapsed, leaving 20625.
    Press(W, QPoint(37, 30));
    QCOMPARE(Moved.count(), 2);
    QCOMPARE(Moved.at(0).at(0).toInt(), 60000);
    QCOMPARE(Moved.at(1).at(0).toInt(), 20625);
}

void TestPlayHeadWidget::oddTimesFromUnit_data()
{
    QTest::addColumn<int>("TRT");
    QTest::addColumn<int>("Timecode");
    QTest::addColumn<int>("TrimIn");
    QTest::addColumn<int>("TrimOut");

    // Turning such values into elapsed time goes beyond 32 bits: INT_MAX less INT_MIN does not fit
    // an int.
    QTest::newRow("extremes") << INT_MAX << INT_MIN << INT_MIN << INT_MAX;
    QTest::newRow("tiny clip, huge trims") << 1 << INT_MAX << INT_MAX << INT_MIN;
    // The head lies 120 s into a 60 s clip, and the trim starts at the clip's end and ends at its
    // start.
    QTest::newRow("trim inverted") << 60000 << -60000 << 0 << 60000;
}

// Whatever a unit reports, the bar paints and a press on it still seeks inside the clip.
void TestPlayHeadWidget::oddTimesFromUnit()
{
    QFETCH(int, TRT);
    QFETCH(int, Timecode);
    QFETCH(int, TrimIn);
    QFETCH(int, TrimOut);

    PlayHeadWidget W(nullptr);
    W.resize(800, 40);
    W.SetShowPlayHead(true);
    W.SetBaseTimes(TRT, Timecode);
    W.SetTrim(TrimIn, TrimOut);
    W.show();
    Move(W, QPoint(400, 30));
    // Forces a paint with these values in place; the hover move before it has the time text worked
    // out from them too.
    QVERIFY(!W.grab().isNull());

    QSignalSpy Moved(&W, &PlayHeadWidget::ScrubBarMoved);
    for (int X : {16, 400, 783})
    {
        Press(W, QPoint(X, 30));
        // Released each time, so a head taken hold of at one point does not influence the press at
        // the next.
        Release(W, QPoint(X, 30));
    }
    // The head may sit on one of the probe points; it is then grabbed, not seeked.
    QVERIFY(Moved.count() >= 1);
    for (const QList<QVariant>& Args : Moved)
    {
        const int Value = Args.at(0).toInt();
        // Remaining time has to stay between 0 and the running time even when head and trim lie
        // far outside. For the 1 ms clip only 0 and 1 are allowed.
        QVERIFY2(Value >= 0 && Value <= TRT, qPrintable(QString::number(Value)));
    }

    MenuProbe Probe;
    Probe.Arm(QStringLiteral("Set trim start here"));
    QSignalSpy StartSpy(&W, &PlayHeadWidget::TrimStartMoved);
    RightClick(W, QPoint(4, 30));
    QVERIFY(Probe.SawMenu);
    QCOMPARE(StartSpy.count(), 1);
    // x = 4 is left of the bar, so at least the whole clip remains. It can be exactly that: for a
    // 1 ms clip -12 / 768 is cut to 0, and INT_MAX leaves no room above it, so the result must not
    // wrap to a negative number.
    QVERIFY(StartSpy.at(0).at(0).toInt() >= TRT);
}

// QTEST_MAIN creates the QApplication that the widgets, menus and screen grabs above need before
// the first test runs.
QTEST_MAIN(TestPlayHeadWidget)
#include "tst_playheadwidget.moc"
