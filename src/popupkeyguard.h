// Keeps Return, Enter and Escape with an open list or menu of the program.
#pragma once

#include <QObject>

class QEvent;

// While a combo box's list or a menu is open, the window system still hands keys to the window
// behind it first, and Qt tries that window's shortcuts before the list sees the key. One
// application-wide filter keeps those three keys away from every window shortcut until the
// list or menu has closed; the key then reaches the list or menu as usual.
class PopupKeyGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the one guard on the application; further calls change nothing.
    static void Install();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit PopupKeyGuard(QObject* App);
};
