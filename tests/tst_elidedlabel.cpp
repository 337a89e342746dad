// The label for unit text: plain text whatever the name holds, elided to its room, and never a
// reason for its window to grow.
#include "elidedlabel.h"
#include "hostilenames.h"

#include <QHBoxLayout>
#include <QTextDocument>
#include <QtTest>

class TestElidedLabel : public QObject
{
    Q_OBJECT

private slots:
    void ShowsNamesAsPlainText_data() { AddHostileNameRows(); }
    void ShowsNamesAsPlainText();
    void ElidesToItsRoomAndBack();
};

namespace
{
// What the label shows, as the operator reads it.
QString Rendered(const QLabel& Label)
{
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
    Label->SetElidedText(QStringLiteral("<b>Preset:</b> "), Name);
    Window.resize(400, 50);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));

    QCOMPARE(Label->FullText(), Name);
    QVERIFY(Window.minimumSizeHint().width() < 400);
    QVERIFY(Label->sizeHint().width() < 1000);

    QString Shown = Rendered(*Label);
    QVERIFY2(Shown.startsWith(QStringLiteral("Preset: ")), qPrintable(Shown.left(80)));
    Shown.remove(0, 8);
    QString Expected = Name;
    Expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (Label->IsElided())
    {
        QVERIFY(Shown.endsWith(QChar(0x2026)));
        QVERIFY(Expected.startsWith(Shown.chopped(1)));
        QTextDocument Tip;
        Tip.setHtml(Label->toolTip());
        QCOMPARE(Tip.toPlainText().size(), Name.size());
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
    Label->SetElidedText(QString(), Name);
    Window.resize(1000, 50);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    QVERIFY(!Label->IsElided());
    QCOMPARE(Rendered(*Label), Name);

    Window.resize(Window.minimumSizeHint().width(), 50);
    QTRY_VERIFY(Label->IsElided());
    QVERIFY(Rendered(*Label).size() < Name.size());
    QVERIFY(!Label->toolTip().isEmpty());

    Window.resize(1000, 50);
    QTRY_VERIFY(!Label->IsElided());
    QCOMPARE(Rendered(*Label), Name);
    QVERIFY(Label->toolTip().isEmpty());
}

QTEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"
