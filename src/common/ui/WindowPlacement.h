#pragma once

#include <QRect>

class QWidget;

namespace vesk {

/// Where windows open: centred on the window they belong to and wholly on
/// that window's screen, so that no dialog opens off the desktop however
/// its owner sits (a main window dragged half off screen, an owner on a
/// second monitor, a panel at the screen's left edge).
namespace WindowPlacement {

/// `rect` moved the least needed to lie inside `area`; a rect larger than
/// the area keeps its top-left corner on the area's.
QRect keptInside(const QRect &rect, const QRect &area);
/// A window of `size` centred on `anchor`, kept inside `area`.
QRect centredOn(const QSize &size, const QRect &anchor, const QRect &area);

/// The available area of the screen `window` (or its owner) is on.
QRect screenArea(const QWidget *window);

/// Centres a top-level `window` on its owner's window (or on the screen
/// when it has none) and keeps it on screen. Windows that were placed on
/// purpose (moved before showing) keep their place, only pulled on screen.
/// Widgets embedded in another window are left alone.
void place(QWidget *window);
/// Moves `window` to `topLeft`, or as near as it can while on screen.
void moveOnScreen(QWidget *window, const QPoint &topLeft);

} // namespace WindowPlacement

} // namespace vesk
