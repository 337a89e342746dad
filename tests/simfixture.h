// A simulated unit holding clips of known sizes, the session registry and a metadata cache
// on it, for the canvas simulator and the player panels; canvases built with the library's
// own placements; and captured log lines.
#pragma once

#include "hostilenames.h"
#include "metadata_cache.h"
#include "sessionmanager.h"
#include "simcontrol.h"
#include "simulator.h"
#include "streamcapture.h"

#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace SimFixture
{

inline const std::string UnitIP = "127.21.0.9";
inline const std::string UnitGUID = "{sim-unit-under-test}";

inline Vorlan::Size2D Size(int32_t Width, int32_t Height)
{
    Vorlan::Size2D S;
    S.Width = Width;
    S.Height = Height;
    return S;
}

// A ready asset on the unit whose metadata gives Resolution.
struct Clip
{
    std::string Path;
    Vorlan::Size2D Resolution;
};

inline const Vorlan::Size2D HD = Size(1920, 1080);
// On a 1920 x 1080 canvas these two tell all fifteen placements apart: the square clip every
// placement but the Scale ones along its fitted height, the wide clip those.
inline const Clip Square{"C:\\Assets\\square.mov", Size(1000, 1000)};
inline const Clip Wide{"C:\\Assets\\wide.mov", Size(3840, 1080)};

// Puts a ready asset on the unit and gives its metadata entry to fill in.
inline Vorlan::AssetMetadata& AddAsset(VorlanSim::UnitConfig& Unit, const std::string& Path)
{
    Vorlan::Asset A;
    A.FullPath = Path;
    A.Checksum = "sum-" + Path;
    A.TotalSize = A.CurrentSize = 1 << 20;
    A.Status = Vorlan::VORLAN_ASSETSTATE_READY;
    Unit.Assets.push_back(A);
    Vorlan::AssetMetadata& M = Unit.Metadata[Path];
    M.FilePath = Path;
    return M;
}

inline VorlanSim::UnitConfig MakeUnit(const std::vector<Clip>& Clips)
{
    VorlanSim::UnitConfig Unit;
    Unit.IP = UnitIP;
    Unit.GUID = UnitGUID;
    Unit.Nickname = "Simulator bench";
    for (const Clip& C : Clips)
    {
        Vorlan::AssetMetadata& M = AddAsset(Unit, C.Path);
        M.VideoFormat = "h264";
        M.Resolution = C.Resolution;
        M.Duration = 60000;
    }
    return Unit;
}

// A canvas of one orientation; Pin puts an asset on it where the library places it.
inline Vorlan::CanvasInfo MakeCanvas(uint32_t Index, Vorlan::Size2D Dimensions, uint32_t Outputs = 1,
                                     Vorlan::CanvasOrientationEnum Orientation = Vorlan::CanvasOrientationEnum::Single)
{
    Vorlan::CanvasInfo C;
    C.Index = Index;
    C.CanvasCfg.Orientation = Vorlan::CanvasOrientation(Orientation);
    C.CanvasCfg.Dimensions = Dimensions;
    C.CanvasCfg.NumOutputs = Outputs;
    C.SinkTypes = Vorlan::VORLAN_SINK_KONA;
    return C;
}

inline void Pin(Vorlan::CanvasInfo& Canvas, Vorlan::EasyCanvasAlignment Alignment, const std::string& Path,
                Vorlan::Size2D Resolution)
{
    Canvas.Assets.clear();
    QCOMPARE(Vorlan::AttachAssetToCanvas(Alignment, Path, Resolution, Canvas), Vorlan::VORLAN_STATUS_OK);
}

// Where the library puts an asset of Resolution on Canvas at Alignment.
inline Vorlan::Cube PlacementOf(const Vorlan::CanvasInfo& Canvas, Vorlan::EasyCanvasAlignment Alignment,
                                Vorlan::Size2D Resolution)
{
    Vorlan::CanvasInfo Copy = Canvas;
    Copy.Assets.clear();
    Vorlan::AttachAssetToCanvas(Alignment, "probe", Resolution, Copy);
    return Copy.Assets.empty() ? Vorlan::Cube() : Copy.Assets.front().PinnedCoords;
}

// The panes a simulator under Owner shows, in canvas order. Those out of its row are kept for a
// later preset and point into one since let go, so they are never read.
inline std::vector<Simulator::SimulatorPaneWidget*> ShownPanes(const QWidget& Owner)
{
    std::vector<Simulator::SimulatorPaneWidget*> Out;
    for (Simulator::SimulatorPaneWidget* Pane : Owner.findChildren<Simulator::SimulatorPaneWidget*>())
        if (const QLayout* Row = Pane->parentWidget()->layout(); Row && Row->indexOf(Pane) >= 0)
            Out.push_back(Pane);
    std::sort(Out.begin(), Out.end(), [](auto* A, auto* B) { return A->GetCfg().Canvas->Index < B->GetCfg().Canvas->Index; });
    return Out;
}

inline QString CubeText(const Vorlan::Cube& C)
{
    return QStringLiteral("(%1,%2 %3x%4 z%5 d%6)").arg(C.X).arg(C.Y).arg(C.Width).arg(C.Height).arg(C.Z).arg(C.Depth);
}

// Everything of a canvas record that a pane could change.
inline QString CanvasText(const Vorlan::CanvasInfo& C)
{
    QString Text = QStringLiteral("index %1, %2x%3, outputs %4, orientation %5, sinks %6;")
                       .arg(C.Index)
                       .arg(C.CanvasCfg.Dimensions.Width)
                       .arg(C.CanvasCfg.Dimensions.Height)
                       .arg(C.CanvasCfg.NumOutputs)
                       .arg(static_cast<int>(C.CanvasCfg.Orientation.Orientation))
                       .arg(static_cast<int>(C.SinkTypes));
    for (const Vorlan::PinnedAsset& A : C.Assets)
        Text += QStringLiteral(" [%1 %2 h%3 s%4 b%5 c%6]")
                    .arg(QString::fromStdString(A.FullPath), CubeText(A.PinnedCoords))
                    .arg(A.Hue)
                    .arg(A.Saturation)
                    .arg(A.Brightness)
                    .arg(A.Contrast);
    return Text;
}

// What a label shows the operator, whichever text format it uses.
inline QString Shown(const QLabel* Label)
{
    const bool Rich = Label->textFormat() == Qt::RichText ||
                      (Label->textFormat() == Qt::AutoText && Qt::mightBeRichText(Label->text()));
    if (!Rich)
        return Label->text();
    QTextDocument Doc;
    Doc.setHtml(Label->text());
    return Doc.toPlainText();
}

// What a widget's tooltip shows the operator: Qt reads it as rich text when it looks like some.
inline QString ShownTip(const QWidget* Widget)
{
    return ToolTipText(Widget->toolTip());
}

// Each log line Out received as "LEVEL function: message", without the file and line number.
inline QStringList LogLines(const Capture& Out)
{
    // "VorlanUI: LEVEL: path function:line: message"
    static const QRegularExpression Format(QStringLiteral("^VorlanUI: (DEBUG|WARNING|ERROR): \\S+ (\\w+):\\d+: (.*)$"));
    QStringList Result;
    for (const QString& Line : Out.Lines())
    {
        const QRegularExpressionMatch M = Format.match(Line);
        Result.append(M.hasMatch() ? M.captured(1) + " " + M.captured(2) + ": " + M.captured(3) : Line);
    }
    return Result;
}

// The registry with a connected session and the unit's metadata cache.
class Rig
{
public:
    bool Open(const VorlanSim::UnitConfig& Unit)
    {
        VorlanSim::UseManualClock(true);
        VorlanSim::SetLAN({Unit});
        Registry = std::make_unique<SessionManager>();
        const std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(Unit.IP);
        if (!Handle || !Handle->GetSession())
        {
            qWarning("cannot connect to the simulated unit at %s", Unit.IP.c_str());
            return false;
        }
        Cache = std::make_unique<MetadataCache>(Unit.GUID);
        VorlanSim::ResetCallCounts();
        return true;
    }

    ~Rig() { Close(); }

    void Close()
    {
        Cache.reset();
        Registry.reset();
    }

    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<MetadataCache> Cache;
};

} // namespace SimFixture
