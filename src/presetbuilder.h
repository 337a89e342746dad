// The "Build a Preset" window, in which one preset of a unit is composed or edited, and
// the panel of one player of the preset being edited.
#pragma once

#include "include/libvorlan.h"
#include "metadata_cache.h"
#include "ui_playerpanelwidget.h"
#include "ui_presetbuilder.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AssetBrowser;
namespace Simulator
{
class SimulatorPaneWidget;
class SimulatorWidget;
}

// One player (output) of the preset being edited: its number and, for the first player of a
// canvas that carries an asset, the asset's properties. It shows what was true when it was
// made; a panel without asset information is disabled, so drawn greyed.
class PlayerPanelWidget : public QWidget, public Ui::PlayerPanelUI
{
    Q_OBJECT

public:
    // PlayerNum is one player bit; Canvas is the canvas of which it is the first output, or null.
    PlayerPanelWidget(Vorlan::Player PlayerNum, MetadataCache* MDCache, Vorlan::CanvasInfo* Canvas);
    ~PlayerPanelWidget() override;
    // Shows Canvas, or nothing, as a new panel of the same player would.
    void ShowCanvas(MetadataCache* MDCache, Vorlan::CanvasInfo* Canvas);

private:
    Vorlan::Player OurPlayer;
    Vorlan::CanvasInfo* Canvas;
};

// Never writes to the unit: on Save it hides itself and emits CreateClicked, and its owner
// sends what CompilePreset gives. Asset changes made through the panes go straight into the
// preset being edited; the other controls reach a preset only through CompilePreset.
class PresetBuilder : public QWidget, public Ui::PresetBuilderUI
{
    Q_OBJECT

public:
    PresetBuilder(const std::string& GUID, MetadataCache& MDCache);
    ~PresetBuilder() override;

    // Built from the preset being edited and the form; the preset being edited stays as it is.
    std::unique_ptr<Vorlan::Preset> CompilePreset();
    // The builder's own fields (name, notes, loop, fade, freeze, link, canvases and their
    // assets) over Current: every other field is Current's, so changes made on the unit since
    // the load are kept.
    std::unique_ptr<Vorlan::Preset> CompilePresetOnto(const Vorlan::Preset& Current);
    // Shows the window again, in front, with its content and Text in its message line.
    void ShowProblem(const QString& Text);
    void ShowInFront();
    // The preset being edited becomes a new one: the next save creates it.
    void TurnIntoNewPreset();
    // The link choices, from the unit's preset list; the list is copied.
    void UpdateCachedPresets(std::vector<Vorlan::Preset>&& Presets);

public slots:
    void Update();
    void RedrawFromPreset();
    void OnPaneClicked(Simulator::SimulatorPaneWidget* Widgy);
    // Loads a copy, padded with a canvas for each output that the preset leaves unused.
    void SetPreset(const Vorlan::Preset& InPreset);
    void RedrawPlayerPanels();

signals:
    void CreateClicked();
    void CloseClicked();

private:
    // Name, notes, loop, fade, freeze and link as the form holds them.
    void WriteFormInto(Vorlan::Preset& P) const;
    void OnAssetsChosen(Simulator::SimulatorPaneWidget* Pane, const QStringList& Selection);
    // Shows Link in the link box when its preset is listed, else "None" standing for it.
    void ShowLink(int32_t Link);
    // The link that the box stands for.
    int32_t ChosenLink() const;

    std::string GUID;
    std::unique_ptr<Vorlan::Preset> CurPreset;
    std::unique_ptr<AssetBrowser> BrowserDialog;
    Simulator::SimulatorWidget* SimWidget = nullptr;
    std::vector<Vorlan::Preset> CachedPresets;
    std::vector<std::unique_ptr<PlayerPanelWidget>> Panels;
    // Per panel: its player number and whether it is the last of its canvas.
    std::vector<std::pair<uint32_t, bool>> PanelPlayers;
    MetadataCache& MDCache;
    // The link that "None" stands for while the box shows it for a preset that is not listed;
    // 0 once the operator chooses an entry, so a "None" chosen by the operator removes the link.
    int32_t UnlistedLink = 0;
};
