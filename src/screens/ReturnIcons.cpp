/*
 * Paints the pictures of the returns grid and of the shortage list in code, on transparent 16 × 16
 * pixmaps, and pairs each returns picture with its legend text from UVeskConst. returnIcon and
 * returnLegend share the indexes 0 to 4, so a grid cell and its legend line stay in step;
 * controlledIcon alone uses drawing 5. Each picture is painted once, at its first request, and
 * then reused.
 */
#include "ReturnIcons.h"

#include "database/UVeskConst.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vesk {

namespace {

QPixmap canvas()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    return p;
}

// Any index outside 0 to 5 falls to the default branch and yields a blank, fully transparent icon.
QIcon draw(int index)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0: // green check mark
        p.setPen(QPen(QColor(0, 150, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)}));
        break;
    case 1: // document with a tick
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(0, 120, 200), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(7, 11), QPointF(11, 5)}));
        break;
    case 2: // red cross
        p.setPen(QPen(QColor(210, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case 3: { // lightning
        QPainterPath bolt;
        bolt.moveTo(9, 1);
        bolt.lineTo(3, 9);
        bolt.lineTo(8, 9);
        bolt.lineTo(6, 15);
        bolt.lineTo(13, 6);
        bolt.lineTo(8, 6);
        bolt.closeSubpath();
        p.setPen(QPen(QColor(150, 100, 0), 0.8));
        p.setBrush(QColor(255, 200, 0));
        p.drawPath(bolt);
        break;
    }
    case 4: // crossed-out box
        p.setPen(QPen(QColor(120, 70, 20), 1.2));
        p.setBrush(QColor(230, 190, 130));
        p.drawRect(QRectF(2.5, 3.5, 11, 10));
        p.setPen(QPen(QColor(200, 0, 0), 1.8));
        p.drawLine(QPointF(1, 15), QPointF(15, 1));
        break;
    case 5: // controlled product: a red "C" in a circle
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("C"));
        break;
    default:
        break;
    }
    // Painting is ended before QIcon takes the pixmap, so the icon holds the finished picture.
    p.end();
    return QIcon(pm);
}

} // namespace

QIcon returnIcon(int index)
{
    // The five icons are built together on the first call only; an index outside 0 to 4, such as
    // -1 or 5, gives a null QIcon, never the controlled-product picture.
    static QIcon icons[5] = {draw(0), draw(1), draw(2), draw(3), draw(4)};
    return index >= 0 && index < 5 ? icons[index] : QIcon();
}

// Uses the same indexes as returnIcon; any other index gives an empty string.
QString returnLegend(int index)
{
    switch (index) {
    case 0:
        return UVeskConst::SitBilledFull;
    case 1:
        return UVeskConst::SitBilledShort;
    case 2:
        return UVeskConst::SitMissing;
    case 3:
        return UVeskConst::SitBillingCut;
    case 4:
        return UVeskConst::SitOutOfStock;
    default:
        return QString();
    }
}

QIcon controlledIcon()
{
    // Drawing 5 is reached only from here, and is painted once, on the first call.
    static QIcon icon = draw(5);
    return icon;
}

} // namespace vesk
