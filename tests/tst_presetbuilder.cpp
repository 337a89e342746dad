// The preset builder window on its own, against a simulated unit: the canvases and player
// panels of a loaded preset, the form's rules, what a save compiles, Return and Escape, and
// placing and removing assets through the panes and the builder's own browser.
#include "assetbrowser.h"
#include "combochoice.h"
#include "elidedlabel.h"
#include "presetbuilder.h"
#include "simfixture.h"
#include "simulator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>
#include <iostream>
#include <memory>

using namespace SimFixture;

namespace
{

// The doubled backslashes are C++ escapes, so the unit sees a path with single ones. The browser
// lists the same clip by its bare name, which is why the tests ask for "intro.mov" there but
// compare panes and saved presets with the full path.
const std::string Intro = "C:\\Assets\\intro.mov";
const std::string Outro = "C:\\Assets\\outro.mov";

// Drive C holds the asset folder with two clips and a file that is no asset; the outputs run
// 720p, 1080p, 2160p and a mode without a known size.
VorlanSim::UnitConfig BuilderUnit()
{
    // Only the two clips go through MakeUnit. The text file below is a mere drive entry, so the
    // browser can offer it while a metadata request for it fails, which chooserRefusals depends
    // on.
    VorlanSim::UnitConfig Unit = MakeUnit({{Intro, HD}, {Outro, HD}});
    VorlanSim::DriveConfig C;
    C.Mountpoint = "C";
    C.Entries = {{"\\Assets\\readme.txt", 10, false}};
    Unit.Drives = {C};
    // The four modes differ on purpose, because the expected canvas sizes show which output's mode
    // was used. Changing one breaks the Filler() sizes in canvasesAndPanels_data and the 3840
    // width that chooserPlacesTheFirstFile expects of output 2.
    Unit.HWState.Resolutions[0] = Vorlan::VORLAN_RES_720P;
    Unit.HWState.Resolutions[1] = Vorlan::VORLAN_RES_1080P;
    Unit.HWState.Resolutions[2] = Vorlan::VORLAN_RES_2160P;
    Unit.HWState.Resolutions[3] = Vorlan::VORLAN_RES_INVALID;
    return Unit;
}

// Every field but the key and name keeps its default, so a test sets just what it is about. The
// key tells an edited preset (5 in most tests) from a new one, which has 0.
Vorlan::Preset Named(int32_t PK, const std::string& Name)
{
    Vorlan::Preset P;
    P.PK = PK;
    P.Name = Name;
    return P;
}

// The link targets that the unit lists.
std::vector<Vorlan::Preset> Listed()
{
    // The link list puts "None" first, so these become entries 1 ("3 - Walk-in") and 2 ("7 -
    // Finale"). Key 9 must stay out of this list, since tests use it as a link to an unlisted
    // preset.
    return {Named(3, "Walk-in"), Named(7, "Finale")};
}

// The width is 1920 for each output the canvas spans, so two outputs give 3840x1080 and four give
// 7680x1080. Without an asset argument the canvas has no assets.
Vorlan::CanvasInfo Canvas(uint32_t Index, uint32_t Outputs, Vorlan::CanvasOrientationEnum Orientation,
                          const std::string& Asset = {})
{
    Vorlan::CanvasInfo C = MakeCanvas(Index, Size(1920 * static_cast<int32_t>(Outputs), 1080), Outputs, Orientation);
    // Scaled and centred is the placement that the pane's sizing box shows as entry 1;
    // oneAssetListReadPerRedraw checks that index for canvases built here.
    if (!Asset.empty())
        Pin(C, Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Asset, HD);
    return C;
}

// A preset with intro.mov on one single canvas: its pane is the first, the fillers follow.
Vorlan::Preset WithIntro(int32_t PK = 5)
{
    // With one output used the builder adds three fillers, so tests can count on four panes with 1
    // to 3 empty. Pass another key to stand for a different preset with the same content.
    Vorlan::Preset P = Named(PK, "Opening");
    P.Canvases.push_back(Canvas(0, 1, Vorlan::CanvasOrientationEnum::Single, Intro));
    return P;
}

// Index, orientation code, size, outputs, sinks and asset paths of a canvas.
QString Outline(const Vorlan::CanvasInfo& C)
{
    // A canvas without assets ends right after its sink, which makes its text equal to that of
    // Filler(). Each asset adds a space and its path, so a test can check a placement with
    // endsWith.
    QString Text = QStringLiteral("%1: %2 %3x%4 x%5 sink %6")
                       .arg(C.Index)
                       .arg(static_cast<int>(C.CanvasCfg.Orientation.Orientation))
                       .arg(C.CanvasCfg.Dimensions.Width)
                       .arg(C.CanvasCfg.Dimensions.Height)
                       .arg(C.CanvasCfg.NumOutputs)
                       .arg(static_cast<int>(C.SinkTypes));
    for (const Vorlan::PinnedAsset& A : C.Assets)
        Text += " " + QString::fromStdString(A.FullPath);
    return Text;
}

// The codes come from the enum, so the expected texts follow it if its values change.
const int SingleCode = static_cast<int>(Vorlan::CanvasOrientationEnum::Single);
const int LandscapeCode = static_cast<int>(Vorlan::CanvasOrientationEnum::Landscape);

// The expected Outline() of an empty canvas on one output. It has to keep the same format as
// Outline(), piece by piece, or every comparison with a filler fails.
QString Filler(int Index, int Width, int Height)
{
    return QStringLiteral("%1: %2 %3x%4 x1 sink %5").arg(Index).arg(SingleCode).arg(Width).arg(Height).arg(
        int(Vorlan::VORLAN_SINK_KONA));
}

} // namespace

// Lets a whole preset be a column of a QtTest data table, which stores its values in QVariant.
Q_DECLARE_METATYPE(Vorlan::Preset)

class TestPresetBuilder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void canvasesAndPanels_data();
    void canvasesAndPanels();
    void loadAndSave_data();
    void loadAndSave();
    void checkBoxRules_data();
    void checkBoxRules();
    void savingWithoutAnAsset();
    void returnAndEscape_data();
    void returnAndEscape();
    void paneClickRemovesTheAsset();
    void chooserPlacesTheFirstFile();
    void chooserRefusals();
    void typedInputSurvivesPaneRedraws_data();
    void typedInputSurvivesPaneRedraws();
    void linkChoices_data();
    void linkChoices();
    void linkListAcrossRefreshes_data();
    void linkListAcrossRefreshes();
    void returnInLinkList();
    void oneAssetListReadPerRedraw_data();
    void oneAssetListReadPerRedraw();
    void loadIntoKeptPanes_data();
    void loadIntoKeptPanes();

private:
    // With Listed false the unit's preset list has not reached the builder yet.
    void Open(bool Listed = true)
    {
        // The unit has to be open before the builder is made, because the builder is constructed
        // on the unit's cache.
        QVERIFY(Unit.Open(BuilderUnit()));
        Builder = std::make_unique<PresetBuilder>(UnitGUID, *Unit.Cache);
        // The leading :: is needed: the parameter Listed hides the function of the same name.
        if (Listed)
            Builder->UpdateCachedPresets(::Listed());
        // Last, so that the calls made while the unit opened and the builder was set up do not
        // count towards what a test measures.
        VorlanSim::ResetCallCounts();
    }
    void Show()
    {
        Builder->show();
        Builder->activateWindow();
        // Activation by the window system takes time, and window shortcuts such as Return and
        // Escape work only in the active window. Without the wait the first key could be lost.
        QVERIFY(QTest::qWaitForWindowActive(Builder.get()));
    }
    // The builder shown on a preset linked to Link, with Chosen picked in the link list when given.
    void ShowLinked(int Link, const QString& Chosen, bool Listed = true)
    {
        // The preset is loaded before the window shows, and the entry is picked last, as an
        // operator would do it on the loaded form. An empty Chosen leaves the loaded link
        // untouched, which is not the same as picking "None".
        Open(Listed);
        Vorlan::Preset P = WithIntro();
        P.Link = Link;
        Builder->SetPreset(P);
        Show();
        if (!Chosen.isEmpty())
            ChooseInList(Builder->LinkSelect, Chosen);
    }

    // The panes in the simulator's row, in canvas order. Those out of it are kept for a later
    // preset and point into one since let go.
    std::vector<Simulator::SimulatorPaneWidget*> Panes() const { return PanesOf(*Builder); }
    // Static and given the builder, so that loadIntoKeptPanes can read a second builder in just
    // the same way as the one under test.
    static std::vector<Simulator::SimulatorPaneWidget*> PanesOf(const PresetBuilder& B) { return SimFixture::ShownPanes(B); }
    QStringList PaneCanvases() const
    {
        // Each call reads the canvases through the panes afresh. Take the list again after a click
        // or a load; an earlier result does not follow the change.
        QStringList Out;
        for (Simulator::SimulatorPaneWidget* Pane : Panes())
            Out << Outline(*Pane->GetCfg().Canvas);
        return Out;
    }
    // Each panel left to right: its title, stretch, whether it is enabled and shows asset information.
    QStringList PanelTexts() const { return PanelTextsOf(*Builder); }
    static QStringList PanelTextsOf(const PresetBuilder& B)
    {
        // Reads the layout rather than the panels by name, so the order in the result is the order
        // on screen. An enabled, left-aligned panel without information adds nothing after its
        // stretch; each departure adds a word, as in "Player 2 stretch 1 disabled".
        QStringList Out;
        QBoxLayout* Row = B.PlayerPanelsLayout;
        for (int I = 0; I < Row->count(); ++I)
        {
            // A spacer has no widget and gives null here as well. It becomes an entry of its own,
            // so the comparison fails with a readable text and the position of the intruder.
            auto* Panel = qobject_cast<PlayerPanelWidget*>(Row->itemAt(I)->widget());
            if (!Panel)
            {
                Out << "not a panel";
                continue;
            }
            Out << QStringLiteral("%1 stretch %2%3%4%5")
                       .arg(Panel->PlayerLabel->text())
                       .arg(Row->stretch(I))
                       .arg(Panel->isEnabled() ? "" : " disabled")
                       .arg(Panel->AssetInfoLabel->text().isEmpty() ? "" : " info")
                       .arg(Row->itemAt(I)->alignment() == Qt::AlignLeft ? "" : " not left-aligned");
        }
        return Out;
    }
    // Everything each pane shows the operator, and the canvas it edits.
    static QStringList PaneLooks(const PresetBuilder& B)
    {
        // One line of text for each pane, so that two builders can be compared as lists and a
        // mismatch names the pane. Sizes and positions are part of it, so both windows must be
        // shown and laid out before the lists can match.
        QStringList Out;
        for (Simulator::SimulatorPaneWidget* Pane : PanesOf(B))
        {
            const Simulator::SimButtonStates S = Pane->GetButtonStates();
            const auto* Box = Pane->findChild<QComboBox*>("SizingBox");
            const auto* Picture = Pane->findChild<QWidget*>("PaneWidget");
            // The geometry is relative to the pane's parent, so two windows at different places on
            // the screen still give equal texts.
            const QRect At = Pane->geometry();
            Out << QStringList{Outline(*Pane->GetCfg().Canvas), Shown(Pane->findChild<QLabel*>("PaneLabel")),
                               Shown(Pane->findChild<QLabel*>("OutputsLabel")), Shown(Pane->findChild<QLabel*>("ResLabel")),
                               QStringLiteral("picture %1x%2, %3 wide strip")
                                   .arg(Picture->width())
                                   .arg(Picture->height())
                                   .arg(Pane->findChild<QWidget*>("SimLabelsWidget")->width()),
                               QStringLiteral("at %1,%2 %3x%4").arg(At.x()).arg(At.y()).arg(At.width()).arg(At.height()),
                               QStringLiteral("controls %1%2%3%4%5").arg(S.SizerBox).arg(S.Up).arg(S.Down).arg(S.Left).arg(S.Right),
                               QString(Box->isEnabled() ? "mode box " : "mode box off ") + Box->toolTip() +
                                   (Box->view()->isVisible() ? ", list open" : ""),
                               Pane->findChild<QPushButton*>("ClearButton")->isHidden() ? "no clear" : "clear",
                               ShownTip(Pane)}
                       .join(" | ");
        }
        return Out;
    }
    // The loop, fade and freeze controls as the operator sees them.
    QString Controls() const
    {
        // A disabled control gets " off" after its value. The value stays in the text because a
        // greyed box may still hold a count, as after loading a frozen preset: "Loop 3 Times off".
        auto Box = [](const QCheckBox* B) {
            return QString(B->isChecked() ? "[x]" : "[ ]") + (B->isEnabled() ? "" : " off");
        };
        // The text of a spin box includes its prefix and suffix, hence "Loop 2 Times" and "5s
        // Fade" in the expected values.
        auto Spin = [](const QSpinBox* S) { return S->text() + (S->isEnabled() ? "" : " off"); };
        return QStringLiteral("forever %1, %2, fade %3, %4, freeze %5")
            .arg(Box(Builder->LoopForeverCheck), Spin(Builder->LoopSpin), Box(Builder->FadeCheck),
                 Spin(Builder->FadeSpin), Box(Builder->FreezeCheck));
    }
    static QString Saved(const Vorlan::Preset& P)
    {
        // The stored form of what Controls() shows: a loop of -1 means forever, and the fade is in
        // milliseconds where the box counts seconds. The tables give both texts to check the
        // conversion in each direction.
        return QStringLiteral("loop %1, fade %2 ms, freeze %3, link %4")
            .arg(P.Loop)
            .arg(P.FadeOutMS)
            .arg(P.FreezeAtEnd ? "yes" : "no")
            .arg(P.Link);
    }
    // Compiles anew at each call. The temporary preset lives until Saved() has returned its own
    // text, so nothing points into it afterwards.
    QString Compiled() const { return Saved(*Builder->CompilePreset()); }

    static void Click(QCheckBox* Box) { QTest::mouseClick(Box, Qt::LeftButton); }
    static void Type(QSpinBox* Spin, const QString& Text)
    {
        // On a spin box this selects the number without its prefix and suffix, so the keys replace
        // the number alone. Typing rather than setValue sends the input the way an operator does.
        Spin->selectAll();
        QTest::keyClicks(Spin, Text);
    }
    static void Type(QLineEdit* Box, const QString& Text)
    {
        // With the old text selected the first key replaces it; otherwise the new text would be
        // added to what the preset loaded.
        Box->selectAll();
        QTest::keyClicks(Box, Text);
    }
    // Clicks the picture area of a pane.
    static void ClickPane(Simulator::SimulatorPaneWidget* Pane)
    {
        // What the click does depends on the pane: one with an asset loses it, an empty one opens
        // the builder's browser. Callers choose the pane accordingly.
        QTest::mouseClick(Pane->findChild<QLabel*>("PaneLabel"), Qt::LeftButton);
    }
    AssetBrowser* Browser() const
    {
        // A closed browser may still exist as a hidden window, so being visible is what counts.
        // Null therefore means that no browser is open, and tests use it to check that one has
        // closed.
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* B = qobject_cast<AssetBrowser*>(W); B && B->isVisible())
                return B;
        return nullptr;
    }
    // Selects the files in the shown browser, the first plainly and the others with Ctrl, and presses
    // Select; Sent gets the paths that the browser reported.
    void Choose(const QStringList& Files, QStringList* Sent = nullptr)
    {
        // Needs a browser that is already open, usually after ClickPane() on an empty pane.
        AssetBrowser* B = Browser();
        QVERIFY(B);
        // The spy must exist before Select is pressed, as it records nothing from before its
        // creation.
        QSignalSpy Chosen(B, &AssetBrowser::ItemsChosen);
        // Files are looked up by bare name in the folder shown, so a browser in another folder
        // would make the search below fail for the wrong reason.
        QCOMPARE(B->PathChoice->text(), QString("\\Assets"));
        // A browser that refused a choice stays open with its selection. chooserRefusals calls
        // this several times on one browser, and old entries must not join the new choice.
        B->AssetBrowserList->clearSelection();
        for (int I = 0; I < Files.size(); ++I)
        {
            // An exact match and a single hit are required, so that a file whose name merely
            // contains the wanted one cannot be clicked instead.
            const QList<QListWidgetItem*> Hits = B->AssetBrowserList->findItems(Files[I], Qt::MatchExactly);
            QVERIFY2(Hits.size() == 1, qPrintable(Files[I]));
            // The item's rectangle is in viewport coordinates and the viewport receives the mouse,
            // so the click has to go there and not to the list widget. A plain click on a second
            // file would replace the first, hence Ctrl from the second on.
            QTest::mouseClick(B->AssetBrowserList->viewport(), Qt::LeftButton,
                              I == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              B->AssetBrowserList->visualItemRect(Hits.first()).center());
        }
        QTest::mouseClick(B->SelectButton, Qt::LeftButton);
        // The browser reports once for each press of Select, also when nothing is selected;
        // ignoring an empty choice is left to the builder.
        QCOMPARE(Chosen.count(), 1);
        if (Sent)
            *Sent = Chosen.first().first().toStringList();
    }

    Rig Unit;
    // Declared after Unit, so it is also destroyed before it when the test object goes.
    std::unique_ptr<PresetBuilder> Builder;
};

void TestPresetBuilder::cleanup()
{
    // The builder works on the unit's cache and has to go before the unit closes. This runs after
    // each data row, so no builder or browser choice carries over.
    Builder.reset();
    Unit.Close();
}

void TestPresetBuilder::canvasesAndPanels_data()
{
    QTest::addColumn<Vorlan::Preset>("Loaded");
    QTest::addColumn<bool>("HardwareRead");
    QTest::addColumn<QStringList>("Canvases");
    QTest::addColumn<QStringList>("Panels");

    // No canvas of these presets has an asset, so every panel is disabled and all four share the
    // width equally.
    const QStringList FourPanels = {"Player 1 stretch 1 disabled", "Player 2 stretch 1 disabled",
                                    "Player 3 stretch 1 disabled", "Player 4 stretch 1 disabled"};
    // Each output's own mode sizes its canvas; a mode without a size gives 1920 x 1080.
    QTest::newRow("new preset") << Vorlan::Preset() << true
                                << QStringList{Filler(0, 1280, 720), Filler(1, 1920, 1080), Filler(2, 3840, 2160),
                                               Filler(3, 1920, 1080)}
                                << FourPanels;
    // Without the modes all four outputs take the fallback size, so outputs 0 and 2 differ from
    // the row above.
    QTest::newRow("hardware state unreadable")
        << Vorlan::Preset() << false
        << QStringList{Filler(0, 1920, 1080), Filler(1, 1920, 1080), Filler(2, 1920, 1080), Filler(3, 1920, 1080)}
        << FourPanels;

    // The wide canvas takes outputs 0 and 1, so two fillers remain. Their canvas indexes go on at
    // 1 and 2, but their sizes come from outputs 2 and 3: 3840x2160, and 1920x1080 for the mode
    // without a size. Mixing up index and output would give filler 1 the size of output 1.
    Vorlan::Preset Wide = Named(5, "Wide");
    Wide.Canvases.push_back(Canvas(0, 2, Vorlan::CanvasOrientationEnum::Landscape, Intro));
    QTest::newRow("landscape of two outputs")
        << Wide << true
        << QStringList{QStringLiteral("0: %1 3840x1080 x2 sink 2 ").arg(LandscapeCode) + QString::fromStdString(Intro),
                       Filler(1, 3840, 2160), Filler(2, 1920, 1080)}
        << QStringList{"Player 1 stretch 0 info", "Player 2 stretch 1 disabled", "Player 3 stretch 1 disabled",
                       "Player 4 stretch 1 disabled"};

    // Outputs already in use: no filler.
    Vorlan::Preset Full = Named(6, "Full");
    // One canvas on four outputs leaves a single pane, yet the row still has its four player
    // panels. Only the last one stretches here.
    Full.Canvases.push_back(Canvas(0, 4, Vorlan::CanvasOrientationEnum::Landscape, Outro));
    QTest::newRow("all four outputs in use")
        << Full << true << QStringList{QStringLiteral("0: %1 7680x1080 x4 sink 2 ").arg(LandscapeCode) + QString::fromStdString(Outro)}
        << QStringList{"Player 1 stretch 0 info", "Player 2 stretch 0 disabled", "Player 3 stretch 0 disabled",
                       "Player 4 stretch 1 disabled"};
}

// Checks the panes, the panels and the error output that follow from one load.
void TestPresetBuilder::canvasesAndPanels()
{
    QFETCH(Vorlan::Preset, Loaded);
    QFETCH(bool, HardwareRead);
    QFETCH(QStringList, Canvases);
    QFETCH(QStringList, Panels);
    Open();
    // Set after Open(), so that the failure meets the read that SetPreset makes and is not used up
    // by an earlier one.
    if (!HardwareRead)
        VorlanSim::FailNext(UnitIP, "GetKonaHardwareState", 1);

    // Has to start before the load, which is when the message is written.
    Capture Err(std::cerr);
    Builder->SetPreset(Loaded);

    QCOMPARE(PaneCanvases(), Canvases);
    QCOMPARE(PanelTexts(), Panels);
    // Compares two truths, so the row fails if the message is missing after a failed read and also
    // if it appears after a good one.
    QCOMPARE(Err.Text().find("Failed to obtain Kona hardware state!") != std::string::npos, !HardwareRead);
    // The size label of each pane tells the operator the same.
    const std::vector<Simulator::SimulatorPaneWidget*> Shown = Panes();
    for (size_t I = 0; I < Shown.size(); ++I)
    {
        const Vorlan::Size2D& D = Shown[I]->GetCfg().Canvas->CanvasCfg.Dimensions;
        QCOMPARE(Shown[I]->findChild<QLabel*>("ResLabel")->text(), QStringLiteral("%1x%2").arg(D.Width).arg(D.Height));
    }
}

// Shown is the form after the load and Saves is what compiling it gives straight away. The two
// differ from the loaded values where the form holds a narrower range or coarser unit than the
// preset.
void TestPresetBuilder::loadAndSave_data()
{
    QTest::addColumn<int>("Loop");
    QTest::addColumn<bool>("Freeze");
    QTest::addColumn<int>("FadeOutMS");
    QTest::addColumn<int>("Link");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<QString>("LinkShown");
    QTest::addColumn<QString>("Saves");

    // A stored loop of -1 checks the box and greys the count, which then shows 0.
    QTest::newRow("loop forever") << -1 << false << 0 << 0 << "forever [x], Loop 0 Times off, fade [ ], 0s Fade off, freeze [ ]"
                                  << "None" << "loop -1, fade 0 ms, freeze no, link 0";
    QTest::newRow("loop 3") << 3 << false << 0 << 0 << "forever [ ], Loop 3 Times, fade [ ], 0s Fade off, freeze [ ]"
                            << "None" << "loop 3, fade 0 ms, freeze no, link 0";
    // The box ends at 99 and the save takes its value from there, so loading and saving without an
    // edit turns 150 into 99.
    QTest::newRow("loop 150 held to 99") << 150 << false << 0 << 0
                                         << "forever [ ], Loop 99 Times, fade [ ], 0s Fade off, freeze [ ]" << "None"
                                         << "loop 99, fade 0 ms, freeze no, link 0";
    // Loaded over a frozen preset the box keeps the count, greyed; the save gives 0.
    QTest::newRow("freeze at end") << 3 << true << 0 << 0
                                   << "forever [ ] off, Loop 3 Times off, fade [ ], 0s Fade off, freeze [x]" << "None"
                                   << "loop 0, fade 0 ms, freeze yes, link 0";
    // Freezing wins over looping forever: the check is gone from the form, and the save gives 0
    // rather than -1.
    QTest::newRow("loop forever with freeze") << -1 << true << 0 << 0
                                              << "forever [ ] off, Loop 0 Times off, fade [ ], 0s Fade off, freeze [x]"
                                              << "None" << "loop 0, fade 0 ms, freeze yes, link 0";
    // Fades are stored in ms and shown in whole seconds, rounded to the nearest.
    QTest::newRow("fade 5000 ms") << 0 << false << 5000 << 0 << "forever [ ], Loop 0 Times, fade [x], 5s Fade, freeze [ ]"
                                  << "None" << "loop 0, fade 5000 ms, freeze no, link 0";
    // 2500 ms is 2.5 s and rounds up to 3, so an unedited save writes 3000 ms.
    QTest::newRow("fade 2500 ms") << 0 << false << 2500 << 0 << "forever [ ], Loop 0 Times, fade [x], 3s Fade, freeze [ ]"
                                  << "None" << "loop 0, fade 3000 ms, freeze no, link 0";
    // 1499 ms is 1.499 s and rounds down to 1, just below the half that would give 2.
    QTest::newRow("fade 1499 ms") << 0 << false << 1499 << 0 << "forever [ ], Loop 0 Times, fade [x], 1s Fade, freeze [ ]"
                                  << "None" << "loop 0, fade 1000 ms, freeze no, link 0";
    // 400 ms would round to 0 s and lose the fade; it is raised to 1 s, which saves as 1000 ms.
    QTest::newRow("fade 400 ms keeps a fade") << 0 << false << 400 << 0
                                              << "forever [ ], Loop 0 Times, fade [x], 1s Fade, freeze [ ]" << "None"
                                              << "loop 0, fade 1000 ms, freeze no, link 0";
    // 150000 ms is 150 s; the box holds 99, which saves as 99000 ms.
    QTest::newRow("fade 150 s held to 99 s") << 0 << false << 150000 << 0
                                             << "forever [ ], Loop 0 Times, fade [x], 99s Fade, freeze [ ]" << "None"
                                             << "loop 0, fade 99000 ms, freeze no, link 0";
    QTest::newRow("link to a listed preset") << 0 << false << 0 << 7
                                             << "forever [ ], Loop 0 Times, fade [ ], 0s Fade off, freeze [ ]"
                                             << "7 - Finale" << "loop 0, fade 0 ms, freeze no, link 7";
    // The form shows "None" because it has no entry for key 9, but the save keeps the link. An
    // operator who never touches the list thus does not remove a link that is merely not listed.
    QTest::newRow("link to a preset not listed") << 0 << false << 0 << 9
                                                 << "forever [ ], Loop 0 Times, fade [ ], 0s Fade off, freeze [ ]"
                                                 << "None" << "loop 0, fade 0 ms, freeze no, link 9";
}

// Loads two presets in a row and checks the second, so that a control which the load fails to
// reset shows up with the first one's value.
void TestPresetBuilder::loadAndSave()
{
    QFETCH(int, Loop);
    QFETCH(bool, Freeze);
    QFETCH(int, FadeOutMS);
    QFETCH(int, Link);
    QFETCH(QString, Shown);
    QFETCH(QString, LinkShown);
    QFETCH(QString, Saves);
    Open();

    // Each preset loads over one with every control in use.
    Vorlan::Preset Before = WithIntro(2);
    // Every value differs from those in the table: a leftover 12, 8 s or link to preset 3 would be
    // seen in the form or in the save.
    Before.Loop = 12;
    Before.FreezeAtEnd = true;
    Before.FadeOutMS = 8000;
    Before.Link = 3;
    Builder->SetPreset(Before);

    Vorlan::Preset P = WithIntro();
    P.Notes = "doors open";
    P.Loop = Loop;
    P.FreezeAtEnd = Freeze;
    P.FadeOutMS = FadeOutMS;
    P.Link = Link;
    Builder->SetPreset(P);

    QCOMPARE(Controls(), Shown);
    QCOMPARE(Builder->LinkSelect->currentText(), LinkShown);
    QCOMPARE(Builder->PresetNameBox->text(), QString("Opening"));
    QCOMPARE(Builder->NotesBox->text(), QString("doors open"));
    QVERIFY(Builder->CreateButton->isEnabled());
    const std::unique_ptr<Vorlan::Preset> Out = Builder->CompilePreset();
    QCOMPARE(Saved(*Out), Saves);
    // The key is that of the second preset; 2 would mean that the save goes to the preset loaded
    // before.
    QCOMPARE(Out->PK, 5);
    QCOMPARE(Out->Name, std::string("Opening"));
    QCOMPARE(Out->Notes, std::string("doors open"));
}

// Steps are words that checkBoxRules() turns into clicks and typing: a bare name clicks a box, and
// a name with a number types into the spin box beside it.
void TestPresetBuilder::checkBoxRules_data()
{
    QTest::addColumn<QStringList>("Steps");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<QString>("Saves");

    // Each starts from a preset looping twice without fade, freeze or link.
    QTest::newRow("loaded") << QStringList{} << "forever [ ], Loop 2 Times, fade [ ], 0s Fade off, freeze [ ]"
                            << "loop 2, fade 0 ms, freeze no, link 0";
    QTest::newRow("loop forever") << QStringList{"forever"}
                                  << "forever [x], Loop 0 Times off, fade [ ], 0s Fade off, freeze [ ]"
                                  << "loop -1, fade 0 ms, freeze no, link 0";
    // Checking the box sets the count to 0 and unchecking does not bring back the loaded 2.
    QTest::newRow("loop forever and back") << QStringList{"forever", "forever"}
                                           << "forever [ ], Loop 0 Times, fade [ ], 0s Fade off, freeze [ ]"
                                           << "loop 0, fade 0 ms, freeze no, link 0";
    // Unlike a load of a frozen preset, which leaves the count visible, a click on freeze clears
    // it to 0 at once.
    QTest::newRow("freeze") << QStringList{"freeze"}
                            << "forever [ ] off, Loop 0 Times off, fade [ ], 0s Fade off, freeze [x]"
                            << "loop 0, fade 0 ms, freeze yes, link 0";
    QTest::newRow("loop forever, then freeze") << QStringList{"forever", "freeze"}
                                               << "forever [ ] off, Loop 0 Times off, fade [ ], 0s Fade off, freeze [x]"
                                               << "loop 0, fade 0 ms, freeze yes, link 0";
    QTest::newRow("freeze and back") << QStringList{"freeze", "freeze"}
                                     << "forever [ ], Loop 0 Times, fade [ ], 0s Fade off, freeze [ ]"
                                     << "loop 0, fade 0 ms, freeze no, link 0";
    QTest::newRow("loop 7 typed") << QStringList{"loop 7"} << "forever [ ], Loop 7 Times, fade [ ], 0s Fade off, freeze [ ]"
                                  << "loop 7, fade 0 ms, freeze no, link 0";
    // The box counts seconds: 5 s reach the unit as 5000 ms.
    QTest::newRow("fade of 5 s") << QStringList{"fade", "fade 5"}
                                 << "forever [ ], Loop 2 Times, fade [x], 5s Fade, freeze [ ]"
                                 << "loop 2, fade 5000 ms, freeze no, link 0";
    // Unchecking clears the seconds as well, so the 5 typed before reaches neither the form nor
    // the save.
    QTest::newRow("fade of 5 s unchecked") << QStringList{"fade", "fade 5", "fade"}
                                           << "forever [ ], Loop 2 Times, fade [ ], 0s Fade off, freeze [ ]"
                                           << "loop 2, fade 0 ms, freeze no, link 0";
}

void TestPresetBuilder::checkBoxRules()
{
    QFETCH(QStringList, Steps);
    QFETCH(QString, Shown);
    QFETCH(QString, Saves);
    Open();
    Vorlan::Preset P = WithIntro();
    P.Loop = 2;
    Builder->SetPreset(P);
    Show();

    // The words are tried in order: a bare "fade" is compared whole, so "fade 5" passes on to the
    // branch with the number, where mid(5) cuts off "fade " and leaves "5". An unknown step fails
    // the row instead of being skipped.
    for (const QString& Step : Steps)
    {
        if (Step == "forever")
            Click(Builder->LoopForeverCheck);
        else if (Step == "freeze")
            Click(Builder->FreezeCheck);
        else if (Step == "fade")
            Click(Builder->FadeCheck);
        else if (Step.startsWith("loop "))
            Type(Builder->LoopSpin, Step.mid(5));
        else if (Step.startsWith("fade "))
            Type(Builder->FadeSpin, Step.mid(5));
        else
            QFAIL(qPrintable(Step));
    }
    QCOMPARE(Controls(), Shown);
    QCOMPARE(Compiled(), Saves);
}

// Covers the defaults that a new preset gets on saving, and then that an existing preset's own
// values are not replaced by them.
void TestPresetBuilder::savingWithoutAnAsset()
{
    Open();
    Builder->SetPreset(Vorlan::Preset());
    QCOMPARE(Panes().size(), size_t(4));
    Type(Builder->PresetNameBox, "Blank");

    const std::unique_ptr<Vorlan::Preset> Out = Builder->CompilePreset();
    QCOMPARE(Out->PK, 0);
    QCOMPARE(Out->Name, std::string("Blank"));
    // The four fillers exist for the operator to place assets on; with none placed, none of them
    // is saved.
    QVERIFY(Out->Canvases.empty());
    // A new preset gets one tab entry, for tab 0 at index 0.
    QCOMPARE(Out->TabDisplayOrder.size(), size_t(1));
    QCOMPARE(Out->TabDisplayOrder.at(0).TabID, 0);
    QCOMPARE(Out->TabDisplayOrder.at(0).Index, 0);
    // A new preset has sixteen levels, each at the largest value of 16 bits.
    QCOMPARE(Out->Volume, std::vector<uint16_t>(16, 65535));
    QCOMPARE(Saved(*Out), QString("loop 0, fade 0 ms, freeze no, link 0"));
    // Compiling leaves the preset being edited, fillers and all.
    QCOMPARE(Panes().size(), size_t(4));

    // A preset's own tab order and levels are kept.
    Vorlan::Preset Own = WithIntro();
    // Index 4 and the two levels below differ from the defaults checked above, so a save that
    // filled in defaults would be noticed.
    Own.TabDisplayOrder[0] = Vorlan::TabOrdering(0, 4);
    Own.Volume = {100, 200};
    Builder->SetPreset(Own);
    const std::unique_ptr<Vorlan::Preset> Kept = Builder->CompilePreset();
    QCOMPARE(Kept->TabDisplayOrder.at(0).Index, 4);
    QCOMPARE(Kept->Volume, (std::vector<uint16_t>{100, 200}));
    // Only the canvas with the clip is saved; the three fillers after it are dropped.
    QCOMPARE(Kept->Canvases.size(), size_t(1));
}

void TestPresetBuilder::returnAndEscape_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Action");
    QTest::addColumn<bool>("Hidden");
    QTest::addColumn<int>("Creates");
    QTest::addColumn<int>("Closes");

    // Hidden says whether the action closes the window, Creates and Closes how often each signal
    // comes. No row has both signals.
    QTest::newRow("Return with a name") << "Encore" << "return" << true << 1 << 0;
    // Return follows the Save button, which is disabled without a name: no signal, and the window
    // stays. Escape needs no name.
    QTest::newRow("Return without a name") << "" << "return" << false << 0 << 0;
    QTest::newRow("Escape with a name") << "Encore" << "escape" << true << 0 << 1;
    QTest::newRow("Escape without a name") << "" << "escape" << true << 0 << 1;
    QTest::newRow("Save") << "Encore" << "save" << true << 1 << 0;
    QTest::newRow("Close") << "" << "close" << true << 0 << 1;
}

void TestPresetBuilder::returnAndEscape()
{
    QFETCH(QString, Name);
    QFETCH(QString, Action);
    QFETCH(bool, Hidden);
    QFETCH(int, Creates);
    QFETCH(int, Closes);
    Open();
    Show();
    // Both signals are watched in every row, so an action that sends the wrong one, or both,
    // fails.
    QSignalSpy Created(Builder.get(), &PresetBuilder::CreateClicked);
    QSignalSpy Closed(Builder.get(), &PresetBuilder::CloseClicked);
    // Each signal comes with the window already hidden.
    QList<bool> VisibleAtSignal;
    // A spy only counts; whether the window was visible has to be read at the moment of the
    // signal.
    connect(Builder.get(), &PresetBuilder::CreateClicked, this, [&] { VisibleAtSignal << Builder->isVisible(); });
    connect(Builder.get(), &PresetBuilder::CloseClicked, this, [&] { VisibleAtSignal << Builder->isVisible(); });

    // Nothing has been loaded or typed, so the name is empty and saving is not possible yet.
    QVERIFY(!Builder->CreateButton->isEnabled());
    QTest::keyClicks(Builder->PresetNameBox, Name);
    QCOMPARE(Builder->CreateButton->isEnabled(), !Name.isEmpty());

    if (Action == "return")
        QTest::keyClick(Builder->PresetNameBox, Qt::Key_Return);
    else if (Action == "escape")
        QTest::keyClick(Builder->PresetNameBox, Qt::Key_Escape);
    else
        QTest::mouseClick(Action == "save" ? Builder->CreateButton : Builder->CloseButton, Qt::LeftButton);

    QCOMPARE(Builder->isHidden(), Hidden);
    QCOMPARE(Created.count(), Creates);
    QCOMPARE(Closed.count(), Closes);
    // Expects one false for each signal of the row. Where neither comes, as for Return without a
    // name, both lists are empty.
    QCOMPARE(VisibleAtSignal, QVector<bool>(Creates + Closes, false).toList());
    // The builder writes nothing to the unit.
    QCOMPARE(VorlanSim::CallCount(UnitIP, "CreatePreset") + VorlanSim::CallCount(UnitIP, "UpdatePreset"), 0);
}

// Removing the only asset has to bring the pane, its panel and the save back to the empty state
// together.
void TestPresetBuilder::paneClickRemovesTheAsset()
{
    Open();
    Builder->SetPreset(WithIntro());
    Show();
    QCOMPARE(PanelTexts().first(), QString("Player 1 stretch 1 info"));
    // This pointer is used again after the click, so the test also depends on the pane being
    // redrawn in place, not replaced.
    Simulator::SimulatorPaneWidget* First = Panes().front();
    QCOMPARE(First->findChild<QLabel*>("PaneLabel")->text(), QString::fromStdString(Intro));

    ClickPane(First);

    // The canvas stays the preset's own 1920x1080. It does not take the 1280x720 mode of output 0,
    // as a newly added filler would.
    QCOMPARE(PaneCanvases().first(), Filler(0, 1920, 1080));
    QVERIFY(First->findChild<QLabel*>("PaneLabel")->text().contains("No asset"));
    // Entry 0 stands for no placement; a clip that is scaled and centred shows entry 1.
    QCOMPARE(First->findChild<QComboBox*>("SizingBox")->currentIndex(), 0);
    QCOMPARE(PanelTexts().first(), QString("Player 1 stretch 1 disabled"));
    // No browser opens for a removal.
    QVERIFY(!Browser());
    QVERIFY(Builder->CompilePreset()->Canvases.empty());
}

// Two files are chosen, but a pane takes one: the first in the order that the browser reports.
void TestPresetBuilder::chooserPlacesTheFirstFile()
{
    Open();
    Builder->SetPreset(WithIntro());
    Show();
    // The third pane is the filler on the 2160p output. It leaves an empty canvas between the two
    // clips, which the save below needs.
    ClickPane(Panes()[2]);
    QVERIFY(Browser());
    // The list items are clicked at their positions, so the browser has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(Browser()));

    QStringList Sent;
    Choose({"outro.mov", "intro.mov"}, &Sent);
    QCOMPARE(Sent.size(), 2);
    // Taken from what the browser sent, not from the click order, so the test does not assume in
    // which order a selection is reported.
    const std::string First = Sent.first().toStdString();

    QVERIFY(!Browser());
    QCOMPARE(PaneCanvases()[2].endsWith(QString::fromStdString(" " + First)), true);
    QCOMPARE(Panes()[2]->GetCfg().Canvas->Assets.size(), size_t(1));
    QCOMPARE(Panes()[2]->findChild<QLabel*>("PaneLabel")->text(), Sent.first());
    // The other panes are as they were.
    QCOMPARE(PaneCanvases()[1], Filler(1, 1920, 1080));
    QCOMPARE(PaneCanvases()[3], Filler(3, 1920, 1080));
    // Placed scaled into the middle of the 2160p canvas.
    const Vorlan::CanvasInfo& Placed = *Panes()[2]->GetCfg().Canvas;
    // The expected cube is computed for the canvas actually edited, so a placement worked out for
    // another pane's size would not match.
    QCOMPARE(CubeText(Placed.Assets.front().PinnedCoords),
             CubeText(PlacementOf(Placed, Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, HD)));
    QCOMPARE(Panes()[2]->findChild<QComboBox*>("SizingBox")->currentIndex(), 1);
    QCOMPARE(PanelTexts()[2], QString("Player 3 stretch 1 info"));

    // Saved, each clip stays on its output: the empty canvas between them keeps its place, the
    // one after the last clip is dropped.
    const std::unique_ptr<Vorlan::Preset> Out = Builder->CompilePreset();
    // Canvases 0 and 2 have clips and 1 lies between them, so three of the four are saved.
    QCOMPARE(Out->Canvases.size(), size_t(3));
    QCOMPARE(Out->Canvases[0].Assets.front().FullPath, Intro);
    QCOMPARE(Outline(Out->Canvases[1]), Filler(1, 1920, 1080));
    QCOMPARE(Out->Canvases[2].Assets.front().FullPath, First);
    // Had the empty canvas been dropped, this clip would have moved up to index 1 and so to
    // another output.
    QCOMPARE(Out->Canvases[2].Index, 2u);
    QCOMPARE(Out->Canvases[2].CanvasCfg.Dimensions.Width, 3840);
}

// One browser stays open through several refused choices, and each step builds on the one before.
// The order of the steps matters: the last choice works only because a new pane click comes before
// it.
void TestPresetBuilder::chooserRefusals()
{
    Open();
    Builder->SetPreset(WithIntro());
    Show();
    ClickPane(Panes()[1]);
    QVERIFY(Browser());

    // No file chosen: nothing happens and the browser stays.
    Choose({});
    QVERIFY(Browser());
    // A file that the unit has no metadata for stays unplaced, and the browser stays for another choice.
    {
        // The inner block limits the capture to this one choice, so the message cannot come from
        // another step.
        Capture Err(std::cerr);
        Choose({"readme.txt"});
        QVERIFY(Err.Text().find("Unable to get asset metadata for asset C:\\Assets\\readme.txt") != std::string::npos);
    }
    QVERIFY(Browser());
    QCOMPARE(PaneCanvases()[1], Filler(1, 1920, 1080));

    // A new load shows another preset in the panes while the browser is open: the choice goes nowhere.
    Builder->SetPreset(WithIntro(8));
    Choose({"outro.mov"});
    QVERIFY(Browser());
    QCOMPARE(PaneCanvases()[1], Filler(1, 1920, 1080));
    // The save has just the canvas with intro.mov: the refused clip did not slip into the new
    // preset unseen.
    QCOMPARE(Builder->CompilePreset()->Canvases.size(), size_t(1));

    // A later pane click takes the choice over.
    ClickPane(Panes()[3]);
    Choose({"outro.mov"});
    QVERIFY(!Browser());
    // The choice went to pane 3 alone; the pane clicked first is no longer its target.
    QCOMPARE(PaneCanvases()[1], Filler(1, 1920, 1080));
    QVERIFY(PaneCanvases()[3].endsWith(QString::fromStdString(" " + Outro)));
}

// Both ways of changing a pane are tried, each with an ordinary fade and with one of 0 s, where
// the number alone could not tell that the box is checked.
void TestPresetBuilder::typedInputSurvivesPaneRedraws_data()
{
    QTest::addColumn<bool>("Place");
    QTest::addColumn<QString>("Fade");
    QTest::newRow("asset removed") << false << "6";
    QTest::newRow("asset placed") << true << "6";
    // "Fade to black" checked with 0 s stays checked.
    QTest::newRow("asset removed, fade of 0 s") << false << "0";
    QTest::newRow("asset placed, fade of 0 s") << true << "0";
}

void TestPresetBuilder::typedInputSurvivesPaneRedraws()
{
    QFETCH(bool, Place);
    QFETCH(QString, Fade);
    Open();
    Vorlan::Preset Loaded = WithIntro();
    Loaded.Notes = "loaded notes";
    // The count is cleared by the click on freeze below, so a redraw that reloaded the form from
    // the preset would bring this 4 back.
    Loaded.Loop = 4;
    Builder->SetPreset(Loaded);
    Show();

    Type(Builder->PresetNameBox, "Typed name");
    Type(Builder->NotesBox, "typed notes");
    // The check comes before the typing because the seconds box is disabled until then.
    Click(Builder->FadeCheck);
    Type(Builder->FadeSpin, Fade);
    Click(Builder->FreezeCheck);
    ChooseInList(Builder->LinkSelect, "3 - Walk-in");
    // Taken after all edits and before the pane changes; whatever the redraw alters in these
    // controls shows as a difference from this text.
    const QString Before = Controls();
    // Makes sure that typing 0 has not itself unchecked the fade, which would leave the later
    // comparison with nothing to prove.
    QVERIFY(Before.contains("fade [x]"));

    if (Place)
    {
        ClickPane(Panes()[1]);
        Choose({"outro.mov"});
        QCOMPARE(Panes()[1]->GetCfg().Canvas->Assets.size(), size_t(1));
    }
    else
    {
        ClickPane(Panes()[0]);
        QVERIFY(Panes()[0]->GetCfg().Canvas->Assets.empty());
    }

    QCOMPARE(Builder->PresetNameBox->text(), QString("Typed name"));
    QCOMPARE(Builder->NotesBox->text(), QString("typed notes"));
    QCOMPARE(Controls(), Before);
    QCOMPARE(Builder->LinkSelect->currentText(), QString("3 - Walk-in"));
    const std::unique_ptr<Vorlan::Preset> Out = Builder->CompilePreset();
    QCOMPARE(Out->Name, std::string("Typed name"));
    QCOMPARE(Out->Notes, std::string("typed notes"));
    // The loop is 0 because of the freeze. The fade is the typed number in milliseconds: "6" gives
    // 6000 and "0" gives 0.
    QCOMPARE(Saved(*Out), QStringLiteral("loop 0, fade %1 ms, freeze yes, link 3").arg(Fade.toInt() * 1000));
    QCOMPARE(Out->PK, 5);

    // A new load still shows what it loads.
    Builder->SetPreset(Loaded);
    QCOMPARE(Builder->PresetNameBox->text(), QString("Opening"));
    QCOMPARE(Builder->NotesBox->text(), QString("loaded notes"));
    QCOMPARE(Controls(), QString("forever [ ], Loop 4 Times, fade [ ], 0s Fade off, freeze [ ]"));
    QCOMPARE(Builder->LinkSelect->currentText(), QString("None"));
}

// Shown and Saved are separate columns because "None" in the box has two meanings: chosen by the
// operator it saves 0, but standing in for a link that is not listed it saves that link.
void TestPresetBuilder::linkChoices_data()
{
    QTest::addColumn<int>("Link");
    QTest::addColumn<QString>("Chosen");
    QTest::addColumn<bool>("Refill");
    QTest::addColumn<bool>("FinaleStillListed");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<int>("Saved");
    QTest::addColumn<bool>("ListedFirst");

    QTest::newRow("entry of preset 7 chosen") << 0 << "7 - Finale" << false << true << "7 - Finale" << 7 << true;
    QTest::newRow("None chosen removes the link") << 7 << "None" << false << true << "None" << 0 << true;
    QTest::newRow("another entry chosen") << 7 << "3 - Walk-in" << false << true << "3 - Walk-in" << 3 << true;
    QTest::newRow("list arrives: the link shows again") << 7 << "" << true << true << "7 - Finale" << 7 << true;
    QTest::newRow("list arrives: the choice stays") << 7 << "3 - Walk-in" << true << true << "3 - Walk-in" << 3 << true;
    QTest::newRow("list arrives: None stays") << 7 << "None" << true << true << "None" << 0 << true;
    // Preset 7 has left the list, so the box falls back to "None", but nobody chose that and the
    // save still gives 7.
    QTest::newRow("list arrives without the linked preset: link kept") << 7 << "" << true << false << "None" << 7 << true;
    QTest::newRow("unlisted link kept") << 9 << "" << false << true << "None" << 9 << true;
    QTest::newRow("unlisted link, list arrives") << 9 << "" << true << true << "None" << 9 << true;
    // The counterpart of the unlisted rows above: the box showed "None" already, and picking it
    // all the same removes the link.
    QTest::newRow("unlisted link, None chosen") << 9 << "None" << false << true << "None" << 0 << true;
    // Loaded while the box is still empty, before the unit's first preset list.
    QTest::newRow("loaded before any list") << 7 << "" << false << true << "" << 7 << false;
    // The link was loaded when the box had no entry to show it; once the list arrives the box must
    // find it by its key.
    QTest::newRow("loaded before any list, list arrives") << 7 << "" << true << true << "7 - Finale" << 7 << false;
    QTest::newRow("loaded before any list, list without it") << 7 << "" << true << false << "None" << 7 << false;
}

void TestPresetBuilder::linkChoices()
{
    QFETCH(int, Link);
    QFETCH(QString, Chosen);
    QFETCH(bool, Refill);
    QFETCH(bool, FinaleStillListed);
    QFETCH(QString, Shown);
    QFETCH(int, Saved);
    QFETCH(bool, ListedFirst);
    ShowLinked(Link, Chosen, ListedFirst);
    if (Refill)
    {
        // The new first preset moves the others down by one: "3 - Walk-in" goes from entry 1 to 2
        // and "7 - Finale" from 2 to 3. A selection kept by position would now show another
        // preset.
        std::vector<Vorlan::Preset> List = {Named(5, "Opening"), Named(3, "Walk-in")};
        if (FinaleStillListed)
            List.push_back(Named(7, "Finale"));
        Builder->UpdateCachedPresets(std::move(List));
        // "None" and three presets make four entries, or three without Finale.
        QCOMPARE(Builder->LinkSelect->count(), FinaleStillListed ? 4 : 3);
        QCOMPARE(Builder->LinkSelect->itemText(0), QString("None"));
        QCOMPARE(Builder->LinkSelect->itemText(1), QString("5 - Opening"));
    }

    QCOMPARE(Builder->LinkSelect->currentText(), Shown);
    // Checked after the refill as well, since a selection change caused by the refill itself must
    // not count as a choice.
    QCOMPARE(Builder->CompilePreset()->Link, Saved);
}

// A refresh of the unit's list keeps the operator's link choice; a renamed preset shows its new
// entry, also in the tooltips.
void TestPresetBuilder::linkListAcrossRefreshes_data()
{
    QTest::addColumn<int>("Link");
    QTest::addColumn<QString>("Chosen");
    QTest::addColumn<QString>("Rename");
    QTest::addColumn<QStringList>("Entries");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<int>("Saved");

    const QStringList Same = {"None", "3 - Walk-in", "7 - Finale"};
    // A rename alters the text of entry 3 but not its key, so a choice remembered by its text
    // would be lost.
    const QStringList Renamed = {"None", "3 - Doors open", "7 - Finale"};
    QTest::newRow("same list, chosen entry stays") << 7 << "3 - Walk-in" << "" << Same << "3 - Walk-in" << 3;
    QTest::newRow("same list, loaded link stays") << 7 << "" << "" << Same << "7 - Finale" << 7;
    QTest::newRow("same list, None stays") << 7 << "None" << "" << Same << "None" << 0;
    QTest::newRow("same list, unlisted link kept") << 9 << "" << "" << Same << "None" << 9;
    QTest::newRow("chosen preset renamed") << 7 << "3 - Walk-in" << "Doors open" << Renamed << "3 - Doors open" << 3;
    QTest::newRow("other preset renamed") << 0 << "7 - Finale" << "Doors open" << Renamed << "7 - Finale" << 7;
}

void TestPresetBuilder::linkListAcrossRefreshes()
{
    QFETCH(int, Link);
    QFETCH(QString, Chosen);
    QFETCH(QString, Rename);
    QFETCH(QStringList, Entries);
    QFETCH(QString, Shown);
    QFETCH(int, Saved);
    ShowLinked(Link, Chosen);

    // The second round sends the same list again. It catches entries that pile up and a choice
    // that outlives just one refresh.
    for (int Round = 0; Round < 2; ++Round)
    {
        std::vector<Vorlan::Preset> List = Listed();
        if (!Rename.isEmpty())
            List.front().Name = Rename.toStdString();
        Builder->UpdateCachedPresets(std::move(List));

        // From here on this name hides the function Listed(), which the loop has to call before
        // this point.
        QStringList Listed;
        for (int I = 0; I < Builder->LinkSelect->count(); ++I)
        {
            Listed << Builder->LinkSelect->itemText(I);
            const QString Tip = Builder->LinkSelect->itemData(I, Qt::ToolTipRole).toString();
            // "None" has no tooltip; every other entry must have one made from its current text,
            // so a renamed preset cannot keep the old one.
            QCOMPARE(Tip, I == 0 ? QString() : ElidedLabel::PlainToolTip(Listed.last()));
        }
        QCOMPARE(Listed, Entries);
        QCOMPARE(Builder->LinkSelect->currentText(), Shown);
        // The closed box has a tooltip of its own, which has to follow the entry shown.
        QCOMPARE(Builder->LinkSelect->toolTip(), Shown == "None" ? QString() : ElidedLabel::PlainToolTip(Shown));
        QCOMPARE(Builder->CompilePreset()->Link, Saved);
    }
}

// Return in the open link list picks the entry and leaves the window open; the next Return saves.
void TestPresetBuilder::returnInLinkList()
{
    Open();
    Builder->SetPreset(WithIntro());
    Show();
    QSignalSpy Created(Builder.get(), &PresetBuilder::CreateClicked);
    Builder->LinkSelect->setFocus();
    Builder->LinkSelect->showPopup();
    QAbstractItemView* List = Builder->LinkSelect->view();
    QTRY_VERIFY(List->isVisible());
    // The preset has no link, so the list opens on "None" and one step down reaches "3 - Walk-in".
    QTest::keyClick(List, Qt::Key_Down);
    QTest::keyClick(List, Qt::Key_Return);

    QTRY_VERIFY(!List->isVisible());
    QCOMPARE(Builder->LinkSelect->currentText(), QString("3 - Walk-in"));
    QVERIFY(Builder->isVisible());
    // Return was used up by the list and did not also save through the window.
    QCOMPARE(Created.count(), 0);

    // The list is closed now and the box still has the focus, so the same key reaches the window.
    QTest::keyClick(Builder->LinkSelect, Qt::Key_Return);
    QCOMPARE(Created.count(), 1);
    QVERIFY(!Builder->isVisible());
    // The form can still be compiled after the window has hidden, with the link picked in the
    // list.
    QCOMPARE(Builder->CompilePreset()->Link, 3);
}

void TestPresetBuilder::oneAssetListReadPerRedraw_data()
{
    QTest::addColumn<QString>("Action");
    QTest::addColumn<int>("PanelsWithInfo");

    // All four canvases have clips except for "place", which starts with three. Removing one
    // leaves 3 panels with information; placing one brings them to 4.
    QTest::newRow("load") << "load" << 4;
    QTest::newRow("asset removed") << "remove" << 3;
    QTest::newRow("asset placed") << "place" << 4;
    QTest::newRow("placement changed") << "move" << 4;
}

// The panels and panes of one redraw look up their assets in one read of the unit's asset list.
void TestPresetBuilder::oneAssetListReadPerRedraw()
{
    QFETCH(QString, Action);
    QFETCH(int, PanelsWithInfo);
    Open();
    Vorlan::Preset Four = Named(5, "Four screens");
    // Outputs 0 and 2 get the intro and 1 and 3 the outro, so the redraw has to look up more than
    // one asset.
    for (uint32_t I = 0; I < 4; ++I)
        Four.Canvases.push_back(Canvas(I, 1, Vorlan::CanvasOrientationEnum::Single, I % 2 ? Outro : Intro));
    if (Action == "place")
        Four.Canvases[3].Assets.clear();
    // For "load" the load itself is measured and must not happen beforehand; the other actions
    // need a preset on screen first.
    if (Action != "load")
    {
        Builder->SetPreset(Four);
        Show();
    }
    // Forgets the reads of the preparation, so exactly one is left to the action.
    VorlanSim::ResetCallCounts();

    if (Action == "load")
        Builder->SetPreset(Four);
    else if (Action == "remove")
        ClickPane(Panes()[1]);
    else if (Action == "move")
        QTest::mouseClick(Panes()[1]->findChild<QPushButton*>("LeftArrow"), Qt::LeftButton);
    else
    {
        ClickPane(Panes()[3]);
        Choose({"outro.mov"});
    }

    // For "place" this spans opening the browser, choosing and redrawing, all with one read. None
    // at all would fail too, as the redraw has to look at the unit's list.
    QCOMPARE(VorlanSim::CallCount(UnitIP, "GetAssets"), 1);
    QCOMPARE(PanelTexts().filter(" info").size(), PanelsWithInfo);
    for (Simulator::SimulatorPaneWidget* Pane : Panes())
        if (!Pane->GetCfg().Canvas->Assets.empty())
            QCOMPARE(Pane->findChild<QComboBox*>("SizingBox")->currentIndex(), 1);
}

namespace
{

// The presets that loadIntoKeptPanes loads, by name.
Vorlan::Preset LoadedPreset(const QString& Name)
{
    // Any name without a branch, "four" among them, gets the preset at the end.
    if (Name == "new")
        return Vorlan::Preset();
    if (Name == "intro")
        return WithIntro(8);
    if (Name == "landscape")
    {
        Vorlan::Preset P = Named(9, "Wide");
        P.Canvases.push_back(Canvas(0, 2, Vorlan::CanvasOrientationEnum::Landscape, Intro));
        return P;
    }
    // Canvases of three sizes with their assets placed three ways, and an empty one.
    Vorlan::Preset P = Named(5, "Four screens");
    // Sizes and placements differ from canvas to canvas, so a pane that keeps anything of the
    // canvas it showed before looks wrong. Canvas 3 stays empty because the test needs a pane to
    // place a clip in.
    P.Canvases = {MakeCanvas(0, Size(3840, 2160)), Canvas(1, 1, Vorlan::CanvasOrientationEnum::Single),
                  MakeCanvas(2, Size(1280, 720)), Canvas(3, 1, Vorlan::CanvasOrientationEnum::Single)};
    Pin(P.Canvases[0], Vorlan::VORLAN_ECALIGN_TOPRIGHT, Intro, HD);
    Pin(P.Canvases[1], Vorlan::VORLAN_ECALIGN_STRETCHED, Outro, HD);
    Pin(P.Canvases[2], Vorlan::VORLAN_ECALIGN_SCALED_BOTTOM, Intro, HD);
    return P;
}

// Gives the number of panes when none is empty, so a caller must compare the result with the size
// unless its preset is sure to have an empty one.
size_t FirstEmpty(const std::vector<Simulator::SimulatorPaneWidget*>& Panes)
{
    const auto It = std::find_if(Panes.begin(), Panes.end(), [](auto* P) { return P->GetCfg().Canvas->Assets.empty(); });
    return static_cast<size_t>(It - Panes.begin());
}

QStringList CompiledCanvases(PresetBuilder& B)
{
    QStringList Out;
    // The compiled preset needs a name: a range-for directly over the canvases of the returned
    // temporary would run on after it was destroyed.
    const std::unique_ptr<Vorlan::Preset> Compiled = B.CompilePreset();
    for (const Vorlan::CanvasInfo& C : Compiled->Canvases)
        Out << CanvasText(C);
    return Out;
}

} // namespace

void TestPresetBuilder::loadIntoKeptPanes_data()
{
    // Both names go to LoadedPreset(). "landscape" has three panes and the others four, so the
    // rows cover loads that keep, shrink and grow the row.
    QTest::addColumn<QString>("From");
    QTest::addColumn<QString>("To");
    QTest::newRow("another preset, as many canvases") << "four" << "intro";
    QTest::newRow("the same preset again") << "four" << "four";
    QTest::newRow("fewer canvases") << "four" << "landscape";
    QTest::newRow("more canvases") << "landscape" << "four";
    QTest::newRow("a new preset") << "four" << "new";
}

// A load shows its canvases in the panes of the preset shown before, exactly as a builder that
// never showed another preset does, and the panes work on the new canvases only.
void TestPresetBuilder::loadIntoKeptPanes()
{
    QFETCH(QString, From);
    QFETCH(QString, To);
    Open();
    Builder->SetPreset(LoadedPreset(From));
    Show();
    const std::vector<Simulator::SimulatorPaneWidget*> Shown = Panes();
    // A QPointer turns null when its pane is deleted, so the later comparison fails cleanly
    // instead of meeting a new pane at an old address.
    const std::vector<QPointer<Simulator::SimulatorPaneWidget>> Before(Shown.begin(), Shown.end());
    // A choice begun and a mode list opened for the preset shown before.
    ClickPane(Panes()[FirstEmpty(Panes())]);
    QVERIFY(Browser());
    // The first pane has a clip in both starting presets, so its mode list can be opened.
    QComboBox* OpenBox = Panes()[0]->findChild<QComboBox*>("SizingBox");
    OpenBox->showPopup();
    QTRY_VERIFY(OpenBox->view()->isVisible());

    Builder->SetPreset(LoadedPreset(To));
    // As a new pane's, the list is closed: a choice in it was meant for the canvas shown before.
    QCOMPARE(OpenBox->view()->isVisible(), false);

    // The yardstick: a builder on the same cache, with the same link list and preset, whose panes
    // have shown nothing else.
    PresetBuilder Fresh(UnitGUID, *Unit.Cache);
    Fresh.UpdateCachedPresets(Listed());
    Fresh.SetPreset(LoadedPreset(To));
    Fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Fresh));
    // Layouts settle through events after the window shows, and the texts hold positions and
    // sizes, so the comparison is repeated until both agree or time runs out.
    QTRY_COMPARE(PaneLooks(*Builder), PaneLooks(Fresh));
    QCOMPARE(PanelTexts(), PanelTextsOf(Fresh));
    // Only panes present both before and after can be the same objects. Between four and three
    // panes, in either direction, that is the first three.
    for (size_t I = 0; I < std::min(Before.size(), Panes().size()); ++I)
        QCOMPARE(Before[I].data(), Panes()[I]);

    // The choice begun before the load goes nowhere; the browser stays for another.
    Choose({"outro.mov"});
    QVERIFY(Browser());
    QCOMPARE(PaneLooks(*Builder), PaneLooks(Fresh));
    // The panes could look right while the preset behind them was changed, so the saved canvases
    // are compared too.
    QCOMPARE(CompiledCanvases(*Builder), CompiledCanvases(Fresh));

    // A kept pane takes a choice for the canvas it now shows.
    const size_t Empty = FirstEmpty(Panes());
    QVERIFY(Empty < Panes().size());
    ClickPane(Panes()[Empty]);
    Choose({"outro.mov"});
    QVERIFY(!Browser());
    // The first browser has to be closed by now. Browser() returns any visible one, and the choice
    // below must reach the one that belongs to Fresh.
    ClickPane(PanesOf(Fresh)[Empty]);
    Choose({"outro.mov"});
    QVERIFY(!Browser());
    QTRY_COMPARE(PaneLooks(*Builder), PaneLooks(Fresh));
    QCOMPARE(PanelTexts(), PanelTextsOf(Fresh));
    const std::unique_ptr<Vorlan::Preset> Out = Builder->CompilePreset();
    // The clip sits in the saved preset at the index of the pane clicked, so the kept pane edits
    // the new preset and not the one shown before.
    QCOMPARE(Out->Canvases.at(Empty).Assets.at(0).FullPath, Outro);
    QCOMPARE(CompiledCanvases(*Builder), CompiledCanvases(Fresh));
}

// Widgets need a QApplication, which this main creates before it runs the slots. The moc include
// after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestPresetBuilder)
#include "tst_presetbuilder.moc"
