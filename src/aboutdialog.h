// The "About Vorlan Control" window.
#pragma once

#include "ui_aboutdialog.h"

#include <QWidget>

class AboutDialog : public QWidget, public Ui::AboutDialogUI
{
    Q_OBJECT

public:
    // Create it with new: OnDismissClicked deletes the object, which a stack instance cannot
    // survive.
    AboutDialog();
    ~AboutDialog() override = default;

public slots:
    void OnDismissClicked();
};
