// Drawn pixel by pixel, so the icon is the same on every desktop; on a scaled display each bar starts on a
// whole device pixel and is as many pixels thick as its scaled thickness rounds to, so equal bars stay equal.
#include "about/Icon.h"

#include <QPainter>
#include <cmath>

QImage ProgramIconImage(qreal scale)
{
    const auto at = [scale](int x) { return static_cast<int>(std::lround(x * scale)); };
    const auto box = [&at](int left, int top, int width, int height) {
        return QRect(at(left), at(top), at(width), at(height));
    };
    QImage image(at(32), at(32), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor black(0, 0, 0);
    p.fillRect(box(15, 3, 2, 25), black);   // the pole
    p.fillRect(box(11, 10, 10, 3), black);  // the bars, widening downwards
    p.fillRect(box(8, 16, 16, 3), black);
    p.fillRect(box(5, 22, 22, 3), black);
    p.fillRect(box(2, 28, 28, 2), QColor(255, 0, 0));  // the base line
    return image;
}

QIcon ProgramIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(1)));
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(2)));
    return icon;
}
