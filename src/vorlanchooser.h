// The "Choose a Vorlan" window: the units found on the LAN, an address box and Connect.
#pragma once

#include "ui_vorlanchooser.h"

#include <QWidget>

#include <cstdint>

class MainWindow;
class QTreeWidgetItem;

enum class ChooserColumn : uint8_t
{
    INVALID = 0,
    IP = 1,
    NICKNAME = 2,
    TYPE = 3,
    GUID = 4,
    ROLE = 5,
    VERSION = 6,
    API = 7,
    MAX = 8
};

class VorlanChooser : public QWidget, public Ui::VorlanChooserUI
{
    Q_OBJECT

public:
    explicit VorlanChooser(MainWindow* MainWin);
    ~VorlanChooser() override;

    static int ColumnTypeToIndex(ChooserColumn Type);

    static VorlanChooser* Instance;

public slots:
    void RefreshLANVorlans();
    void OnNewClicked(bool);

private slots:
    void OnVorlanSelected(QTreeWidgetItem* Selected, int);
    void OnConnectClicked();

private:
    MainWindow* MainWin;
    // Building a view processes events, so a second request can arrive mid-connect.
    bool Connecting = false;
};
