// The offscreen platform's two screens of the scale tests (TwoScreens.json), found by name.
#pragma once

#include <QGuiApplication>
#include <QScreen>

struct TTwoScreens {
    QScreen* Plain = nullptr;    // scale 1
    QScreen* Doubled = nullptr;  // scale 2
};

inline TTwoScreens FindTwoScreens()
{
    TTwoScreens found;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String("plain"))
            found.Plain = screen;
        else if (screen->name() == QLatin1String("doubled"))
            found.Doubled = screen;
    }
    return found;
}
