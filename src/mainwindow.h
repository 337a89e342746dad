// The main window: one tab per connected unit, and the menus that act on the current one.
#pragma once

#include "include/libvorlan.h"
#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QCloseEvent;
class VorlanView;

class MainWindow : public QMainWindow, public Ui::MainWindowUI
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    MainWindow(MainWindow&&) = delete;
    MainWindow& operator=(MainWindow&&) = delete;

    // Null when the unit cannot be identified. The caller holds Sess's handle throughout.
    VorlanView* AddView(Vorlan::Session* Sess);

protected:
    // Closing the main window closes every window of the program, which ends the event loop.
    void closeEvent(QCloseEvent* Event) override;

private slots:
    void OnCreatePresetClicked();
    void OnEditPresetClicked();
    void OnClonePresetClicked();
    void OnDeletePresetClicked();
    void OnTabCloseClick(int Idx);
    void DestroyRetiredViews();

private:
    using PowerMethod = Vorlan::StatusCode (Vorlan::Session::*)();

    void CallPowerMethod(PowerMethod Ptr);
    VorlanView* CurrentView() const;
    // After a reconnect whose unit could not be identified again.
    void KeepFollowing(Vorlan::Session* Sess);
    // Keeps a view that left its tab until no operation can still be using it.
    void RetireView(std::unique_ptr<VorlanView> View);

    std::unordered_map<std::string, std::unique_ptr<VorlanView>> Views;
    std::vector<std::unique_ptr<VorlanView>> RetiredViews;
    QTimer RetireTimer;
};
