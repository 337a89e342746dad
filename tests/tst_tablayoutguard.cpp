// The tab widgets' layout guard: a page's new size hints repaint only what changed, and the
// tab widget still places its bar and pages as an unguarded one does.
#include "tablayoutguard.h"

#include "paintcounter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace
{

// A window with a tab widget whose first page holds a label over a button.
struct TabWindow
{
    // The flag makes the only difference between two of these windows, so what differs between
    // them afterwards comes from the guard. It is installed before show(), so it is already there
    // for the first layout on screen.
    explicit TabWindow(bool Guarded)
    {
        auto* Layout = new QVBoxLayout(&Window);
        // Made without a parent: the layouts and addTab hand each widget over to Qt's ownership,
        // so Window, held by value, deletes them all and the raw pointers last exactly as long as
        // it does.
        Tabs = new QTabWidget;
        Layout->addWidget(Tabs);
        Page = new QWidget;
        auto* PageLayout = new QVBoxLayout(Page);
        Label = new QLabel("Preset: Scene 1");
        Button = new QPushButton("New");
        PageLayout->addWidget(Label);
        PageLayout->addStretch();
        PageLayout->addWidget(Button);
        Tabs->addTab(Page, "Countdowns");
        Tabs->addTab(new QWidget, "Gotos");
        if (Guarded)
            TabLayoutGuard::Install(Tabs);
        Window.resize(400, 300);
        Window.show();
    }

    // Searching direct children only finds the tab widget's own page stack and not one nested
    // inside a page.
    QStackedWidget* Stack() const { return Tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly); }

    QWidget Window;
    QTabWidget* Tabs;
    QWidget* Page;
    QLabel* Label;
    QPushButton* Button;
};

void Settle()
{
    // One pass may not be enough, since handling an event can post others: a new text posts a
    // layout request, and the layout then asks for repaints.
    for (int Pass = 0; Pass < 10; ++Pass)
        QCoreApplication::processEvents();
}

using Change = std::function<void(TabWindow&)>;

} // namespace

// Lets a Change travel in a QVariant, which addColumn and QFETCH need. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestTabLayoutGuard : public QObject
{
    Q_OBJECT

private slots:
    void newTextRepaintsOnlyTheLabel();
    void placementAsUnguarded_data();
    void placementAsUnguarded();
    void installedOnce();
};

void TestTabLayoutGuard::newTextRepaintsOnlyTheLabel()
{
    TabWindow W(true);
    QVERIFY(QTest::qWaitForWindowExposed(&W.Window));
    // Lets the paints of the first showing pass before the counter starts to watch.
    Settle();
    PaintCounter Paints;
    // The casts give the list a single element type; mixed widget pointers would not compile here.
    for (QWidget* Watched : {static_cast<QWidget*>(W.Label), static_cast<QWidget*>(W.Button),
                             static_cast<QWidget*>(W.Tabs->tabBar()), static_cast<QWidget*>(W.Tabs)})
        Paints.Watch(Watched);

    // Longer, shorter, then longer again, so the label's size hint both grows and shrinks.
    for (const char* Text : {"Preset: Scene 22 - Interview", "Preset: Scene 3", "Preset: a name that is rather longer"})
    {
        Paints.Reset();
        W.Label->setText(Text);
        Settle();
        // Exactly one paint: none would mean the new text was never drawn, two that it was drawn
        // more often than needed.
        QCOMPARE(Paints.Count(W.Label), 1);
        QCOMPARE(Paints.Count(W.Button), 0);
        QCOMPARE(Paints.Count(W.Tabs->tabBar()), 0);
    }

    // After a resize, which places everything anew anyway, a new text is kept to the label too.
    W.Window.resize(420, 310);
    Settle();
    Paints.Reset();
    W.Label->setText("Preset: Scene 4");
    Settle();
    QCOMPARE(Paints.Count(W.Label), 1);
    QCOMPARE(Paints.Count(W.Button), 0);

    // The label's new room is still given to it: its size hint is followed.
    W.Label->setMinimumHeight(80);
    Settle();
    // The height is exactly the new minimum because the stretch, not the label, takes the height
    // left over.
    QCOMPARE(W.Label->height(), 80);
    QVERIFY(W.Button->geometry().top() >= W.Label->geometry().bottom());
}

void TestTabLayoutGuard::placementAsUnguarded_data()
{
    QTest::addColumn<Change>("Apply");
    // Larger than the 400 by 300 window, so the need for room has to get from the page up to the
    // window.
    QTest::newRow("page needs more room") << Change([](TabWindow& W) { W.Page->setMinimumSize(500, 420); });
    QTest::newRow("tab added with a long title")
        << Change([](TabWindow& W) { W.Tabs->addTab(new QWidget, "A tab with a rather long title indeed"); });
    QTest::newRow("tab renamed") << Change([](TabWindow& W) { W.Tabs->setTabText(1, "Go to marks"); });
    QTest::newRow("bar's font grows") << Change([](TabWindow& W) {
        QFont Big = W.Tabs->tabBar()->font();
        Big.setPointSize(Big.pointSize() * 3);
        W.Tabs->tabBar()->setFont(Big);
    });
    QTest::newRow("tabs on the left") << Change([](TabWindow& W) { W.Tabs->setTabPosition(QTabWidget::West); });
    QTest::newRow("document mode") << Change([](TabWindow& W) { W.Tabs->setDocumentMode(true); });
    QTest::newRow("bar hidden") << Change([](TabWindow& W) {
        // Auto-hide takes the bar away only when fewer than two tabs are left, so the second one
        // goes first.
        W.Tabs->removeTab(1);
        W.Tabs->setTabBarAutoHide(true);
    });
    QTest::newRow("window resized") << Change([](TabWindow& W) { W.Window.resize(640, 480); });
    QTest::newRow("style sheet") << Change([](TabWindow& W) {
        W.Tabs->setStyleSheet("QTabBar::tab { padding: 12px; } QTabWidget::pane { border: 6px solid gray; }");
    });
    QTest::newRow("label grows after a resize") << Change([](TabWindow& W) {
        W.Window.resize(500, 320);
        // Lets the resize finish as a layout of its own; otherwise it and the label's growth could
        // be handled together.
        Settle();
        W.Label->setMinimumHeight(200);
    });
}

// The same changes to a guarded and an unguarded tab widget leave both alike.
void TestTabLayoutGuard::placementAsUnguarded()
{
    QFETCH(Change, Apply);
    TabWindow Guarded(true);
    TabWindow Plain(false);
    QVERIFY(QTest::qWaitForWindowExposed(&Guarded.Window));
    QVERIFY(QTest::qWaitForWindowExposed(&Plain.Window));
    // A text change first, which the guard keeps to the label.
    Guarded.Label->setText("Preset: Scene 2");
    Plain.Label->setText("Preset: Scene 2");
    Settle();

    Apply(Guarded);
    Apply(Plain);
    Settle();
    QCOMPARE(Guarded.Window.size(), Plain.Window.size());
    // Shows a size hint that was not passed up, even where the window is large enough to hide the
    // effect.
    QCOMPARE(Guarded.Window.minimumSize(), Plain.Window.minimumSize());
    QCOMPARE(Guarded.Tabs->tabBar()->isVisible(), Plain.Tabs->tabBar()->isVisible());
    // Geometries are relative to the parent widget, so the two windows' different places on the
    // screen do not matter.
    QCOMPARE(Guarded.Tabs->tabBar()->geometry(), Plain.Tabs->tabBar()->geometry());
    QCOMPARE(Guarded.Stack()->geometry(), Plain.Stack()->geometry());
    QCOMPARE(Guarded.Page->geometry(), Plain.Page->geometry());
    QCOMPARE(Guarded.Label->geometry(), Plain.Label->geometry());
    QCOMPARE(Guarded.Button->geometry(), Plain.Button->geometry());
    // Checked against the page itself, as two equally wrong layouts would pass the comparisons
    // above.
    QVERIFY(Guarded.Page->width() >= Guarded.Page->minimumWidth());
    QVERIFY(Guarded.Page->height() >= Guarded.Page->minimumHeight());
}

void TestTabLayoutGuard::installedOnce()
{
    // The constructor has already installed a guard, so the next call is a second one for the same
    // tab widget and must add nothing. The null call must simply return.
    TabWindow W(true);
    TabLayoutGuard::Install(W.Tabs);
    TabLayoutGuard::Install(nullptr);
    QCOMPARE(W.Tabs->findChildren<TabLayoutGuard*>().size(), 1);
}

QTEST_MAIN(TestTabLayoutGuard)
#include "tst_tablayoutguard.moc"
