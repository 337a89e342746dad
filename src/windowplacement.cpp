/*
 * Centres a window over the visible main window as its show event passes through an event filter.
 * The filter object is a child of the window it watches, so it goes with it. With no other main
 * window visible it keeps waiting for a later show.
 */
#include "windowplacement.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{

QWidget* ShownMainWindow(const QWidget* Besides)
{
    for (QWidget* Candidate : QApplication::topLevelWidgets())
        if (Candidate != Besides && qobject_cast<QMainWindow*>(Candidate) && Candidate->isVisible())
            return Candidate;
    return nullptr;
}

// Keeps as much of Target on Area as fits, its top left corner first.
QPoint Within(const QRect& Target, const QRect& Area)
{
    // The outer max wins when Target is wider than Area: on an area 1920 wide from 0, width 400 at
    // 1700 moves to 1520, width 2500 to 0.
    const int X = std::max(Area.left(), std::min(Target.left(), Area.right() + 1 - Target.width()));
    const int Y = std::max(Area.top(), std::min(Target.top(), Area.bottom() + 1 - Target.height()));
    return QPoint(X, Y);
}

} // namespace

WindowPlacement::WindowPlacement(QWidget* Window) : QObject(Window)
{
    Window->installEventFilter(this);
}

void WindowPlacement::OpenOverMainWindow(QWidget* Window)
{
    new WindowPlacement(Window);
}

bool WindowPlacement::eventFilter(QObject* Watched, QEvent* Event)
{
    // The show event comes before the window system is asked to map the window.
    if (Event->type() != QEvent::Show || Watched != parent())
        return QObject::eventFilter(Watched, Event);
    auto* Window = static_cast<QWidget*>(Watched);
    const QWidget* Main = ShownMainWindow(Window);
    if (!Main)
        return QObject::eventFilter(Watched, Event);

    QRect Target(QPoint(), Window->frameGeometry().size());
    Target.moveCenter(Main->frameGeometry().center());
    if (const QScreen* Screen = Main->screen())
        Target.moveTopLeft(Within(Target, Screen->availableGeometry()));
    Window->move(Target.topLeft());

    // Later shows keep the operator's position. deleteLater() is needed because this object's own
    // filter is still running.
    Window->removeEventFilter(this);
    deleteLater();
    return QObject::eventFilter(Watched, Event);
}
