#include "aboutdialog.h"

#include "common.h"
#include "windowplacement.h"

#include <QIcon>
#include <QPixmap>

AboutDialog::AboutDialog() : QWidget(nullptr)
{
    // Creates LogoLabel, AboutLabel and DismissButton, so it must run before the lines that use
    // them.
    setupUi(this);
    LogoLabel->setPixmap(QPixmap(QStringLiteral(":icons/aboutlogo.png")));
    // VRLN_VERSION joins the neighbouring literals at compile time, so it must stay a string
    // literal.
    AboutLabel->setText(QStringLiteral("<p><b>Vorlan Control</b> " VRLN_VERSION "</p>"
                                       "<p>The operator's program for Vorlan playback servers.</p>"
                                       "<p>Copyright &copy; 2024 Vorlan Systems</p>"
                                       "<p><a href=\"https://vorlan.example/\">vorlan.example</a></p>"));
    setWindowIcon(QIcon(QStringLiteral(":icons/icon.png")));
    WindowPlacement::OpenOverMainWindow(this);
    connect(DismissButton, &QPushButton::clicked, this, &AboutDialog::OnDismissClicked);
}

void AboutDialog::OnDismissClicked()
{
    // Each window belongs to nobody but itself; Dismiss is its end.
    delete this;
}
