// The headers' refit guard: a table shown again is not measured again, and its columns still
// fit what changed while it was hidden, as an unguarded table's do.
#include "headerrefitguard.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace
{

// Counts how often the header asks for the cells' sizes.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Fitting a column to its contents asks the delegate for cell sizes, so this count shows
    // whether measuring took place.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        ++Asked;
        return QStyledItemDelegate::sizeHint(Option, Index);
    }
    // Mutable because sizeHint() is const in the base class.
    mutable int Asked = 0;
};

// A window with a tab of a table whose first two columns fit their contents and whose last
// one stretches, and a second tab to hide it behind.
struct TableWindow
{
    // The two kinds of window differ only in the guard, so a difference in their columns comes
    // from it.
    explicit TableWindow(bool Guarded)
    {
        auto* Layout = new QVBoxLayout(&Window);
        Tabs = new QTabWidget;
        Layout->addWidget(Tabs);
        Table = new QTreeWidget;
        Table->setColumnCount(3);
        Table->setHeaderLabels({"Number", "Name", "Notes"});
        // The view does not take ownership of the delegate, so it has to be kept alive by this
        // struct.
        Table->setItemDelegate(&Delegate);
        for (int I = 0; I < 40; ++I)
            Table->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(I), "Scene " + QString::number(I), "Cue"}));
        QHeaderView* Header = Table->header();
        // Turned off so that the last column follows the mode set for it below.
        Header->setStretchLastSection(false);
        Header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        Header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        Header->setSectionResizeMode(2, QHeaderView::Stretch);
        if (Guarded)
            HeaderRefitGuard::Install(Header);
        // The tab widget takes the table over, and through it the window, so destroying Window
        // frees both. As the first tab added, the table starts out visible.
        Tabs->addTab(Table, "Presets");
        Tabs->addTab(new QLabel("Other"), "Other");
        Window.resize(600, 400);
        Window.show();
    }

    QList<int> Sections() const
    {
        QList<int> Sizes;
        for (int I = 0; I < Table->header()->count(); ++I)
            Sizes << Table->header()->sectionSize(I);
        return Sizes;
    }

    // Outlives the table that uses it.
    CountingDelegate Delegate;
    QWidget Window;
    QTabWidget* Tabs;
    QTreeWidget* Table;
};

// Handling one event can post another, such as a layout request that leads to a resize, so a
// single pass might stop halfway.
void Settle()
{
    for (int Pass = 0; Pass < 10; ++Pass)
        QCoreApplication::processEvents();
}

using Change = std::function<void(TableWindow&)>;

} // namespace

// Lets a Change be the type of a test column. It has to stand at global scope, after the alias.
Q_DECLARE_METATYPE(Change)

class TestHeaderRefitGuard : public QObject
{
    Q_OBJECT

private slots:
    void shownAgainWithoutMeasuring();
    void changesWhileHiddenFit_data();
    void changesWhileHiddenFit();
};

void TestHeaderRefitGuard::shownAgainWithoutMeasuring()
{
    TableWindow W(true);
    QVERIFY(QTest::qWaitForWindowExposed(&W.Window));
    Settle();
    const QList<int> Before = W.Sections();
    // Reset only after the first showing has settled, since that one has to measure.
    W.Delegate.Asked = 0;
    for (int Round = 0; Round < 3; ++Round)
    {
        // Tab 1 hides the table and tab 0 shows it again. Settling after each switch makes the
        // hide and show take full effect instead of cancelling out.
        W.Tabs->setCurrentIndex(1);
        Settle();
        W.Tabs->setCurrentIndex(0);
        Settle();
    }
    // No size request at all is accepted over the three rounds, and the widths must be unchanged
    // too.
    QCOMPARE(W.Delegate.Asked, 0);
    QCOMPARE(W.Sections(), Before);

    // A change is still measured.
    W.Table->topLevelItem(3)->setText(1, "A scene with a much longer name than the rest");
    Settle();
    QVERIFY(W.Delegate.Asked > 0);
    // Asking for sizes is not enough: the name column must have grown from its earlier width.
    QVERIFY(W.Table->header()->sectionSize(1) > Before[1]);
}

void TestHeaderRefitGuard::changesWhileHiddenFit_data()
{
    QTest::addColumn<Change>("Apply");
    QTest::newRow("cell widened") << Change([](TableWindow& W) {
        W.Table->topLevelItem(5)->setText(1, "A scene with a much longer name than the rest");
    });
    // All 40 names shrink, so the column has to narrow. The text would fit a column left too wide,
    // so it is the comparison with the unguarded table that catches this.
    QTest::newRow("widest cell narrowed") << Change([](TableWindow& W) {
        for (int I = 0; I < W.Table->topLevelItemCount(); ++I)
            W.Table->topLevelItem(I)->setText(1, "S");
    });
    // The nine digits are wider than any number up to 39, so the first column has to grow as well.
    QTest::newRow("rows added") << Change([](TableWindow& W) {
        for (int I = 0; I < 5; ++I)
            W.Table->addTopLevelItem(new QTreeWidgetItem(QStringList{"123456789", "Added", ""}));
    });
    QTest::newRow("rows removed") << Change([](TableWindow& W) {
        // Taking an item hands it to the caller, hence the delete. Removal from the end leaves
        // rows 0 to 2.
        while (W.Table->topLevelItemCount() > 3)
            delete W.Table->takeTopLevelItem(W.Table->topLevelItemCount() - 1);
    });
    QTest::newRow("table cleared and filled") << Change([](TableWindow& W) {
        W.Table->clear();
        W.Table->addTopLevelItem(new QTreeWidgetItem(QStringList{"7", "Only one, but wide enough to show it", ""}));
    });
    // No cell's text changes in this row or the next, yet the needed widths do, so watching the
    // model's data would not be enough.
    QTest::newRow("larger font") << Change([](TableWindow& W) {
        QFont Big = W.Table->font();
        Big.setPointSize(Big.pointSize() * 2);
        W.Table->setFont(Big);
    });
    QTest::newRow("style sheet") << Change([](TableWindow& W) {
        W.Table->setStyleSheet("QTreeView::item { padding: 0 14px; } QHeaderView::section { padding: 0 20px; }");
    });
    // The contents are unchanged; the extra width belongs to the stretched column.
    QTest::newRow("window resized") << Change([](TableWindow& W) { W.Window.resize(900, 500); });
}

// The same changes to a guarded and an unguarded table made while hidden: shown again, both
// have the same columns.
void TestHeaderRefitGuard::changesWhileHiddenFit()
{
    QFETCH(Change, Apply);
    TableWindow Guarded(true);
    TableWindow Plain(false);
    QVERIFY(QTest::qWaitForWindowExposed(&Guarded.Window));
    QVERIFY(QTest::qWaitForWindowExposed(&Plain.Window));
    for (TableWindow* W : {&Guarded, &Plain})
    {
        W->Tabs->setCurrentIndex(1);
        Settle();
        // Applied only once the table is hidden and settled, and settled again before it is shown,
        // so the change is fully handled out of sight.
        Apply(*W);
        Settle();
        W->Tabs->setCurrentIndex(0);
    }
    Settle();
    // Compares all three columns, the stretched one included, which works because both windows
    // have the same size.
    QCOMPARE(Guarded.Sections(), Plain.Sections());
    // Every text fits its column.
    for (int Row = 0; Row < Guarded.Table->topLevelItemCount(); ++Row)
        for (int Column : {0, 1})
        {
            // Only columns 0 and 1 are checked, as the width of the stretched one does not depend
            // on its text.
            const QModelIndex Cell = Guarded.Table->model()->index(Row, Column);
            QVERIFY(Guarded.Table->header()->sectionSize(Column) >= Guarded.Table->sizeHintForIndex(Cell).width());
        }
}

QTEST_MAIN(TestHeaderRefitGuard)
#include "tst_headerrefitguard.moc"
