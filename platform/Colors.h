// Resolves a TColor to the colour the toolkit draws, system colours through a palette.
#pragma once

#include <QColor>
#include <QPalette>

#include "platform/Graphics.h"

QColor ColorToQColor(TColor c, const QPalette& palette);
