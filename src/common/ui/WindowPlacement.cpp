/*
 * Positions top-level windows inside the available area of a screen. keptInside shifts a rectangle
 * into an area, and centredOn centres a size on an anchor before keeping it inside. screenArea
 * picks the visible owner's screen, else the window's own, else the primary screen. place keeps an
 * already moved window inside that area and centres any other on its visible owner or the screen.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vesk::WindowPlacement {

namespace {

// The frame is known only once the window manager decorated the window;
// before that the client geometry stands for it.
QRect outerRect(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    return frame.isValid() ? frame : window->geometry();
}

const QWidget *ownerWindow(const QWidget *window)
{
    const QWidget *parent = window->parentWidget();
    return parent ? parent->window() : nullptr;
}

} // namespace

// Right and bottom are corrected before left and top, so a rectangle larger than the area ends up
// on its top-left corner. Example: area x 0..1919, rect left 1800 width 300 moves to left 1620. An
// empty area leaves the rectangle as given.
QRect keptInside(const QRect &rect, const QRect &area)
{
    if (area.isEmpty())
        return rect;
    QRect r = rect;
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect centredOn(const QSize &size, const QRect &anchor, const QRect &area)
{
    QRect r(QPoint(0, 0), size);
    // An invalid anchor centres on the area instead.
    r.moveCenter(anchor.isValid() ? anchor.center() : area.center());
    return keptInside(r, area);
}

QRect screenArea(const QWidget *window)
{
    const QWidget *owner = ownerWindow(window);
    QScreen *screen = nullptr;
    // A hidden owner's geometry is not used to choose the screen.
    if (owner && owner->isVisible())
        screen = QGuiApplication::screenAt(outerRect(owner).center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the area is empty, and keptInside then leaves positions unchanged.
    return screen ? screen->availableGeometry() : QRect();
}

void place(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    const QRect area = screenArea(window);
    // A window's position is its frame's; the frame counts in what must fit.
    const QRect outer = outerRect(window);
    QRect target;
    // A window with WA_Moved set is only pulled inside the area; any other is centred.
    if (window->testAttribute(Qt::WA_Moved)) {
        target = keptInside(outer, area);
    } else {
        const QWidget *owner = ownerWindow(window);
        const QRect anchor = owner && owner->isVisible() ? outerRect(owner) : area;
        target = centredOn(outer.size(), anchor, area);
    }
    window->move(target.topLeft());
}

void moveOnScreen(QWidget *window, const QPoint &topLeft)
{
    window->move(topLeft);
    // move sets WA_Moved, so place keeps this position, only pulling it onto the screen.
    place(window);
}

} // namespace vesk::WindowPlacement
