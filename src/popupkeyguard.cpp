#include "popupkeyguard.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

PopupKeyGuard::PopupKeyGuard(QObject* App) : QObject(App)
{
    setObjectName(QStringLiteral("PopupKeyGuard"));
    App->installEventFilter(this);
}

void PopupKeyGuard::Install()
{
    QCoreApplication* App = QCoreApplication::instance();
    if (!App || App->findChild<PopupKeyGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new PopupKeyGuard(App);
}

bool PopupKeyGuard::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget())
    {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Accepted, the key skips every shortcut and goes on to the list or menu as a key press.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape)
            Event->accept();
    }
    return QObject::eventFilter(Watched, Event);
}
