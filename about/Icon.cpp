// Drawn pixel by pixel, so the icon is the same on every desktop and at every scale it is shown at.
#include "about/Icon.h"

#include <QPainter>

QImage ProgramIconImage()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor black(0, 0, 0);
    p.fillRect(QRect(15, 3, 2, 25), black);   // the pole
    p.fillRect(QRect(11, 10, 10, 3), black);  // the bars, widening downwards
    p.fillRect(QRect(8, 16, 16, 3), black);
    p.fillRect(QRect(5, 22, 22, 3), black);
    p.fillRect(QRect(2, 28, 28, 2), QColor(255, 0, 0));  // the base line
    return image;
}

QIcon ProgramIcon()
{
    return QIcon(QPixmap::fromImage(ProgramIconImage()));
}
