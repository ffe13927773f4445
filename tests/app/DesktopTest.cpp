// The desktop files agree with the program: the scalable icon is the program's icon, and the entry and
// the metadata name the files that are installed.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QMap>
#include <QXmlStreamReader>

#include "about/Icon.h"

namespace {

const QString AppDir = QStringLiteral(ROVERORIRU_APP_DIR);

// Draws the SVG's rectangles, the only shapes the icon uses, at `scale` whole pixels per unit.
QImage RenderRects(const QString& path, int scale)
{
    QImage image(32 * scale, 32 * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QPainter painter(&image);
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            if (a.value("viewBox") != QLatin1String("0 0 32 32"))
                return QImage();
        } else if (xml.name() == QLatin1String("rect")) {
            painter.fillRect(QRect(a.value("x").toInt() * scale, a.value("y").toInt() * scale,
                                   a.value("width").toInt() * scale, a.value("height").toInt() * scale),
                             QColor(a.value("fill").toString()));
        } else {
            return QImage();  // a shape this check cannot draw
        }
    }
    return xml.hasError() ? QImage() : image;
}

TEST(DesktopTest, ScalableIconIsTheProgramIcon)
{
    for (const int scale : {1, 2}) {
        const QImage svg = RenderRects(AppDir + "/roveroriru.svg", scale);
        ASSERT_FALSE(svg.isNull());
        EXPECT_EQ(svg, ProgramIconImage(scale)) << "at " << scale * 32 << " x " << scale * 32;
    }
}

// At fractional scales every bar still ends on a whole pixel: the picture holds only its three colours.
TEST(DesktopTest, IconAtFractionalScalesHasNoBlendedPixels)
{
    for (const qreal scale : {1.25, 1.5, 2.0}) {
        const QImage icon = ProgramIconImage(scale);
        EXPECT_EQ(icon.width(), qRound(32 * scale)) << scale;
        QSet<QRgb> colours;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                colours.insert(icon.pixel(x, y));
        EXPECT_EQ(colours, (QSet<QRgb>{qRgba(0, 0, 0, 255), qRgba(255, 0, 0, 255), qRgba(0, 0, 0, 0)})) << scale;
        // The pole is round(2 * scale) pixels wide, as every line of its logical width.
        int pole = 0;
        for (int x = 0; x < icon.width(); ++x)
            pole += icon.pixel(x, qRound(5 * scale)) == qRgba(0, 0, 0, 255);
        EXPECT_EQ(pole, qRound(2 * scale)) << scale;
    }
}

TEST(DesktopTest, WindowIconComesAt32And64Pixels)
{
    const QList<QSize> sizes = ProgramIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
}

TEST(DesktopTest, EntryAndMetadataNameTheInstalledFiles)
{
    QFile desktopFile(AppDir + "/org.example.roveroriru.desktop");
    ASSERT_TRUE(desktopFile.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> entry;
    for (const QString& line : QString::fromUtf8(desktopFile.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            entry.insert(line.left(eq), line.mid(eq + 1));
    }
    EXPECT_EQ(entry.value("Exec"), QStringLiteral("RoverOriru"));
    EXPECT_EQ(entry.value("Icon"), QStringLiteral("roveroriru"));
    EXPECT_EQ(entry.value("Name"), QStringLiteral("汉诺塔益智游戏"));
    // The window's class under X is the application name.
    EXPECT_EQ(entry.value("StartupWMClass"), QStringLiteral("RoverOriru"));
    EXPECT_TRUE(entry.value("Categories").split(QLatin1Char(';')).contains("Game"));

    QFile file(AppDir + "/org.example.roveroriru.metainfo.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString id, launchable;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("id"))
            id = xml.readElementText();
        else if (xml.name() == QLatin1String("launchable"))
            launchable = xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError());
    EXPECT_EQ(id, QStringLiteral("org.example.roveroriru"));
    EXPECT_EQ(launchable, QStringLiteral("org.example.roveroriru.desktop"));
}

}  // namespace
