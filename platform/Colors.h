// The one palette the program is drawn in, and a TColor resolved to the colour the toolkit draws.
#pragma once

#include <QColor>
#include <QPalette>

#include "platform/Graphics.h"

// The light palette of the toolkit's Fusion style, as a desktop that hands the toolkit no colour scheme shows it:
// window (239, 239, 239), black text, white fields. Every window of the program is drawn in it, and the system
// colours resolve against it, whatever scheme the desktop has chosen; TApplication::Initialize pins it.
const QPalette& ProgramPalette();

// Makes the program's palette the application's, and keeps it so when a platform theme sets another (a change
// of the desktop's colours). Once the application object exists, before any window.
void PinProgramPalette();

// An RGB colour as it is; a system colour as its slot of the program's palette.
QColor ColorToQColor(TColor c);
// The same as the pixel it is drawn with; an RGB colour needs no palette for it, and a board draws many.
QRgb ColorToRgb(TColor c);
