/*
 * Paints each icon Role as vector strokes on a 24-unit grid and packs the result into a QIcon at
 * one and two device pixels per logical pixel. icon() scales the painter from 24 units to the
 * requested size, so every coordinate in draw() is in grid units. draw() starts each role with a
 * 2-unit round-capped pen and no fill, and some cases switch to a filled brush or a heavier pen
 * for parts of their shape. At size 24 the lines are 2 pixels wide; at size 12 they are 1.
 */
#include "widget/app_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app_icons {
namespace {

// Draws on a 24 by 24 grid.
void draw(QPainter &p, Role role, const QColor &color)
{
    // Width is in grid units and shrinks or grows with the icon's size.
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (role) {
    // Four filled blocks with no pen, so their edges are not widened by a stroke.
    case Role::Dashboard:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(3, 3, 8, 10));
        p.drawRect(QRectF(13, 3, 8, 6));
        p.drawRect(QRectF(3, 15, 8, 6));
        p.drawRect(QRectF(13, 11, 8, 10));
        break;
    case Role::Money:
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    // Three arcs make the top of the cloud; closeSubpath draws the flat base back to the start.
    case Role::Cloud: {
        QPainterPath path;
        path.moveTo(6, 19);
        // Left lobe: from the bottom of its circle, turning clockwise through the left side to the
        // top.
        path.arcTo(QRectF(1, 11, 8, 8), 270, -180);
        path.arcTo(QRectF(5, 4, 12, 12), 160, -140);
        path.arcTo(QRectF(15, 10, 8, 9), 90, -180);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Role::Category:
        p.drawEllipse(QRectF(3, 3, 8, 8));
        p.drawRect(QRectF(13, 13, 8, 8));
        p.drawPolygon(QPolygonF({QPointF(17, 3), QPointF(21.5, 11), QPointF(12.5, 11)}));
        p.drawEllipse(QRectF(3, 13, 8, 8));
        break;
    case Role::People:
        p.drawEllipse(QPointF(7, 5), 2.5, 2.5);
        p.drawEllipse(QPointF(17, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(4, 9, 6, 7), 2, 2);
        p.drawLine(QPointF(6, 16), QPointF(6, 21));
        p.drawLine(QPointF(8, 16), QPointF(8, 21));
        p.drawPolygon(QPolygonF({QPointF(17, 9), QPointF(21, 16), QPointF(13, 16)}));
        p.drawLine(QPointF(16, 16), QPointF(16, 21));
        p.drawLine(QPointF(18, 16), QPointF(18, 21));
        break;
    case Role::Group:
        p.drawEllipse(QPointF(12, 7), 3, 3);
        p.drawEllipse(QPointF(5, 9), 2, 2);
        p.drawEllipse(QPointF(19, 9), 2, 2);
        // drawArc angles are in sixteenths of a degree, so 180 * 16 is the upper half of the
        // ellipse.
        p.drawArc(QRectF(6, 12, 12, 10), 0, 180 * 16);
        p.drawArc(QRectF(1, 13, 8, 7), 30 * 16, 150 * 16);
        p.drawArc(QRectF(15, 13, 8, 7), 0, 150 * 16);
        break;
    case Role::Receipt:
    // Both receipts share one shape; the long one only starts 2 units higher and ends 2 units
    // lower.
    case Role::LongReceipt: {
        const qreal top = role == Role::Receipt ? 4 : 2;
        const qreal bottom = role == Role::Receipt ? 20 : 22;
        QPainterPath path;
        path.moveTo(5, top);
        path.lineTo(19, top);
        path.lineTo(19, bottom);
        // Zig-zag bottom edge: x runs 19, 15.5, 12, 8.5, giving four teeth that each rise 2 units
        // and end at x = 5.
        for (qreal x = 19; x > 5; x -= 3.5) {
            path.lineTo(x - 1.75, bottom - 2);
            path.lineTo(x - 3.5, bottom);
        }
        path.closeSubpath();
        p.drawPath(path);
        // Receipt (4 to 20) gets lines at 8, 12 and 16; LongReceipt (2 to 22) gets lines at 6, 10,
        // 14 and 18.
        for (qreal y = top + 4; y < bottom - 3; y += 4)
            p.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    }
    case Role::ShoppingBag:
        p.drawRoundedRect(QRectF(4, 8, 16, 13), 2, 2);
        // The handle is the top half of an ellipse whose lower half is hidden behind the bag.
        p.drawArc(QRectF(8, 3, 8, 10), 0, 180 * 16);
        break;
    case Role::Truck:
        p.drawRect(QRectF(2, 6, 12, 10));
        p.drawPolyline(QPolygonF(
            {QPointF(14, 9), QPointF(18, 9), QPointF(22, 13), QPointF(22, 16), QPointF(14, 16)}));
        // Set after the outlines, so only the two wheels are filled.
        p.setBrush(color);
        p.drawEllipse(QPointF(6.5, 18), 2, 2);
        p.drawEllipse(QPointF(17.5, 18), 2, 2);
        break;
    case Role::TrendUp:
        p.drawPolyline(
            QPolygonF({QPointF(2, 18), QPointF(9, 11), QPointF(13, 15), QPointF(21, 7)}));
        p.drawPolyline(QPolygonF({QPointF(15, 7), QPointF(21, 7), QPointF(21, 13)}));
        break;
    case Role::Folder:
        p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(9, 5), QPointF(11, 8), QPointF(22, 8),
                                 QPointF(22, 20), QPointF(2, 20)}));
        break;
    case Role::Camera:
        p.drawRoundedRect(QRectF(2, 7, 20, 14), 2, 2);
        p.drawRect(QRectF(8, 4, 8, 3));
        p.drawEllipse(QPointF(12, 14), 4, 4);
        break;
    case Role::Check:
        p.drawPolyline(QPolygonF({QPointF(4, 12.5), QPointF(9.5, 18), QPointF(20, 6)}));
        break;
    case Role::Checklist:
        // Two ticked lines and one open line.
        for (const qreal y : {6.0, 12.0}) {
            p.drawPolyline(QPolygonF({QPointF(3, y), QPointF(5, y + 2), QPointF(9, y - 2)}));
            p.drawLine(QPointF(12, y), QPointF(21, y));
        }
        p.drawLine(QPointF(12, 18), QPointF(21, 18));
        break;
    case Role::Error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        // With round caps a point is a dot as wide as the pen.
        p.drawPoint(QPointF(12, 17));
        break;
    case Role::SignOut:
        p.drawPolyline(QPolygonF({QPointF(13, 4), QPointF(4, 4), QPointF(4, 20), QPointF(13, 20)}));
        p.drawLine(QPointF(9, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF({QPointF(17, 8), QPointF(21, 12), QPointF(17, 16)}));
        break;
    case Role::Menu:
        for (qreal y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(3, y), QPointF(21, y));
        break;
    case Role::DragHandle:
        // Bars 3 thick on whole pixels at 16 and 24: a mark that reads at a
        // small size, where the menu's thin lines blur to a tint.
        p.setPen(QPen(color, 3, Qt::SolidLine, Qt::FlatCap));
        for (qreal y : {9.0, 15.0})
            p.drawLine(QPointF(3, y), QPointF(21, y));
        break;
    case Role::ArrowBack:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(4, 12), QPointF(11, 19)}));
        break;
    case Role::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case Role::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Role::Print:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case Role::Add:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Role::Remove:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Role::Delete: // an outlined bin
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3), QPointF(15, 3), QPointF(15, 6)}));
        p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Role::Edit: // a pen
        p.drawPolygon(QPolygonF(
            {QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
        p.drawLine(QPointF(13, 7), QPointF(17, 11));
        break;
    case Role::DeleteSweep:
        p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(4, 20), QPointF(11, 20), QPointF(12, 9)}));
        p.drawLine(QPointF(2, 6), QPointF(13, 6));
        for (qreal y : {8.0, 13.0, 18.0})
            p.drawLine(QPointF(15, y), QPointF(22 - (y - 8) / 2, y));
        break;
    case Role::ArrowDown:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawPolyline(QPolygonF({QPointF(5, 13), QPointF(12, 20), QPointF(19, 13)}));
        break;
    case Role::Send:
        p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 12), QPointF(3, 20), QPointF(6, 12)}));
        p.drawLine(QPointF(6, 12), QPointF(13, 12));
        break;
    case Role::Calendar:
        p.drawRoundedRect(QRectF(4, 6, 16, 14), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        break;
    case Role::LockOpen:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        // Only the left leg of the shackle reaches the body; the open right side shows the lock as
        // open.
        p.drawArc(QRectF(8, 3, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 8), QPointF(8, 11));
        break;
    case Role::Place:
        p.drawEllipse(QPointF(12, 9), 2.5, 2.5);
        // The arc runs from -30 to 210 degrees over the top; the two lines close it into a point
        // at (12, 21).
        p.drawArc(QRectF(5, 2, 14, 14), -30 * 16, 240 * 16);
        p.drawLine(QPointF(6, 13), QPointF(12, 21));
        p.drawLine(QPointF(18, 13), QPointF(12, 21));
        break;
    case Role::Phone:
        p.drawRoundedRect(QRectF(7, 2, 10, 20), 2, 2);
        p.drawLine(QPointF(11, 18), QPointF(13, 18));
        break;
    case Role::Mail:
        p.drawRect(QRectF(3, 6, 18, 12));
        p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(12, 13), QPointF(21, 6)}));
        break;
    case Role::Person:
        p.drawRoundedRect(QRectF(2, 4, 20, 16), 2, 2);
        p.drawEllipse(QPointF(8, 10), 2.5, 2.5);
        p.drawArc(QRectF(4, 13, 8, 6), 0, 180 * 16);
        p.drawLine(QPointF(14, 9), QPointF(19, 9));
        p.drawLine(QPointF(14, 13), QPointF(19, 13));
        break;
    case Role::Cart:
        p.drawPolyline(QPolygonF({QPointF(2, 4), QPointF(5, 4), QPointF(8, 15), QPointF(19, 15),
                                  QPointF(21, 7), QPointF(6, 7)}));
        p.drawEllipse(QPointF(9, 19), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 19), 1.5, 1.5);
        break;
    }
}

} // namespace

QIcon icon(Role role, const QColor &color, int size)
{
    QIcon result;
    // Two pixmaps let QIcon choose the sharper one on screens with a device pixel ratio of 2.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // With this ratio QPainter scales by it, so the same logical drawing fills the
        // twice-as-large pixmap.
        pixmap.setDevicePixelRatio(scale);
        // A new QPixmap holds undefined contents, so it is cleared before drawing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid onto the requested size: at size 16 the factor is 16/24, about
        // 0.67, and the 2-unit pen becomes about 1.33 logical pixels.
        painter.scale(size / 24.0, size / 24.0);
        draw(painter, role, color);
        // Painting is finished before the pixmap is handed to the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace app_icons
