// The preset table across rebuilds, font changes and time-code refreshes: every column that
// fits its contents stays as wide as its widest text, and time codes land on the row that
// shows their number, whatever happened to the rows since they were last looked up.
#include "elidedlabel.h"
#include "paintcounter.h"
#include "viewfixture.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

using namespace ViewFixture;

namespace
{
using Column = VorlanView::PresetColumn;

int Index(Column C)
{
    return VorlanView::PresetColumnTypeToIndex(C);
}
} // namespace

class TestPresetRefresh : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Unit.Close(); }

    void ColumnsFitWidestText_data();
    void ColumnsFitWidestText();
    void TimeCodesFindRowsAfterChanges_data();
    void TimeCodesFindRowsAfterChanges();
    void RowsDrawnAsByPlainDelegate_data();
    void RowsDrawnAsByPlainDelegate();
    void RedrawShowsWhatNewRowsShow_data();
    void RedrawShowsWhatNewRowsShow();
    void HiddenTabCatchesUpWhenShown_data();
    void HiddenTabCatchesUpWhenShown();
    void SelectedRowAcrossRefreshes_data();
    void SelectedRowAcrossRefreshes();
    void AnotherPresetRepaintsWhatChanged();

private:
    QTreeWidget* Table() const { return Unit.View->PresetsView; }
    QTreeWidgetItem* Row(int Position) const { return Table()->topLevelItem(Position); }
    void Show()
    {
        Unit.View->resize(1600, 900);
        Unit.View->show();
        QVERIFY(QTest::qWaitForWindowExposed(Unit.View.get()));
    }
    // Texts of the rows in one column, in table order.
    QStringList Texts(Column C) const
    {
        QStringList Out;
        for (int I = 0; I < Table()->topLevelItemCount(); ++I)
            Out << Row(I)->text(Index(C));
        return Out;
    }

    Rig Unit;
};

void TestPresetRefresh::ColumnsFitWidestText_data()
{
    QTest::addColumn<QString>("Step");

    QTest::newRow("rebuilt") << "rebuild";
    QTest::newRow("larger font") << "font";
    QTest::newRow("time text wider than its column") << "time";
}

void TestPresetRefresh::ColumnsFitWidestText()
{
    QFETCH(QString, Step);

    // Names of every width, the widest far down the list.
    std::vector<Vorlan::Preset> Presets;
    for (int I = 1; I <= 60; ++I)
    {
        Vorlan::Preset P = MakePreset(I, std::string(static_cast<size_t>(I % 7 + 1), 'n'), I);
        P.Link = I > 1 ? I - 1 : 0;
        P.Loop = I % 3 ? I : -1;
        Presets.push_back(P);
    }
    Presets[50].Name = "A name far wider than any other in the list";
    QVERIFY(Unit.Open(MakeUnit(Presets)));
    Show();

    if (Step == "rebuild")
    {
        Unit.View->AcceptPresetStates();
    }
    else if (Step == "font")
    {
        QFont Larger = Table()->font();
        Larger.setPointSize(Larger.pointSize() * 2);
        Table()->setFont(Larger);
    }
    else
    {
        // Narrow texts narrow the column; a time code then brings a wider one.
        for (int I = 0; I < Table()->topLevelItemCount(); ++I)
            Row(I)->setText(Index(Column::TIME), "1");
        QCoreApplication::processEvents();
        Unit.View->AcceptTimeCodes({{7, MakeTimeCode(7, 40000)}});
        QCOMPARE(Row(6)->text(Index(Column::TIME)), QString("00:00:40"));
    }
    QCoreApplication::processEvents();

    const QFontMetrics Metrics(Table()->font());
    for (int Value = 1; Value < static_cast<int>(Column::MAX); ++Value)
    {
        // Notes takes the free width; Status shows only icons.
        const auto C = static_cast<Column>(Value);
        if (C == Column::NOTES || C == Column::STATUS)
            continue;
        int Widest = 0;
        for (const QString& Text : Texts(C))
            Widest = std::max(Widest, Metrics.horizontalAdvance(Text));
        const int Width = Table()->header()->sectionSize(Index(C));
        QVERIFY2(Width >= Widest,
                 qPrintable(QString("column %1: %2 wide for a text of %3").arg(Index(C)).arg(Width).arg(Widest)));
    }
}

void TestPresetRefresh::TimeCodesFindRowsAfterChanges_data()
{
    QTest::addColumn<QString>("Change");
    QTest::addColumn<int>("Number");
    QTest::addColumn<int>("Hit"); // table row that must show the time, -1 for none

    // Rows start as 1, 2, 3.
    QTest::newRow("rebuilt in another order") << "reorder" << 1 << 2;
    QTest::newRow("row taken out") << "delete" << 2 << -1;
    QTest::newRow("numbers changed in place") << "renumber" << 3 << 1;
    QTest::newRow("row moved") << "move" << 1 << 2;
}

void TestPresetRefresh::TimeCodesFindRowsAfterChanges()
{
    QFETCH(QString, Change);
    QFETCH(int, Number);
    QFETCH(int, Hit);

    QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "One", 0), MakePreset(2, "Two", 1), MakePreset(3, "Three", 2)})));
    Show();
    // One refresh first, so any look-up the view keeps is filled before the rows change.
    Unit.View->AcceptTimeCodes({{1, MakeTimeCode(1, 30000)}, {2, MakeTimeCode(2, 30000)}, {3, MakeTimeCode(3, 30000)}});
    QCOMPARE(Texts(Column::TIME), QStringList({"00:00:30", "00:00:30", "00:00:30"}));

    if (Change == "reorder")
    {
        std::vector<Vorlan::Preset> Reversed = Unit.UnitPresets();
        for (Vorlan::Preset& P : Reversed)
            P.TabDisplayOrder[0].Index = 10 - P.PK;
        Unit.View->AcceptPresets(Reversed);
        QCOMPARE(Texts(Column::PK), QStringList({"3", "2", "1"}));
    }
    else if (Change == "delete")
    {
        delete Row(1);
        QCOMPARE(Texts(Column::PK), QStringList({"1", "3"}));
    }
    else if (Change == "renumber")
    {
        Row(1)->setText(Index(Column::PK), "3");
        Row(2)->setText(Index(Column::PK), "2");
    }
    else
    {
        Table()->addTopLevelItem(Table()->takeTopLevelItem(0));
        QCOMPARE(Texts(Column::PK), QStringList({"2", "3", "1"}));
    }
    const QStringList Before = Texts(Column::TIME);

    Unit.View->AcceptTimeCodes({{Number, MakeTimeCode(Number, 65000)}});
    QStringList Expected = Before;
    if (Hit >= 0)
        Expected[Hit] = "00:01:05";
    QCOMPARE(Texts(Column::TIME), Expected);
}

void TestPresetRefresh::RowsDrawnAsByPlainDelegate_data()
{
    QTest::addColumn<int>("Width");

    QTest::newRow("wide: every text fits") << 1600;
    QTest::newRow("narrow: the notes are cut short") << 900;
}

void TestPresetRefresh::RowsDrawnAsByPlainDelegate()
{
    QFETCH(int, Width);

    // Rows of every kind: the unit's selection, a playing one, long notes, links and loops.
    std::vector<Vorlan::Preset> Presets;
    for (int I = 1; I <= 12; ++I)
    {
        Vorlan::Preset P = MakePreset(I, "Preset " + std::string(static_cast<size_t>(I), 'x'), I);
        P.Notes = I % 2 ? "Short" : "Notes that run on far beyond what any narrow column can show";
        P.Link = I % 3 ? 0 : I + 1;
        P.Loop = I % 4 ? I : -1;
        Presets.push_back(P);
    }
    QVERIFY(Unit.Open(MakeUnit(Presets, 3)));
    Unit.Session()->GetSession()->Take(5);
    Unit.View->AcceptPresetStates();
    Unit.View->resize(Width, 900);
    Unit.View->show();
    QVERIFY(QTest::qWaitForWindowExposed(Unit.View.get()));
    const QImage Drawn = Table()->viewport()->grab().toImage();

    // The same rows through the base delegate with the same row height.
    struct Reference : QItemDelegate
    {
        QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
        {
            return QSize(QItemDelegate::sizeHint(Option, Index).width(), 24);
        }
    } Plain;
    QAbstractItemDelegate* Own = Table()->itemDelegate();
    Table()->setItemDelegate(&Plain);
    const QImage Expected = Table()->viewport()->grab().toImage();
    Table()->setItemDelegate(Own);
    QCOMPARE(Drawn, Expected);
}

// Every cell of the preset table as shown: text, colour and icon, row by row.
QStringList Cells(const QTreeWidget& Table)
{
    QStringList Rows;
    for (int Row = 0; Row < Table.topLevelItemCount(); ++Row)
    {
        const QTreeWidgetItem* Item = Table.topLevelItem(Row);
        QStringList Out;
        for (int Column = 0; Column < Table.columnCount(); ++Column)
        {
            const QVariant Colour = Item->data(Column, Qt::ForegroundRole);
            Out << Item->text(Column) + (Colour.isValid() ? "/" + Colour.value<QBrush>().color().name() : QString());
        }
        const QImage Icon = Item->icon(0).pixmap(16).toImage();
        Out << (Icon.isNull() ? QString("no icon") : QString::number(qHashBits(Icon.constBits(), size_t(Icon.sizeInBytes()))));
        Rows << Out.join(" | ");
    }
    return Rows;
}

void TestPresetRefresh::RedrawShowsWhatNewRowsShow_data()
{
    QTest::addColumn<QString>("Change");
    for (const char* Change : {"nothing", "renamed and relinked", "link target renamed", "notes changed",
                               "in point moved", "out point moved", "loop changed",
                               "order reversed", "paused", "stopped", "taken", "added"})
        QTest::newRow(Change) << QString(Change);
}

void TestPresetRefresh::RedrawShowsWhatNewRowsShow()
{
    QFETCH(QString, Change);
    std::vector<Vorlan::Preset> Presets;
    for (int I = 0; I < 5; ++I)
        Presets.push_back(MakePreset(I + 1, std::string("Scene ") + char('A' + I), I));
    Presets[0].Link = 3;
    Presets[1].Loop = -1;
    QVERIFY(Unit.Open(MakeUnit(Presets, 2)));
    Show();
    {
        const std::unique_ptr<SessionHandle> Handle = Unit.Session();
        QCOMPARE(Handle->GetSession()->Take(2), Vorlan::VORLAN_STATUS_OK);
        QCOMPARE(Handle->GetSession()->Take(4), Vorlan::VORLAN_STATUS_OK);
    }
    // The time codes colour the time cells of the playing presets.
    VorlanSim::Advance(29000);
    VorlanSim::WaitForEvents();
    QTRY_VERIFY(Row(1)->data(Index(Column::TIME), Qt::ForegroundRole).isValid());
    QTRY_VERIFY(Row(3)->data(Index(Column::TIME), Qt::ForegroundRole).isValid());

    {
        const std::unique_ptr<SessionHandle> Handle = Unit.Session();
        Vorlan::Session& Sess = *Handle->GetSession();
        std::vector<Vorlan::Preset> Now = Rig::UnitPresets();
        if (Change == "renamed and relinked")
        {
            Now[2].Name = "Scene C, second half";
            Now[0].Link = 5;
            QCOMPARE(Sess.UpdatePreset(Now[2]), Vorlan::VORLAN_STATUS_OK);
            QCOMPARE(Sess.UpdatePreset(Now[0]), Vorlan::VORLAN_STATUS_OK);
        }
        else if (Change == "link target renamed")
        {
            // Only the linking row's link cell shows the new name.
            Now[2].Name = "Scene C, renamed";
            QCOMPARE(Sess.UpdatePreset(Now[2]), Vorlan::VORLAN_STATUS_OK);
        }
        else if (Change == "notes changed" || Change == "in point moved" || Change == "out point moved" ||
                 Change == "loop changed")
        {
            // A row of a preset that is not playing: a playing row's time cell is redrawn anyway.
            Vorlan::Preset& P = Now[4];
            if (Change == "notes changed")
                P.Notes = "Cue changed";
            else if (Change == "in point moved")
                P.InPosition = 40000;
            else if (Change == "out point moved")
                P.OutPosition = 3000;
            else
                P.Loop = 7;
            QCOMPARE(Sess.UpdatePreset(P), Vorlan::VORLAN_STATUS_OK);
        }
        else if (Change == "order reversed")
        {
            for (Vorlan::Preset& P : Now)
            {
                P.TabDisplayOrder[0].Index = 10 - P.PK;
                QCOMPARE(Sess.UpdatePreset(P), Vorlan::VORLAN_STATUS_OK);
            }
        }
        else if (Change == "paused")
            QCOMPARE(Sess.Pause(4), Vorlan::VORLAN_STATUS_OK);
        else if (Change == "stopped")
            QCOMPARE(Sess.End(2), Vorlan::VORLAN_STATUS_OK);
        else if (Change == "taken")
            QCOMPARE(Sess.Take(5), Vorlan::VORLAN_STATUS_OK);
        else if (Change == "added")
            VorlanSim::PutPreset(UnitIP, MakePreset(0, "Scene F", 2));
        else
            VorlanSim::FireEvent(UnitIP, Vorlan::VORLAN_STATE_PRESETSTATES);
    }
    // The unit's events reach the view, whose timer redraws the table (which drops the time colours).
    QTRY_VERIFY(!Row(1)->data(Index(Column::TIME), Qt::ForegroundRole).isValid() &&
                !Row(3)->data(Index(Column::TIME), Qt::ForegroundRole).isValid());

    // Rows the view builds anew show the same (on the manual clock no time code comes meanwhile).
    VorlanView Fresh(UnitGUID, UnitIP);
    Fresh.AcceptPresetStates();
    QCOMPARE(Cells(*Table()), Cells(*Fresh.PresetsView));
    QCOMPARE(Table()->selectedItems().size(), 1);
    QCOMPARE(Table()->currentItem()->text(Index(Column::PK)), QString::number(VorlanSim::SelectedPK(UnitIP)));
}

void TestPresetRefresh::SelectedRowAcrossRefreshes_data()
{
    QTest::addColumn<QList<int>>("Clicked");
    QTest::newRow("the unit's row alone") << QList<int>{3};
    QTest::newRow("another row chosen") << QList<int>{2};
    QTest::newRow("a second row with Ctrl") << QList<int>{3, 4};
}

// Each refresh leaves the unit's selected preset as the current and only selected row, and
// the times beside the table follow its trims as the unit changes them.
void TestPresetRefresh::SelectedRowAcrossRefreshes()
{
    QFETCH(QList<int>, Clicked);
    std::vector<Vorlan::Preset> Presets;
    for (int I = 0; I < 4; ++I)
    {
        Presets.push_back(MakePreset(I + 1, std::string("Scene ") + char('A' + I), I));
        Presets.back().InPosition = 50000;
        Presets.back().OutPosition = 1000;
    }
    QVERIFY(Unit.Open(MakeUnit(Presets, 3)));
    Show();
    SelectPresetRows(Table(), Clicked);
    const int Chosen = Clicked.first();
    QTRY_COMPARE(VorlanSim::SelectedPK(UnitIP), Chosen);
    VorlanSim::ResetCallCounts();

    for (const int In : {40000, 30000})
    {
        Vorlan::Preset Changed = MakePreset(Chosen, std::string("Scene ") + char('A' + Chosen - 1), Chosen - 1);
        Changed.InPosition = In;
        Changed.OutPosition = 1000;
        VorlanSim::PutPreset(UnitIP, Changed);
        const QString Length = QTime(0, 0).addMSecs(In - 1000).toString("HH:mm:ss");
        QTRY_COMPARE(Unit.View->Times->text(), Length);
        QCOMPARE(Unit.View->SeekBox->text(), Length);
        QCOMPARE(Table()->currentItem(), PresetRow(Table(), Chosen));
        QCOMPARE(Table()->currentColumn(), 0);
        QCOMPARE(Table()->selectedItems(), QList<QTreeWidgetItem*>{PresetRow(Table(), Chosen)});
    }
    QCOMPARE(Rig::Calls("SelectPreset"), 0);
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
}

void TestPresetRefresh::HiddenTabCatchesUpWhenShown_data()
{
    QTest::addColumn<QString>("Change");
    QTest::newRow("new preset, other selection") << "new preset, other selection";
    QTest::newRow("last moved to the top") << "last moved to the top";
    QTest::newRow("selected deleted") << "selected deleted";
}

void TestPresetRefresh::HiddenTabCatchesUpWhenShown()
{
    QFETCH(QString, Change);
    std::vector<Vorlan::Preset> Presets;
    for (int I = 0; I < 4; ++I)
        Presets.push_back(MakePreset(I + 1, std::string("Scene ") + char('A' + I), I));
    QVERIFY(Unit.Open(MakeUnit(Presets, 2)));

    // The view as one tab of two, the way the main window holds it.
    QTabWidget Tabs;
    struct Detach
    {
        VorlanView* View;
        ~Detach() { View->setParent(nullptr); }
    } KeepOwner{Unit.View.get()};
    Tabs.addTab(Unit.View.get(), "unit");
    Tabs.addTab(new QWidget, "other");
    Tabs.resize(1600, 900);
    Tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Tabs));
    QCOMPARE(Texts(Column::PK), (QStringList{"1", "2", "3", "4"}));
    const auto ClickTab = [&Tabs](int Index) {
        QTest::mouseClick(Tabs.tabBar(), Qt::LeftButton, {}, Tabs.tabBar()->tabRect(Index).center());
        QCOMPARE(Tabs.currentIndex(), Index);
    };
    ClickTab(1);
    QVERIFY(!Unit.View->isVisible());

    // Another operator changes the unit while the tab is not shown.
    {
        const std::unique_ptr<SessionHandle> Handle = Unit.Session();
        Vorlan::Session& Sess = *Handle->GetSession();
        if (Change == "new preset, other selection")
        {
            VorlanSim::PutPreset(UnitIP, MakePreset(9, "Scene N", 2));
            QCOMPARE(Sess.SelectPreset(4), Vorlan::VORLAN_STATUS_OK);
        }
        else if (Change == "last moved to the top")
        {
            VorlanSim::PutPreset(UnitIP, MakePreset(4, "Scene D", -1));
        }
        else
        {
            QCOMPARE(Sess.DeletePreset(2), Vorlan::VORLAN_STATUS_OK);
        }
    }
    VorlanSim::ResetCallCounts();

    // What the table would list: the unit's presets by their tab-0 place.
    std::vector<Vorlan::Preset> Listed = Rig::UnitPresets();
    std::stable_sort(Listed.begin(), Listed.end(), [](const Vorlan::Preset& A, const Vorlan::Preset& B) {
        return A.TabDisplayOrder.at(0).Index < B.TabDisplayOrder.at(0).Index;
    });
    QStringList Numbers;
    QStringList Links{"None"};
    for (const Vorlan::Preset& P : Listed)
    {
        Numbers << QString::number(P.PK);
        Links << QString::number(P.PK) + " - " + QString::fromStdString(P.Name);
    }

    // The builder, a window of its own, offers the unit's presets meanwhile.
    PresetBuilder* Builder = PresetBuilders().value(0);
    QVERIFY(Builder);
    const auto Offered = [Builder] {
        QStringList Out;
        for (int I = 0; I < Builder->LinkSelect->count(); ++I)
            Out << Builder->LinkSelect->itemText(I);
        return Out;
    };
    QTRY_COMPARE(Offered(), Links);

    // Shown again, the tab shows the unit as it is now.
    ClickTab(0);
    QTRY_COMPARE(Texts(Column::PK), Numbers);
    const int32_t Selected = VorlanSim::SelectedPK(UnitIP);
    if (Selected != 0)
    {
        QCOMPARE(Table()->selectedItems().size(), 1);
        QCOMPARE(Table()->selectedItems().first()->text(Index(Column::PK)), QString::number(Selected));
        const auto Name = std::find_if(Listed.begin(), Listed.end(), [Selected](const Vorlan::Preset& P) { return P.PK == Selected; })->Name;
        const auto* Label = qobject_cast<const ElidedLabel*>(Unit.View->VideoPresetLabel);
        QVERIFY(Label);
        QCOMPARE(Label->FullText(), QString::fromStdString(Name));
    }
    else
    {
        QVERIFY(Table()->selectedItems().isEmpty());
    }
    // Nothing of this went to the unit.
    QCOMPARE(Rig::Calls("SelectPreset"), 0);
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
}

// Choosing another preset without marks, with the view's timers running: the panels show its
// name, and what shows the same is not painted again (the mark tables, the buttons, the tabs).
void TestPresetRefresh::AnotherPresetRepaintsWhatChanged()
{
    std::vector<Vorlan::Preset> Presets;
    for (int I = 0; I < 3; ++I)
        Presets.push_back(MakePreset(I + 1, std::string("Scene ") + char('A' + I), I));
    QVERIFY(Unit.Open(MakeUnit(Presets, 1)));
    Show();
    // The window's activation repaints every widget in the active colours: it comes first.
    QApplication::setActiveWindow(Unit.View.get());
    QVERIFY(QTest::qWaitForWindowActive(Unit.View.get()));
    Unit.View->GCTabs->setCurrentWidget(Unit.View->CountdownTab);
    SelectPresetRows(Table(), {2});
    QTRY_COMPARE(Unit.View->CDPresetLabel->FullText(), QString("Scene B"));
    // The first status line, in bold, makes the bottom row a pixel taller and so every panel
    // a pixel shorter: it comes first too.
    QTRY_VERIFY(Unit.View->StatusLabel->text().startsWith("Video Mode"));
    QTest::qWait(0);

    PaintCounter Paints;
    const QList<QWidget*> Same = {Unit.View->CDNewButton,  Unit.View->CDDeleteButton,
                                  Unit.View->CountdownsView->viewport(), Unit.View->GCTabs->tabBar(),
                                  Unit.View->PropertiesTabs->tabBar()};
    for (QWidget* W : Same)
        Paints.Watch(W);
    Paints.Watch(Unit.View->CDPresetLabel);
    SelectPresetRows(Table(), {3});
    QTRY_COMPARE(Unit.View->CDPresetLabel->FullText(), QString("Scene C"));
    QTRY_VERIFY(Paints.Count(Unit.View->CDPresetLabel) > 0);
    for (int Pass = 0; Pass < 5; ++Pass)
        QCoreApplication::processEvents();
    for (QWidget* W : Same)
        QVERIFY2(Paints.Count(W) == 0, qPrintable(W->objectName() + " was painted again"));
}

QTEST_MAIN(TestPresetRefresh)
#include "tst_presetrefresh.moc"
