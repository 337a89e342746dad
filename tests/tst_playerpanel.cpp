// Player panels of the preset builder: the title, the asset information from the unit's
// metadata, the disabled panels, and the check boxes that do nothing.
#include "elidedlabel.h"
#include "hostilenames.h"
#include "presetbuilder.h"
#include "simfixture.h"

#include <QCheckBox>
#include <QtTest>

using namespace SimFixture;

namespace
{

// A clip as the simulated unit reports it. Name is the key by which data rows find it through
// ClipNamed. Duration counts milliseconds: 90000 has to read 00:01:30 in the panel.
struct Media
{
    const char* Name;
    std::string Path;
    int32_t Duration;
    uint32_t Channels;
    uint32_t SampleRate;
    Vorlan::Size2D Resolution;
    std::string Video;
    std::string Audio;
};

// Unit() puts all of these on the unit, so the paths have to differ. Several tests take Clips[0]
// as the ordinary clip, which is why a new clip belongs further down and not at the front.
const Media Clips[] = {
    {"with audio", "C:\\Assets\\show.mov", 90000, 2, 48000, Size(1920, 1080), "ProRes 422", "PCM S24LE"},
    {"no audio", "C:\\Assets\\silent.mov", 61000, 0, 0, Size(3840, 2160), "ProRes 4444", ""},
    {"channels without a rate", "C:\\Assets\\odd.mp4", 1000, 8, 0, Size(1280, 720), "H.264", "AAC"},
    {"a day and more", "C:\\Assets\\long.mxf", 90000000, 2, 44100, Size(720, 576), "DNxHD", "PCM"},
    {"markup in the names", "C:\\Assets\\<b>big</b> & co.mov", 5000, 1, 48000, Size(1920, 1080), "<i>h264",
     "a&b"},
};

// Returns a reference into the static table, so it stays valid for the whole run. qFatal ends the
// program on a mistyped name, so no test goes on with the wrong clip.
const Media& ClipNamed(const QString& Name)
{
    for (const Media& M : Clips)
        if (Name == M.Name)
            return M;
    qFatal("no clip %s", qPrintable(Name));
}

// AddAsset hands back the metadata of the entry it made in U by reference, so the assignments
// below fill the configuration in place.
VorlanSim::UnitConfig Unit()
{
    VorlanSim::UnitConfig U = MakeUnit({});
    for (const Media& M : Clips)
    {
        Vorlan::AssetMetadata& Meta = AddAsset(U, M.Path);
        Meta.Duration = M.Duration;
        Meta.AChannels = M.Channels;
        Meta.ASampleRate = M.SampleRate;
        Meta.Resolution = M.Resolution;
        Meta.VideoFormat = M.Video;
        Meta.AudioFormat = M.Audio;
    }
    return U;
}

// Attaches one asset, so Assets[0] exists for the tests that alter it. The path need not be on the
// unit; the panel finds that out when it looks for the metadata.
Vorlan::CanvasInfo CanvasWith(const std::string& Path)
{
    Vorlan::CanvasInfo C = MakeCanvas(0, Size(1920, 1080));
    Vorlan::AttachAssetToCanvas(Vorlan::VORLAN_ECALIGN_SCALED_CENTERED, Path, Size(1920, 1080), C);
    return C;
}

} // namespace

class TestPlayerPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, so a row that arms a failure or reopens
    // the bench starts from a newly opened unit. If Open fails, the row's test body does not run.
    void init() { QVERIFY(Bench.Open(Unit())); }
    void cleanup() { Bench.Close(); }

    void Titles_data();
    void Titles();
    void AssetInformation_data();
    void AssetInformation();
    void DisabledWithoutInformation_data();
    void DisabledWithoutInformation();
    void CheckBoxesOnlyToggle();
    void UnitTextPlainAndContained_data();
    void UnitTextPlainAndContained();

private:
    Rig Bench;
};

// A player value is a single bit and the title shows its position counted from one: 4 is the third
// bit, hence Player 3 and not Player 4.
void TestPlayerPanel::Titles_data()
{
    QTest::addColumn<uint>("Bit");
    QTest::addColumn<QString>("Title");
    QTest::newRow("1") << 1u << "Player 1";
    QTest::newRow("2") << 2u << "Player 2";
    QTest::newRow("4") << 4u << "Player 3";
    QTest::newRow("8") << 8u << "Player 4";
}

void TestPlayerPanel::Titles()
{
    QFETCH(uint, Bit);
    QFETCH(QString, Title);
    Vorlan::CanvasInfo C = CanvasWith(Clips[0].Path);
    PlayerPanelWidget Panel(static_cast<Vorlan::Player>(Bit), Bench.Cache.get(), &C);
    QCOMPARE(Panel.PlayerLabel->text(), Title);
}

// Html has to match the label's text exactly, tags included. Shown only has to occur in what the
// label displays.
void TestPlayerPanel::AssetInformation_data()
{
    QTest::addColumn<QString>("Clip");
    QTest::addColumn<QString>("Html");
    QTest::addColumn<QString>("Shown"); // what the operator reads, in part

    QTest::newRow("with audio") << "with audio"
                                << "<i>C:\\Assets\\show.mov</i><br/><br/><b>TRT:</b> 00:01:30<br/><b>Audio Channels:</b> 2<br/>"
                                   "<b>Audio Sample Rate:</b> 48000<br/><b>Resolution:</b> 1920x1080<br/>"
                                   "<b>Codec:</b> ProRes 422<b>/</b>PCM S24LE"
                                << "Codec: ProRes 422/PCM S24LE";
    // The channel count is printed even when it is 0, while a rate of 0 drops the sample rate
    // line.
    QTest::newRow("no audio") << "no audio"
                              << "<i>C:\\Assets\\silent.mov</i><br/><br/><b>TRT:</b> 00:01:01<br/><b>Audio Channels:</b> 0<br/>"
                                 "<b>Resolution:</b> 3840x2160<br/><b>Codec:</b> ProRes 4444"
                              << "Audio Channels: 0";
    // The rate alone decides about its line: 8 channels with a rate of 0 still show none.
    QTest::newRow("channels without a rate")
        << "channels without a rate"
        << "<i>C:\\Assets\\odd.mp4</i><br/><br/><b>TRT:</b> 00:00:01<br/><b>Audio Channels:</b> 8<br/>"
           "<b>Resolution:</b> 1280x720<br/><b>Codec:</b> H.264<b>/</b>AAC"
        << "Codec: H.264/AAC";
    // 90000000 ms are 25 hours. The hours wrap at 24 and no day is counted, so the panel reads
    // 01:00:00.
    QTest::newRow("a day and more wraps") << "a day and more"
                                          << "<i>C:\\Assets\\long.mxf</i><br/><br/><b>TRT:</b> 01:00:00<br/>"
                                             "<b>Audio Channels:</b> 2<br/><b>Audio Sample Rate:</b> 44100<br/>"
                                             "<b>Resolution:</b> 720x576<br/><b>Codec:</b> DNxHD<b>/</b>PCM"
                                          << "TRT: 01:00:00";
    // Only the names are escaped, not the label's own tags. Without that the label would take the
    // b and i in the names as formatting and swallow them.
    QTest::newRow("markup in the names shows as written")
        << "markup in the names"
        << "<i>C:\\Assets\\&lt;b&gt;big&lt;/b&gt; &amp; co.mov</i><br/><br/><b>TRT:</b> 00:00:05<br/>"
           "<b>Audio Channels:</b> 1<br/><b>Audio Sample Rate:</b> 48000<br/><b>Resolution:</b> 1920x1080<br/>"
           "<b>Codec:</b> &lt;i&gt;h264<b>/</b>a&amp;b"
        << "C:\\Assets\\<b>big</b> & co.mov\n\nTRT: 00:00:05\nAudio Channels: 1\nAudio Sample Rate: 48000\n"
           "Resolution: 1920x1080\nCodec: <i>h264/a&b";
}

void TestPlayerPanel::AssetInformation()
{
    QFETCH(QString, Clip);
    QFETCH(QString, Html);
    QFETCH(QString, Shown);
    Vorlan::CanvasInfo C = CanvasWith(ClipNamed(Clip).Path);
    PlayerPanelWidget Panel(Vorlan::VORLAN_PLAYER_1, Bench.Cache.get(), &C);
    QVERIFY(Panel.isEnabled());
    QCOMPARE(Panel.AssetInfoLabel->text(), Html);
    // The row's Shown hides the helper of the same name, so the helper needs its namespace here.
    QVERIFY2(SimFixture::Shown(Panel.AssetInfoLabel).contains(Shown), qPrintable(SimFixture::Shown(Panel.AssetInfoLabel)));
}

void TestPlayerPanel::DisabledWithoutInformation_data()
{
    QTest::addColumn<QString>("Case");
    QTest::newRow("further output of a canvas") << "no canvas";
    QTest::newRow("no cache") << "no cache";
    QTest::newRow("canvas without asset") << "no asset";
    QTest::newRow("asset not on the unit") << "gone";
    QTest::newRow("metadata unreadable") << "unreadable";
}

// Each case breaks one link between panel and metadata: the canvas pointer, the cache pointer, the
// asset list, the path or the read itself. The outcome is the same for all: disabled, no text,
// title kept.
void TestPlayerPanel::DisabledWithoutInformation()
{
    QFETCH(QString, Case);
    Vorlan::CanvasInfo C = CanvasWith(Clips[0].Path);
    if (Case == "no asset")
        C.Assets.clear();
    else if (Case == "gone")
        C.Assets[0].FullPath = "C:\\Assets\\gone.mov";
    else if (Case == "unreadable")
        VorlanSim::FailNext(UnitIP, "ReadAssetMetadata", 1);

    // The captures start before the panel is built, because its constructor is what might write. A
    // missing source is an ordinary state and must leave no line on either stream.
    Capture Out(std::cout), Err(std::cerr);
    PlayerPanelWidget Panel(Vorlan::VORLAN_PLAYER_3, Case == "no cache" ? nullptr : Bench.Cache.get(),
                            Case == "no canvas" ? nullptr : &C);
    QVERIFY(!Panel.isEnabled());
    QCOMPARE(Panel.AssetInfoLabel->text(), QString());
    QCOMPARE(Panel.PlayerLabel->text(), QString("Player 3"));
    QCOMPARE(LogLines(Out) + LogLines(Err), QStringList());
}

void TestPlayerPanel::CheckBoxesOnlyToggle()
{
    Vorlan::CanvasInfo C = CanvasWith(Clips[0].Path);
    PlayerPanelWidget Panel(Vorlan::VORLAN_PLAYER_1, Bench.Cache.get(), &C);
    Panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Panel));
    const QString Info = Panel.AssetInfoLabel->text();
    const QString Before = CanvasText(C);
    // Counts restart after construction, so reads made while building the panel do not hide ones
    // caused by the clicks.
    VorlanSim::ResetCallCounts();
    for (QCheckBox* Box : {Panel.SDIAudioCheck, Panel.XLRCheck, Panel.LTCCheck})
    {
        QVERIFY(!Box->isChecked());
        QTest::mouseClick(Box, Qt::LeftButton);
        QVERIFY(Box->isChecked());
    }
    QCOMPARE(Panel.AssetInfoLabel->text(), Info);
    QCOMPARE(CanvasText(C), Before);
    QCOMPARE(VorlanSim::CallCount(UnitIP, "GetAssets"), 0);
    QCOMPARE(VorlanSim::CallCount(UnitIP, "ReadAssetMetadata"), 0);
}

void TestPlayerPanel::UnitTextPlainAndContained_data()
{
    AddHostileNameRows();
}

// A path or codec name from the unit shows as written, and however long it is the panel stays
// the size of one for an ordinary clip.
void TestPlayerPanel::UnitTextPlainAndContained()
{
    QFETCH(QString, Name);
    const std::string Path = "C:\\Assets\\" + Name.toStdString();
    VorlanSim::UnitConfig U = Unit();
    Vorlan::AssetMetadata& Meta = AddAsset(U, Path);
    Meta.AChannels = 2;
    Meta.Resolution = Size(1920, 1080);
    Meta.VideoFormat = Name.toStdString();
    Meta.AudioFormat = Name.toStdString();
    // init has already opened a unit that lacks this path, so the bench is closed and opened again
    // with the extended configuration. cleanup then closes this second one.
    Bench.Close();
    QVERIFY(Bench.Open(U));

    Vorlan::CanvasInfo Usual = CanvasWith(ClipNamed("with audio").Path);
    PlayerPanelWidget Ordinary(Vorlan::VORLAN_PLAYER_1, Bench.Cache.get(), &Usual);
    Vorlan::CanvasInfo C = CanvasWith(Path);
    PlayerPanelWidget Panel(Vorlan::VORLAN_PLAYER_1, Bench.Cache.get(), &C);
    QVERIFY(Panel.isEnabled());
    // The minimum width may not depend on the text at all, or a long name would force the window
    // wider. The preferred size has some room: with 300 pixels for the ordinary panel, up to 330
    // pass.
    QCOMPARE(Panel.minimumSizeHint().width(), Ordinary.minimumSizeHint().width());
    QVERIFY(Panel.sizeHint().width() <= Ordinary.sizeHint().width() * 11 / 10);
    QVERIFY(Panel.sizeHint().height() <= Ordinary.sizeHint().height() * 11 / 10);

    // Shown as written, or with its middle cut and the whole in a plain tooltip.
    const QString Shown = SimFixture::Shown(Panel.AssetInfoLabel);
    const QString Full = QString::fromStdString(Path) + "\n\nTRT: 00:00:00\nAudio Channels: 2\nResolution: 1920x1080\nCodec: " +
                         Name + "/" + Name;
    // Turns no-break spaces into plain ones and folds runs of white space, line breaks included,
    // so the comparison is about the characters and not about how the text was broken into lines.
    auto Folded = [](QString T) { return T.replace(QChar(0x00a0), ' ').simplified(); };
    const bool Cut = Shown.contains(QChar(0x2026));
    // The name occurs three times in the text, once in the path and twice as a codec, so beyond
    // 100 characters it cannot fit in the size checked above.
    if (Name.size() > 100)
        QVERIFY(Cut);
    if (!Cut)
        QCOMPARE(Folded(Shown), Folded(Full));
    else
    {
        QVERIFY(Shown.startsWith("C:\\Assets\\"));
        QCOMPARE(Folded(ToolTipText(Panel.AssetInfoLabel->toolTip())), Folded(Full));
    }
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestPlayerPanel)
#include "tst_playerpanel.moc"
