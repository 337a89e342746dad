// Where the program's own top-level windows open.
#pragma once

#include <QObject>

class QEvent;
class QWidget;

// Left to itself, a window that was never placed opens wherever the window system puts it,
// often a screen corner far from the main window. This one opens centred over the main window
// the first time it is shown while the main window is; afterwards it stays where it was put.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    // Call once from the window's constructor; the placement goes with the window.
    static void OpenOverMainWindow(QWidget* Window);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit WindowPlacement(QWidget* Window);
};
