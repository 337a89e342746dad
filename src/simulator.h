// The output-canvas simulator: one pane per canvas of a preset, drawn to scale, whose
// controls show and change where the canvas's asset is placed.
#pragma once

#include "include/libvorlan.h"
#include "metadata_cache.h"
#include "ui_simulatorpanewidget.h"

#include <QGridLayout>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QMouseEvent;
class QPushButton;

namespace Simulator
{

// Title prefix of a player panel.
inline constexpr char PLAYERLABELTEXT[] = "Player ";

// The controls of one pane: the mode box's index and which arrows are pressed.
struct SimButtonStates
{
    uint32_t SizerBox = 0; // 0 Native, 1 Scale, 2 Stretch
    bool Up = false;
    bool Down = false;
    bool Left = false;
    bool Right = false;

    bool operator==(const SimButtonStates& Other) const;
};

// What one pane shows, and the rules that size it.
struct SimulatorPaneConfig
{
    Vorlan::CanvasInfo* Canvas = nullptr; // points into CurPreset; not owned
    Vorlan::Size2D ScaledSize;            // pixel size of the picture area
    Vorlan::Preset* CurPreset = nullptr;  // not owned
    Vorlan::PresetState* CurPresetState = nullptr; // may be null; not owned
    Vorlan::Player Players = Vorlan::VORLAN_PLAYER_INVALID;
    bool ReadOnly = false;

    static constexpr uint32_t DefaultSize = 128;
    static constexpr uint32_t DefaultROSize = 128;
    static constexpr uint32_t SmallROSize = 72;
    static constexpr uint32_t PreferredScreenWidth = 1920;
    static constexpr uint32_t PreferredScreenHeight = 1080;
    static constexpr int32_t MaxHDVideoWidth = 1920;
    static constexpr int32_t MinHDVideoWidth = 1280;

    // Base height of a read-only pane, from the primary screen's size.
    static uint32_t CalcROBaseSize();
    static double GetSizeMultiplier(const Vorlan::Size2D& Res);
    // A canvas without a usable aspect ratio (no positive width and height) gets zero width.
    static Vorlan::Size2D CalcWidget2D(const Vorlan::Size2D& Res, bool ReadOnly);
};

// One canvas of a preset. Edits the canvas its configuration points to, in place,
// and reports every change with SizingChanged; owns nothing of the preset.
class SimulatorPaneWidget : public QWidget, private Ui::SimulatorPaneWidgetUI
{
    Q_OBJECT

public:
    SimulatorPaneWidget(const SimulatorPaneConfig& Cfg, MetadataCache& MDCache);
    ~SimulatorPaneWidget() override;

    void SetConfig(const SimulatorPaneConfig& Cfg);
    // Shows Cfg as a pane newly made for it would, keeping the widgets: where recognition finds
    // nothing the controls read Native with no arrow, and the mode list is closed unless
    // KeepOpenList.
    void ShowAsNew(const SimulatorPaneConfig& Cfg, bool KeepOpenList = false);
    const SimulatorPaneConfig& GetCfg() const;

    SimButtonStates GetButtonStates();
    // Sets the controls only: places nothing and emits nothing.
    void LoadButtonStates(const SimButtonStates& States);
    // Shows the canvas's stored placement in the controls; the canvas is never written.
    void LoadButtonStatesFromPreset();
    void ApplySizingFromButtonStates(const SimButtonStates& States, const std::string& AssetPath);

signals:
    // Fully qualified, so that the preset builder's slot of the same type connects by name.
    void Clicked(Simulator::SimulatorPaneWidget* Us);
    void SizingChanged(Simulator::SimulatorPaneWidget* Us);

protected:
    void mousePressEvent(QMouseEvent* Event) override;

private:
    void OnArrowClicked(QPushButton* Button);
    void OnSizingModeChanged();
    void OnClearClicked();
    void ShowConfig(const SimulatorPaneConfig& Cfg, bool AsNew, bool KeepOpenList);
    // The controls of the canvas's stored placement; false when it is not recognised.
    bool RecognisePlacement(SimButtonStates& Out) const;
    // Places the asset as the controls now say and reports it.
    void PlaceFromControls();
    std::string FirstAssetPath() const;

    SimulatorPaneConfig CurCfg;
    MetadataCache& MDCache;
};

// The canvas simulator: the panes of one preset in a row, by canvas Index. Read-only
// in the unit view (it owns the copies it is handed there); editable in the preset builder,
// whose slot OnPaneClicked(Simulator::SimulatorPaneWidget*) then receives each pane's clicks:
// the editable simulator's parent widget must be the builder. Both keep their panes from one
// SetPreset to the next and show the new canvases in them as new panes would, so a receiver of
// Clicked must not take a pane for the canvas it showed before.
class SimulatorWidget : public QWidget
{
    Q_OBJECT

public:
    SimulatorWidget(QWidget* Parent, MetadataCache& MDCache, bool ReadOnly);
    ~SimulatorWidget() override;

    // With OwnedPreset the simulator deletes InPreset and InPState when it lets them go.
    // False when the canvases are refused; the simulator then shows nothing.
    bool SetPreset(Vorlan::Preset* InPreset, Vorlan::PresetState* InPState, bool OwnedPreset);
    Vorlan::Preset* GetPreset() const;
    std::unique_ptr<std::vector<SimulatorPaneConfig>> GetPaneConfigs() const;

signals:
    // The placement on the canvas with this Index changed.
    void SizingChanged(uint CanvasIndex);

private:
    bool BuildSimulatorPaneConfigs(bool ReadOnly, std::vector<SimulatorPaneConfig>& Out);
    // A pane for Cfg at the end of the row: a spare one when there is one.
    void AddPane(const SimulatorPaneConfig& Cfg);
    void DeletePanes();

    std::unique_ptr<QGridLayout> Grid;
    Vorlan::Preset* CurPreset = nullptr;
    Vorlan::PresetState* CurPresetState = nullptr;
    std::vector<SimulatorPaneWidget*> Children;
    // Hidden panes, out of the row, that a preset with more canvases takes before new ones
    // are made. They point into presets since let go.
    std::vector<SimulatorPaneWidget*> Spares;
    MetadataCache& MDCache;
    const bool ReadOnly;
    bool OwnedPreset = false;
};

} // namespace Simulator
