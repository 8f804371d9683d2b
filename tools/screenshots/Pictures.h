#pragma once
// What the screenshot tools share: letting a window settle and saving its
// picture.

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <cstdio>

namespace vesk::pictures {

/// Handles events for `ms` milliseconds, so that a window shown is laid out
/// and painted.
inline void settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

/// Shows `w`, lets it settle and saves its picture as `file`; prints the
/// file's name, or on standard error that it could not be saved.
inline void save(QWidget *w, const QString &file, int settleMs = 300)
{
    w->show();
    w->raise();
    settle(settleMs);
    if (!w->grab().save(file))
        std::fprintf(stderr, "could not save %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

} // namespace vesk::pictures
