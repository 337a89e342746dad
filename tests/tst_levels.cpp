// Audio and video levels of a unit view: the volume sliders with their binding,
// the player choice and the picture sliders; showing a preset sends nothing.
#include "viewfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QtTest>

using namespace ViewFixture;

namespace
{
// Checks how a view's volume, player and picture controls follow a preset held by a simulated
// unit, and when moving them writes that preset back. A test builds a preset, hands it to Open,
// then either moves controls or uses Replace to change the unit's copy. Results are read from two
// sides: the widgets' values, and the unit's stored preset together with its count of UpdatePreset
// calls. Open must come first, since the other helpers work on the view and the unit's preset that
// it sets up.
constexpr int ShowPK = 3;

// Picture levels as fractions in the unit's own scale, where 0.5 shows as 50 on a slider. The
// field order matters because the tests fill this type by position.
struct Levels
{
    float Brightness = 0.0f;
    float Contrast = 0.0f;
    float Saturation = 0.0f;
    float Hue = 0.0f;
};

// A canvas feeding Outputs players, holding one asset per entry of Assets.
Vorlan::CanvasInfo Canvas(uint32_t Outputs, const std::vector<Levels>& Assets = {Levels()})
{
    Vorlan::CanvasInfo C;
    C.CanvasCfg.NumOutputs = Outputs;
    // Paths are numbered from clip0.mov again in each call, so the first assets of two canvases
    // share a path and differ only by their canvas. An empty list leaves the canvas without
    // assets.
    for (size_t I = 0; I < Assets.size(); ++I)
    {
        Vorlan::PinnedAsset A;
        A.FullPath = "C:\\Assets\\clip" + std::to_string(I) + ".mov";
        A.Brightness = Assets[I].Brightness;
        A.Contrast = Assets[I].Contrast;
        A.Saturation = Assets[I].Saturation;
        A.Hue = Assets[I].Hue;
        C.Assets.push_back(A);
    }
    return C;
}
} // namespace

class TestLevels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and data row, also after a failed one, so the
    // next row can open a unit of its own.
    void cleanup() { Unit.Close(); }

    void VolumeShownWithoutSending();
    void VolumeMoves_data();
    void VolumeMoves();
    void PlayerChoice_data();
    void PlayerChoice();
    void PlayerChoiceKeptAcrossRefreshes();
    void PictureLevelsShownWithoutSending_data();
    void PictureLevelsShownWithoutSending();
    void PictureSliderWritesChosenAsset_data();
    void PictureSliderWritesChosenAsset();
    void CanvasWithSeveralAssetsTakesNoPart();
    void NothingWithoutSelectedRow();

private:
    // Puts the show at index 0 and a second preset, "Other", at index 1, and asks for the show by
    // its key. The key, name and position set here override the caller's, so tests fill in only
    // volume and canvases.
    void Open(Vorlan::Preset P)
    {
        P.PK = ShowPK;
        P.Name = "Show";
        P.TabDisplayOrder[0] = Vorlan::TabOrdering(0, 0);
        QVERIFY(Unit.Open(MakeUnit({MakePreset(1, "Other", 1), P}, ShowPK)));
    }
    // The unit's preset changed behind the view's back, then redrawn.
    void Replace(Vorlan::Preset P)
    {
        // The identity must match what Open set, so that the stored show is replaced and not
        // joined by another preset. P is a copy: the caller's preset stays free to be edited and
        // passed in again.
        P.PK = ShowPK;
        P.Name = "Show";
        P.TabDisplayOrder[0] = Vorlan::TabOrdering(0, 0);
        VorlanSim::PutPreset(UnitIP, P);
        Unit.Refresh();
    }
    // Reads the unit's copy, not the view's, so it shows what really arrived there. If the show is
    // absent, a default preset comes back and the caller's comparisons have to notice.
    static Vorlan::Preset UnitShow()
    {
        for (const Vorlan::Preset& P : Rig::UnitPresets())
            if (P.PK == ShowPK)
                return P;
        return Vorlan::Preset();
    }
    QStringList Players() const
    {
        QStringList Out;
        for (int I = 0; I < Unit.View->ActivePlayerSel->count(); ++I)
            Out << Unit.View->ActivePlayerSel->itemText(I);
        return Out;
    }
    // Brightness, contrast, saturation, hue: the expected lists in the tests rely on this order.
    QList<int> PictureSliders() const
    {
        return {Unit.View->BrightnessSel->value(), Unit.View->ContrastSel->value(), Unit.View->SaturationSel->value(),
                Unit.View->HueSel->value()};
    }

    // One rig serves the whole run and is reopened per row. The tests compare call totals with 0
    // or 1 and do not reset them here, so they count on a fresh tally after Open.
    Rig Unit;
};

void TestLevels::VolumeShownWithoutSending()
{
    Vorlan::Preset P;
    P.Volume = {1000, 2000};
    Open(P);
    QVERIFY(Unit.View->BindAudioChannels->isChecked());
    QCOMPARE(Unit.View->LChannel->value(), 1000);
    QCOMPARE(Unit.View->RChannel->value(), 2000);
    // Runs the view's handling of preset states directly, which must not make the bound sliders
    // level each other out.
    Unit.View->AcceptPresetStates();
    // Bound channels that differ keep their levels on the unit.
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
    QCOMPARE(UnitShow().Volume, std::vector<uint16_t>({1000, 2000}));

    // A single level moves neither slider.
    P.Volume = {500};
    // Both sliders stay at the earlier 1000 and 2000; 500 is not applied to the left one alone.
    Replace(P);
    QCOMPARE(Unit.View->LChannel->value(), 1000);
    QCOMPARE(Unit.View->RChannel->value(), 2000);
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
}

void TestLevels::VolumeMoves_data()
{
    QTest::addColumn<bool>("Bound");
    QTest::addColumn<bool>("Right");
    QTest::addColumn<int>("Value");
    // Left0 and Right1 are the levels expected at index 0 and 1 of the unit's volume list after
    // the move.
    QTest::addColumn<int>("Left0");
    QTest::addColumn<int>("Right1");

    QTest::newRow("bound, right moved") << true << true << 300 << 300 << 300;
    QTest::newRow("bound, left moved") << true << false << 42 << 42 << 42;
    QTest::newRow("free, left moved") << false << false << 300 << 300 << 2000;
    // 65535 is the largest uint16_t, so the top level has to survive the conversion from the
    // slider's int.
    QTest::newRow("free, right moved") << false << true << 65535 << 1000 << 65535;
}

void TestLevels::VolumeMoves()
{
    QFETCH(bool, Bound);
    QFETCH(bool, Right);
    QFETCH(int, Value);
    QFETCH(int, Left0);
    QFETCH(int, Right1);

    Vorlan::Preset P;
    P.Volume = {1000, 2000};
    P.Canvases = {Canvas(1)};
    Open(P);
    // The binding starts checked, so a single click frees the channels.
    if (!Bound)
        QTest::mouseClick(Unit.View->BindAudioChannels, Qt::LeftButton);
    QCOMPARE(Unit.View->BindAudioChannels->isChecked(), Bound);

    (Right ? Unit.View->RChannel : Unit.View->LChannel)->setValue(Value);
    // A bound move changes both sliders, yet it has to reach the unit as one update. The values in
    // the rows differ from the shown 1000 and 2000, as a slider set to its present value signals
    // no change.
    QCOMPARE(Rig::Calls("UpdatePreset"), 1);
    const Vorlan::Preset Sent = UnitShow();
    QCOMPARE(Sent.Volume, std::vector<uint16_t>({uint16_t(Left0), uint16_t(Right1)}));
    // The rest of the preset goes back as it was.
    QCOMPARE(Sent.Canvases.size(), size_t(1));
    QCOMPARE(Sent.Name, std::string("Show"));
}

// A player is named after its canvas's first output, which is one more than the outputs of the
// canvases before it. With {2, 1} the first canvas covers outputs 1 and 2 and the second starts at
// 3, giving "Player 1" and "Player 3".
void TestLevels::PlayerChoice_data()
{
    QTest::addColumn<QList<int>>("Before");
    QTest::addColumn<QString>("Chosen");
    QTest::addColumn<QList<int>>("After");
    QTest::addColumn<QStringList>("Items");
    QTest::addColumn<QString>("Current");

    // Outputs per canvas: players follow them in canvas order.
    QTest::newRow("choice kept") << QList<int>{1, 1, 1} << "Player 3" << QList<int>{2, 1}
                                 << QStringList{"Player 1", "Player 3"} << "Player 3";
    // Output 2 now belongs to the first canvas and has no entry of its own, so the choice falls
    // back to the first player.
    QTest::newRow("choice gone") << QList<int>{1, 1, 1} << "Player 2" << QList<int>{2, 1}
                                 << QStringList{"Player 1", "Player 3"} << "Player 1";
    // The middle canvas has no outputs: it adds no entry and does not shift the numbering, so the
    // third canvas is "Player 2".
    QTest::newRow("canvas without players") << QList<int>{1} << "Player 1" << QList<int>{1, 0, 1}
                                            << QStringList{"Player 1", "Player 2"} << "Player 1";
    QTest::newRow("no canvas") << QList<int>{1, 1} << "Player 2" << QList<int>{} << QStringList{} << "";
}

void TestLevels::PlayerChoice()
{
    QFETCH(QList<int>, Before);
    QFETCH(QString, Chosen);
    QFETCH(QList<int>, After);
    QFETCH(QStringList, Items);
    QFETCH(QString, Current);

    Vorlan::Preset P;
    for (int Outputs : Before)
        P.Canvases.push_back(Canvas(uint32_t(Outputs)));
    Open(P);
    Unit.View->ActivePlayerSel->setCurrentText(Chosen);
    // Makes sure the choice took hold before the canvases change; otherwise the fallback rows
    // could pass without testing anything.
    QCOMPARE(Unit.View->ActivePlayerSel->currentText(), Chosen);

    P.Canvases.clear();
    for (int Outputs : After)
        P.Canvases.push_back(Canvas(uint32_t(Outputs)));
    Replace(P);
    QCOMPARE(Players(), Items);
    QCOMPARE(Unit.View->ActivePlayerSel->currentText(), Current);
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
}

// With the same players, the operator's choice stays and the sliders follow its asset's levels
// as the unit changes them; nothing goes back to the unit.
void TestLevels::PlayerChoiceKeptAcrossRefreshes()
{
    Vorlan::Preset P;
    P.Canvases = {Canvas(1, {{0.1f, 0.2f, 0.3f, 0.4f}}), Canvas(1, {{0.5f, 0.25f, 0.75f, 0.125f}}), Canvas(1)};
    Open(P);
    Unit.View->ActivePlayerSel->setCurrentText("Player 2");
    // 0.125 becomes 12.5 and is cut to 12. The outer parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    QCOMPARE(PictureSliders(), (QList<int>{50, 25, 75, 12}));

    P.Canvases[1].Assets.front().Brightness = -0.25f;
    Replace(P);
    const QStringList Three = {"Player 1", "Player 2", "Player 3"};
    QCOMPARE(Players(), Three);
    QCOMPARE(Unit.View->ActivePlayerSel->currentText(), QString("Player 2"));
    QCOMPARE(PictureSliders(), (QList<int>{-25, 25, 75, 12}));

    // The refresh that the unit's state events bring, with the view's timers running.
    Vorlan::Preset Changed = UnitShow();
    // Starting from the unit's copy keeps the brightness of -0.25 set above, so only hue differs
    // from what is shown.
    Changed.Canvases[1].Assets.front().Hue = -0.5f;
    VorlanSim::PutPreset(UnitIP, Changed);
    // No Refresh is called here. The macro keeps the event loop running while it retries, and hue
    // still shows 12 at first, so it passes only once the change has come through by itself.
    QTRY_COMPARE(PictureSliders(), (QList<int>{-25, 25, 75, -50}));
    QCOMPARE(Players(), Three);
    QCOMPARE(Unit.View->ActivePlayerSel->currentText(), QString("Player 2"));
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
}

void TestLevels::PictureLevelsShownWithoutSending_data()
{
    QTest::addColumn<float>("Brightness");
    QTest::addColumn<float>("Contrast");
    QTest::addColumn<float>("Saturation");
    QTest::addColumn<float>("Hue");
    QTest::addColumn<QList<int>>("Shown");

    // Truncated toward zero and held to the sliders' range.
    QTest::newRow("truncated") << 0.257f << -0.999f << 0.5f << 0.0f << QList<int>{25, -99, 50, 0};
    QTest::newRow("limits") << -1.0f << 1.5f << -1.5f << 1.0f << QList<int>{-100, 100, -100, 100};
    // Levels under one slider step on either side of zero show 0, while 0.011 gives 1.1 and shows
    // 1.
    QTest::newRow("small") << 0.009f << -0.009f << 0.011f << -0.011f << QList<int>{0, 0, 1, -1};
}

void TestLevels::PictureLevelsShownWithoutSending()
{
    QFETCH(float, Brightness);
    QFETCH(float, Contrast);
    QFETCH(float, Saturation);
    QFETCH(float, Hue);
    QFETCH(QList<int>, Shown);

    Vorlan::Preset P;
    P.Canvases = {Canvas(1, {{Brightness, Contrast, Saturation, Hue}})};
    Open(P);
    QCOMPARE(Unit.View->ActivePlayerSel->currentText(), QString("Player 1"));
    QCOMPARE(PictureSliders(), Shown);

    // The unit keeps the full precision: nothing was sent back.
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
    // Copied by value because the preset returned by UnitShow is gone at the end of this
    // statement; a reference into it would dangle.
    const Vorlan::PinnedAsset A = UnitShow().Canvases.at(0).Assets.at(0);
    // QCOMPARE allows floats a tiny relative difference, far less than the gap between 0.257 and
    // the 0.25 that a slider at 25 would write.
    QCOMPARE(A.Brightness, Brightness);
    QCOMPARE(A.Contrast, Contrast);
    QCOMPARE(A.Saturation, Saturation);
    QCOMPARE(A.Hue, Hue);
}

void TestLevels::PictureSliderWritesChosenAsset_data()
{
    QTest::addColumn<QString>("Slider");
    QTest::addColumn<int>("Value");
    QTest::addColumn<float>("Written");

    // The first column is the slider's object name, used for the lookup in the test. The written
    // level is the slider value divided by 100.
    QTest::newRow("brightness") << "BrightnessSel" << 30 << 0.3f;
    QTest::newRow("contrast") << "ContrastSel" << -45 << -0.45f;
    QTest::newRow("saturation") << "SaturationSel" << 100 << 1.0f;
    QTest::newRow("hue") << "HueSel" << 37 << 0.37f;
}

void TestLevels::PictureSliderWritesChosenAsset()
{
    QFETCH(QString, Slider);
    QFETCH(int, Value);
    QFETCH(float, Written);

    // Player 1 and player 2 each show one asset with levels of its own.
    Vorlan::Preset P;
    P.Canvases = {Canvas(1, {{0.1f, 0.1f, 0.1f, 0.1f}}), Canvas(1, {{0.62f, -0.2f, 0.05f, -0.3f}})};
    Open(P);
    QCOMPARE(PictureSliders(), QList<int>({10, 10, 10, 10}));

    // Choosing a player shows its asset's levels and sends nothing.
    Unit.View->ActivePlayerSel->setCurrentText("Player 2");
    QCOMPARE(PictureSliders(), QList<int>({62, -20, 5, -30}));
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);

    auto* Moved = Unit.View->findChild<QSlider*>(Slider);
    Moved->setValue(Value);
    QCOMPARE(Rig::Calls("UpdatePreset"), 1);
    const Vorlan::Preset Sent = UnitShow();
    const Vorlan::PinnedAsset& Second = Sent.Canvases.at(1).Assets.at(0);
    const float Levels[] = {Second.Brightness, Second.Contrast, Second.Saturation, Second.Hue};
    const float Before[] = {0.62f, -0.2f, 0.05f, -0.3f};
    // Names, Levels and Before are walked with one index, so their order has to agree. The moved
    // slider's level must be the new one and the other three must keep their starting values.
    const QStringList Names = {"BrightnessSel", "ContrastSel", "SaturationSel", "HueSel"};
    for (int I = 0; I < 4; ++I)
        QCOMPARE(Levels[I], Names[I] == Slider ? Written : Before[I]);
    // Both canvases pin the same path, so this shows that the write was aimed at the chosen
    // player's canvas and not at a matching file.
    QCOMPARE(Sent.Canvases.at(0).Assets.at(0).Brightness, 0.1f);
}

void TestLevels::CanvasWithSeveralAssetsTakesNoPart()
{
    Vorlan::Preset P;
    P.Canvases = {Canvas(1, {{0.4f, 0.4f, 0.4f, 0.4f}})};
    Open(P);
    QCOMPARE(PictureSliders(), QList<int>({40, 40, 40, 40}));

    // With two assets on the canvas neither one's levels are shown: the sliders stay at 40 instead
    // of going to 90 or -90.
    P.Canvases = {Canvas(1, {{0.9f, 0.9f, 0.9f, 0.9f}, {-0.9f, -0.9f, -0.9f, -0.9f}})};
    Replace(P);
    QCOMPARE(PictureSliders(), QList<int>({40, 40, 40, 40}));
    // Both values differ from the shown 40, so the sliders do signal a change and the view has to
    // hold it back.
    Unit.View->BrightnessSel->setValue(-70);
    Unit.View->HueSel->setValue(70);
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
}

void TestLevels::NothingWithoutSelectedRow()
{
    Vorlan::Preset P;
    P.Volume = {1000, 2000};
    P.Canvases = {Canvas(1, {{0.4f, 0.4f, 0.4f, 0.4f}}), Canvas(1, {{0.2f, 0.2f, 0.2f, 0.2f}})};
    Open(P);
    // Clears the row after the levels were shown, so the controls still hold the show's values but
    // have no preset to act on.
    Unit.View->PresetsView->clearSelection();

    Unit.View->ActivePlayerSel->setCurrentText("Player 2");
    // Player 2's asset would show 20; staying at 40 means that the choice loaded nothing.
    QCOMPARE(PictureSliders(), QList<int>({40, 40, 40, 40}));
    Unit.View->LChannel->setValue(5);
    Unit.View->ContrastSel->setValue(5);
    QCOMPARE(Rig::Calls("UpdatePreset"), 0);
}

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp and not in a
// header.
QTEST_MAIN(TestLevels)
#include "tst_levels.moc"
