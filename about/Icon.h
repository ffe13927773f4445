// The program's icon: a black pole with three bars widening downwards on a red base line.
#pragma once

#include <QIcon>
#include <QImage>

// 32 x 32 pixels on a transparent background.
QImage ProgramIconImage();
QIcon ProgramIcon();
