// Build-time tool: writes the program's icon as a PNG that the desktop's icon theme gets, at 32 x 32 or at a
// multiple of it.
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "about/Icon.h"

int main(int argc, char** argv)
{
    const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
    if ((argc != 2 && argc != 3) || scale < 1) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [SCALE]\n", argv[0]);
        return 2;
    }
    if (!ProgramIconImage(scale).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
