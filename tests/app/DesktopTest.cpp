// The desktop files agree with the program: the scalable icon is the program's icon, and the entry and
// the metadata name the files that are installed.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QMap>
#include <QXmlStreamReader>

#include "about/Icon.h"

namespace {

const QString AppDir = QStringLiteral(ROVERORIRU_APP_DIR);

// Draws the SVG's rectangles, the only shapes the icon uses, at one pixel per unit.
QImage RenderRects(const QString& path)
{
    QImage image(32, 32, QImage::Format_ARGB32);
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
            painter.fillRect(QRect(a.value("x").toInt(), a.value("y").toInt(), a.value("width").toInt(),
                                   a.value("height").toInt()),
                             QColor(a.value("fill").toString()));
        } else {
            return QImage();  // a shape this check cannot draw
        }
    }
    return xml.hasError() ? QImage() : image;
}

TEST(DesktopTest, ScalableIconIsTheProgramIcon)
{
    const QImage svg = RenderRects(AppDir + "/roveroriru.svg");
    ASSERT_FALSE(svg.isNull());
    EXPECT_EQ(svg, ProgramIconImage());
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
