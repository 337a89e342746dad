// Names that a unit reports, shown in its tab: as plain text whatever they hold, and never a
// reason for the main window to grow.
#include "elidedlabel.h"
#include "hostilenames.h"
#include "mainwindow.h"
#include "viewfixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <memory>
#include <string>

using namespace ViewFixture;

namespace
{

const int PrefixLength = 8; // "Preset: "

// A unit whose selected preset, its notes, link, marks and the asset on its two outputs all carry Name.
VorlanSim::UnitConfig UnitNaming(const std::string& Name)
{
    VorlanSim::UnitConfig Config = MakeUnit();
    Vorlan::Preset P = MakePreset(1, Name, 0);
    P.Notes = Name;
    P.Link = 1;
    P.Gotos[1].ID = 1;
    P.Gotos[1].TimeMS = 5000;
    P.Gotos[1].Name = Name;
    P.Countdowns[2].ID = 2;
    P.Countdowns[2].TimeMS = 3000;
    P.Countdowns[2].Name = Name;
    AddClip(Config, P, "C:\\Assets\\" + Name, 60000);
    P.Canvases.push_back(P.Canvases.front());
    P.Canvases.back().Index = 1;
    Config.Presets = {P, MakePreset(2, "Plain", 1)};
    Config.SelectedPK = 1;
    return Config;
}

} // namespace

class TestViewUnitText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void presetNamesShowAsPlainText_data() { AddHostileNameRows(); }
    void presetNamesShowAsPlainText();

private:
    // Connects the unit as the chooser does and shows its tab.
    VorlanView* Open(const std::string& Name)
    {
        VorlanSim::UseManualClock(true);
        VorlanSim::SetLAN({UnitNaming(Name)});
        Registry = std::make_unique<SessionManager>();
        Main = std::make_unique<MainWindow>();
        VorlanView* View = nullptr;
        {
            std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(UnitIP);
            if (Handle)
                View = Main->AddView(Handle->GetSession());
        }
        Main->show();
        if (!QTest::qWaitForWindowExposed(Main.get()))
            return nullptr;
        return View;
    }

    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<MainWindow> Main;
    int PlainMinimumWidth = 0;
};

void TestViewUnitText::initTestCase()
{
    QVERIFY(Open("Intro"));
    PlainMinimumWidth = Main->minimumSizeHint().width();
    QVERIFY(PlainMinimumWidth > 0);
    cleanup();
}

void TestViewUnitText::cleanup()
{
    Main.reset();
    Registry.reset();
    VorlanSim::WaitForEvents();
}

void TestViewUnitText::presetNamesShowAsPlainText()
{
    QFETCH(QString, Name);
    VorlanView* View = Open(Name.toStdString());
    QVERIFY(View);

    // The name is one line of the label, as the unit has it.
    QString OneLine = Name;
    OneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const char* Tag : {"CDPresetLabel", "GotosPresetLabel", "VideoPresetLabel"})
    {
        const QLabel* Label = View->findChild<QLabel*>(Tag);
        QVERIFY(Label);
        const auto* Elided = qobject_cast<const ElidedLabel*>(Label);
        QTextDocument Doc;
        Doc.setHtml(Label->text());
        QString Shown = Doc.toPlainText();
        QVERIFY2(Shown.startsWith(QStringLiteral("Preset: ")), qPrintable(Tag + QString(": ") + Shown.left(80)));
        Shown.remove(0, PrefixLength);
        // Where "Preset:" and the name do not fit side by side the name has a line of its own.
        if (Elided && Elided->IsBroken())
        {
            QVERIFY2(Shown.startsWith(QLatin1Char('\n')), qPrintable(Tag));
            Shown.remove(0, 1);
        }
        if (Elided && Elided->IsElided())
        {
            QVERIFY2(Shown.endsWith(QChar(0x2026)), qPrintable(Tag));
            QVERIFY2(OneLine.startsWith(Shown.chopped(1)), qPrintable(Tag));
            QCOMPARE(ToolTipText(Label->toolTip()), Name);
        }
        else
        {
            QCOMPARE(Shown, OneLine);
            QVERIFY(Label->toolTip().isEmpty());
        }
        // Only the program's own "Preset:" is bold; nothing of the name is styled or an image.
        for (QTextBlock::iterator It = Doc.firstBlock().begin(); !It.atEnd(); ++It)
        {
            const QTextFragment Part = It.fragment();
            const QTextCharFormat Format = Part.charFormat();
            const bool InName = Part.position() >= PrefixLength - 1;
            QVERIFY2(!Format.isImageFormat(), qPrintable(Tag));
            QVERIFY2(!Format.hasProperty(QTextFormat::ForegroundBrush), qPrintable(Tag));
            QVERIFY2((Format.fontWeight() > QFont::Normal) == !InName, qPrintable(Tag + QString(": ") + Part.text().left(40)));
        }
    }

    // The table keeps every character.
    const int NameColumn = VorlanView::PresetColumnTypeToIndex(VorlanView::PresetColumn::NAME);
    const int NotesColumn = VorlanView::PresetColumnTypeToIndex(VorlanView::PresetColumn::NOTES);
    QTreeWidgetItem* Row = PresetRow(View->PresetsView, 1);
    QVERIFY(Row);
    QCOMPARE(Row->text(NameColumn), Name);
    QCOMPARE(Row->text(NotesColumn), Name);

    // However long the name, the window can still be as narrow as with a plain one.
    QVERIFY2(Main->minimumSizeHint().width() <= PlainMinimumWidth,
             qPrintable(QString("%1 > %2").arg(Main->minimumSizeHint().width()).arg(PlainMinimumWidth)));
}

QTEST_MAIN(TestViewUnitText)
#include "tst_viewunittext.moc"
