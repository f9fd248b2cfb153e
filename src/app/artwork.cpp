#include "artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace garvelo::app {

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 240;

QPixmap keyInLock(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    p.scale(s, s);
    // The lock: a chrome ring with its dark slot.
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(190, 190, 200));
    p.drawEllipse(QPointF(16, 16), 14, 14);
    p.setBrush(QColor(40, 40, 50));
    p.drawEllipse(QPointF(16, 16), 5, 5);
    // The key: a bow at the upper right and a blade into the slot.
    p.setPen(QPen(QColor(110, 80, 0), 1.2));
    p.setBrush(QColor(230, 180, 40));
    QPainterPath blade;
    blade.moveTo(14, 18);
    blade.lineTo(21, 11);
    blade.lineTo(23, 13);
    blade.lineTo(16, 20);
    blade.closeSubpath();
    p.drawPath(blade);
    p.drawEllipse(QPointF(24, 8), 5.5, 5.5);
    p.setBrush(QColor(190, 190, 200));
    p.drawEllipse(QPointF(25, 7), 1.6, 1.6);
    return pm;
}

QPixmap canvas(const QColor &ground)
{
    QPixmap pm(kWidth, kHeight);
    pm.fill(ground);
    return pm;
}

} // namespace

QIcon programIcon()
{
    QIcon icon;
    icon.addPixmap(keyInLock(32));
    icon.addPixmap(keyInLock(16));
    return icon;
}

QPixmap maintenanceTexture()
{
    QPixmap pm = canvas(Qt::white);
    QPainter p(&pm);
    QRandomGenerator rng(1105);
    const QColor speckles[] = {QColor(190, 225, 190), QColor(190, 205, 235), QColor(215, 235, 215)};
    for (int i = 0; i < kWidth * kHeight / 9; ++i) {
        p.setPen(speckles[rng.bounded(3)]);
        p.drawPoint(rng.bounded(kWidth), rng.bounded(kHeight));
    }
    return pm;
}

QPixmap fuelTexture()
{
    QPixmap pm = canvas(QColor(72, 86, 118));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator rng(1106);
    for (int i = 0; i < 900; ++i) {
        const QColor c = QColor::fromHsv(rng.bounded(360), 90 + rng.bounded(80), 110 + rng.bounded(70), 110);
        p.setPen(QPen(c, 1 + rng.bounded(2)));
        const int x = rng.bounded(-kHeight, kWidth);
        const int y = rng.bounded(kHeight);
        const int len = 6 + rng.bounded(22);
        p.drawLine(x, y, x + len, y - len);
    }
    return pm;
}

QPixmap servicesTexture()
{
    QPixmap pm = canvas(QColor(226, 212, 180));
    QPainter p(&pm);
    QRandomGenerator rng(1107);
    for (int i = 0; i < kWidth * kHeight / 3; ++i) {
        const int shade = rng.bounded(-22, 18);
        p.setPen(QColor(226 + shade / 2, 212 + shade, 180 + shade));
        p.drawPoint(rng.bounded(kWidth), rng.bounded(kHeight));
    }
    return pm;
}

} // namespace garvelo::app
