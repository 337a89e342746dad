// The preset builder's parts: the panel of one player of the preset being edited.
#pragma once

#include "include/libvorlan.h"
#include "metadata_cache.h"
#include "ui_playerpanelwidget.h"

#include <QWidget>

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

private:
    Vorlan::Player OurPlayer;
    Vorlan::CanvasInfo* Canvas;
};
