// Runs the application's event loop as main does, to see whether it ends by itself.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Calls Start from inside the loop; true when the loop then ended on its own, false when it
// was still running after a limit far beyond what ending takes (the loop is stopped then).
inline bool LoopEndsAfter(const std::function<void()>& Start)
{
    bool Stuck = false;
    QTimer::singleShot(0, Start);
    QTimer Limit;
    Limit.setSingleShot(true);
    QObject::connect(&Limit, &QTimer::timeout, [&Stuck] {
        Stuck = true;
        QCoreApplication::exit(1);
    });
    Limit.start(20000);
    QApplication::exec();
    return !Stuck;
}
