// Event types shared by the program's controls: the sender, mouse buttons and the shift state.
#pragma once

#include <QObject>

using TObject = QObject;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
    // A key press that the keyboard repeats while the key is held.
    ssRepeat = 128
};
using TShiftState = unsigned;
