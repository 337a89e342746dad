// The label for unit text: plain text whatever the name holds, elided to its room, and never a
// reason for its window to grow.
#include "elidedlabel.h"
#include "hostilenames.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QTextDocument>
#include <QtTest>

class TestElidedLabel : public QObject
{
    Q_OBJECT

private slots:
    // The shared rows have to supply a QString column called "Name", which both tests that use
    // them fetch.
    void ShowsNamesAsPlainText_data() { AddHostileNameRows(); }
    void ShowsNamesAsPlainText();
    void ElidesToItsRoomAndBack();
    void BreaksAfterThePrefixWhereNarrow_data();
    void BreaksAfterThePrefixWhereNarrow();
    void ToolTipKeepsTextAndWraps_data() { AddHostileNameRows(); }
    void ToolTipKeepsTextAndWraps();
};

namespace
{
// What the label shows, as the operator reads it.
QString Rendered(const QLabel& Label)
{
    // Parsing the label's markup turns escaped characters back into what is seen, while a tag that
    // was not escaped would vanish from the text and fail the comparison.
    QTextDocument Doc;
    Doc.setHtml(Label.text());
    return Doc.toPlainText();
}

} // namespace

void TestElidedLabel::ShowsNamesAsPlainText()
{
    QFETCH(QString, Name);
    QWidget Window;
    auto* Layout = new QHBoxLayout(&Window);
    auto* Label = new ElidedLabel;
    Layout->addWidget(Label);
    // The prefix is markup and is rendered as such; the name is not.
    Label->SetElidedText(QStringLiteral("<b>Preset:</b> "), Name);
    Window.resize(400, 50);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));

    // The stored name stays whole, without the prefix, even when the shown text is cut.
    QCOMPARE(Label->FullText(), Name);
    // Holds for every row, however long the name: the label's minimum must not push the window
    // past the 400 it is given.
    QVERIFY(Window.minimumSizeHint().width() < 400);
    QVERIFY(Label->sizeHint().width() < 1000);

    QString Shown = Rendered(*Label);
    QVERIFY2(Shown.startsWith(QStringLiteral("Preset: ")), qPrintable(Shown.left(80)));
    // Drops "Preset: ", which is 7 characters and a space, leaving only the name's part.
    Shown.remove(0, 8);
    QString Expected = Name;
    // The label shows a line break in the name as a space, so it stays on one line.
    Expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (Label->IsElided())
    {
        QVERIFY(Shown.endsWith(QChar(0x2026)));
        // Without the ellipsis the rest must be an unaltered start of the name: "Evening s…" has
        // to come from a name beginning "Evening s".
        QVERIFY(Expected.startsWith(Shown.chopped(1)));
        // The tooltip carries the full name only while something is cut off; otherwise it is
        // empty.
        QCOMPARE(ToolTipText(Label->toolTip()), Name);
    }
    else
    {
        QCOMPARE(Shown, Expected);
        QVERIFY(Label->toolTip().isEmpty());
    }
}

void TestElidedLabel::ElidesToItsRoomAndBack()
{
    QWidget Window;
    auto* Layout = new QHBoxLayout(&Window);
    auto* Label = new ElidedLabel;
    Layout->addWidget(Label);
    const QString Name = QStringLiteral("A rather long preset name for the evening show");
    // With an empty prefix the rendered text can be compared with the name directly.
    Label->SetElidedText(QString(), Name);
    Window.resize(1000, 50);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    QVERIFY(!Label->IsElided());
    QCOMPARE(Rendered(*Label), Name);

    Window.resize(Window.minimumSizeHint().width(), 50);
    // The new width reaches the label through the event loop, so the state is polled instead of
    // read once.
    QTRY_VERIFY(Label->IsElided());
    QVERIFY(Rendered(*Label).size() < Name.size());
    QVERIFY(!Label->toolTip().isEmpty());

    Window.resize(1000, 50);
    QTRY_VERIFY(!Label->IsElided());
    QCOMPARE(Rendered(*Label), Name);
    // Growing back has to clear the tooltip as well as restore the text.
    QVERIFY(Label->toolTip().isEmpty());
}

void TestElidedLabel::BreaksAfterThePrefixWhereNarrow_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<int>("Width");
    QTest::addColumn<bool>("Broken");
    QTest::addColumn<bool>("Elided");
    QTest::newRow("fits beside") << QStringLiteral("Intro") << 400 << false << false;
    QTest::newRow("fits below") << QStringLiteral("Intro") << 0 << true << false;
    // 300 wide letters do not fit in 150 pixels even on a line of their own, so the label both
    // breaks and elides.
    QTest::newRow("too long below") << QString(300, QLatin1Char('W')) << 150 << true << true;
}

void TestElidedLabel::BreaksAfterThePrefixWhereNarrow()
{
    QFETCH(QString, Name);
    QFETCH(int, Width);
    QFETCH(bool, Broken);
    QFETCH(bool, Elided);
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* Label = new ElidedLabel;
    Label->SetBreakAfterPrefix(true);
    Layout->addWidget(Label);
    // Takes the spare height of the 200 pixel window, so the label's height reflects what it asked
    // for.
    Layout->addStretch();
    Label->SetElidedText(QStringLiteral("<b>Preset:</b> "), Name);
    // 0: just room for the name alone, so not for "Preset:" beside it.
    if (Width == 0)
        Width = Label->fontMetrics().horizontalAdvance(Name) + 2 * Layout->contentsMargins().left() + 4;
    Window.resize(Width, 200);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));

    QTRY_COMPARE(Label->IsBroken(), Broken);
    QCOMPARE(Label->IsElided(), Elided);
    const QString Shown = Rendered(*Label);
    if (Broken)
    {
        // The space after the colon is left out of the check, since a line break may stand in its
        // place.
        QVERIFY2(Shown.startsWith(QStringLiteral("Preset:")), qPrintable(Shown));
        // The name stands on its own line, as tall as the layout gave it room for.
        QCOMPARE(Shown.count(QChar::LineSeparator) + Shown.count(QLatin1Char('\n')), 1);
        // Breaking must also raise the height the layout grants, or the second line would be
        // clipped.
        QVERIFY(Label->height() >= 2 * Label->fontMetrics().height());
    }
    if (!Elided)
        QVERIFY2(Shown.endsWith(Name), qPrintable(Shown));
    // Even the name of 300 letters without a space must let the window shrink below 150.
    QVERIFY(Window.minimumSizeHint().width() < 150);
}

void TestElidedLabel::ToolTipKeepsTextAndWraps()
{
    QFETCH(QString, Name);
    const QString Tip = ElidedLabel::PlainToolTip(Name);
    QCOMPARE(ToolTipText(Tip), Name);
    // Shown as a tooltip shows rich text: wrapped, so no run sets its width.
    QLabel Shown;
    Shown.setWordWrap(true);
    Shown.setText(Tip);
    // Under AutoText the label decides by mightBeRichText(), so this and the next check together
    // show that the tip is treated as rich text, which can wrap.
    QCOMPARE(Shown.textFormat(), Qt::AutoText);
    QVERIFY(Qt::mightBeRichText(Tip));
    QVERIFY2(Shown.minimumSizeHint().width() < 1000, qPrintable(QString::number(Shown.minimumSizeHint().width())));
}

QTEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"
