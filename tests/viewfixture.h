// A one-unit simulated LAN, the session registry, a connected session and a unit view on it,
// with its preset table filled and its state events registered as the main window does it.
// The asset table is left for each test to fill, so asset tests state their own reads.
#pragma once

#include "presetbuilder.h"
#include "sessionmanager.h"
#include "simcontrol.h"
#include "vorlanview.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace ViewFixture
{

inline const std::string UnitIP = "127.20.0.7";
inline const std::string UnitGUID = "{7e1a-unit-under-test}";

// A preset placed at Index in tab 0.
inline Vorlan::Preset MakePreset(int32_t PK, const std::string& Name, int32_t Index = 0)
{
    Vorlan::Preset P;
    P.PK = PK;
    P.Name = Name;
    P.TabDisplayOrder[0] = Vorlan::TabOrdering(0, Index);
    return P;
}

// A time code of preset PK at Time ms remaining, with one level per channel.
inline Vorlan::PresetMark MakeMark(int32_t ID, int32_t TimeMS, const std::string& Name)
{
    Vorlan::PresetMark M;
    M.ID = ID;
    M.TimeMS = TimeMS;
    M.Name = Name;
    return M;
}

inline Vorlan::TimeCode MakeTimeCode(int32_t PK, int32_t Time, std::vector<int32_t> VU = {0, 0})
{
    Vorlan::TimeCode TC;
    TC.PK = PK;
    TC.Time = Time;
    TC.VUData = std::move(VU);
    return TC;
}

// A unit with the given presets and a plain 1080p / 25 output state.
inline VorlanSim::UnitConfig MakeUnit(std::vector<Vorlan::Preset> Presets = {}, int32_t SelectedPK = 0)
{
    VorlanSim::UnitConfig Unit;
    Unit.IP = UnitIP;
    Unit.GUID = UnitGUID;
    Unit.Nickname = "Stage left";
    Unit.Presets = std::move(Presets);
    Unit.SelectedPK = SelectedPK;
    for (auto& Mode : Unit.HWState.Resolutions)
        Mode = Vorlan::VORLAN_RES_1080P;
    Unit.HWState.RefreshRate = Vorlan::VORLAN_REFRESH_25;
    return Unit;
}

// Pins a clip of DurationMS on a new canvas of P and puts the ready asset on the unit.
inline void AddClip(VorlanSim::UnitConfig& Unit, Vorlan::Preset& P, const std::string& FullPath, int32_t DurationMS)
{
    Vorlan::Asset A;
    A.FullPath = FullPath;
    A.Checksum = "sum-" + FullPath;
    A.TotalSize = A.CurrentSize = 1 << 20;
    A.Status = Vorlan::VORLAN_ASSETSTATE_READY;
    Unit.Assets.push_back(A);
    Vorlan::AssetMetadata& M = Unit.Metadata[FullPath];
    M.FilePath = FullPath;
    M.VideoFormat = "h264";
    M.Resolution.Width = 1920;
    M.Resolution.Height = 1080;
    M.FPS = 25;
    M.Duration = DurationMS;
    Vorlan::CanvasInfo C;
    C.Index = static_cast<uint32_t>(P.Canvases.size());
    Vorlan::PinnedAsset Pin;
    Pin.FullPath = FullPath;
    C.Assets.push_back(Pin);
    P.Canvases.push_back(C);
}

// The preset builder windows of every view, shown or not.
inline QList<PresetBuilder*> PresetBuilders()
{
    QList<PresetBuilder*> Out;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* B = qobject_cast<PresetBuilder*>(W))
            Out << B;
    return Out;
}

// The preset table's row of preset Number, or null.
inline QTreeWidgetItem* PresetRow(const QTreeWidget* Table, int Number)
{
    const int PKColumn = VorlanView::PresetColumnTypeToIndex(VorlanView::PresetColumn::PK);
    for (int I = 0; I < Table->topLevelItemCount(); ++I)
        if (Table->topLevelItem(I)->text(PKColumn) == QString::number(Number))
            return Table->topLevelItem(I);
    return nullptr;
}

// Clicks the preset table's rows of the presets Numbers as the operator does, the first one
// plain and the others with Ctrl.
inline void SelectPresetRows(QTreeWidget* Table, const QList<int>& Numbers)
{
    Table->clearSelection();
    for (int I = 0; I < Numbers.size(); ++I)
    {
        QTreeWidgetItem* Row = PresetRow(Table, Numbers[I]);
        QVERIFY(Row);
        QTest::mouseClick(Table->viewport(), Qt::LeftButton, I == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          Table->visualItemRect(Row).center());
    }
    QCOMPARE(Table->selectedItems().size(), Numbers.size());
}

class Rig
{
public:
    // Builds everything; with Register false no state event reaches the view.
    // Returns false (after a failed check) when the unit cannot be reached.
    bool Open(const VorlanSim::UnitConfig& Unit, bool Register = true)
    {
        VorlanSim::UseManualClock(true);
        VorlanSim::SetLAN({Unit});
        Registry = std::make_unique<SessionManager>();
        std::unique_ptr<SessionHandle> Handle = Registry->CreateSessionByIP(Unit.IP);
        if (!Handle || !Handle->GetSession())
        {
            qWarning("cannot connect to the simulated unit at %s", Unit.IP.c_str());
            return false;
        }
        View = std::make_unique<VorlanView>(Unit.GUID, Unit.IP);
        View->AcceptPresetStates();
        if (Register)
            for (auto Type : {Vorlan::VORLAN_STATE_PRESETS, Vorlan::VORLAN_STATE_PRESETSTATES,
                              Vorlan::VORLAN_STATE_ASSETS, Vorlan::VORLAN_STATE_HWSTATE, Vorlan::VORLAN_STATE_TIMECODE})
                Handle->GetSession()->SetStateEventCallback(Type, &VorlanView::OnStateEvent, View.get());
        Handle.reset();
        VorlanSim::ResetCallCounts();
        return true;
    }

    ~Rig() { Close(); }

    // Drops the session first so that no callback can reach the view as it goes.
    void Close()
    {
        if (Registry && View)
            Registry->DeleteSessionByGUID(View->GetGUID());
        VorlanSim::WaitForEvents();
        View.reset();
        Registry.reset();
    }

    // Delivers the events queued so far and runs one refresh pass, as the 100 ms tick would.
    void Refresh()
    {
        VorlanSim::WaitForEvents();
        QVERIFY(QMetaObject::invokeMethod(View.get(), "ProcessViewUpdateFlags", Qt::DirectConnection));
    }

    // A timer of the view by its object name ("ViewUpdateTimer", "StatusUpdateTimer", "ReconnectTimer").
    QTimer* Timer(const char* Name) const { return View->findChild<QTimer*>(Name); }

    // The unit's presets after the program's changes reached it.
    static std::vector<Vorlan::Preset> UnitPresets() { return VorlanSim::Presets(UnitIP); }
    static int Calls(const std::string& Operation) { return VorlanSim::CallCount(UnitIP, Operation); }

    // A session of the unit for sending commands as another part of the program would.
    std::unique_ptr<SessionHandle> Session() const { return Registry->GetSessionByGUID(UnitGUID); }

    std::unique_ptr<SessionManager> Registry;
    std::unique_ptr<VorlanView> View;
};

} // namespace ViewFixture
