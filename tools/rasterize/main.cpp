// verolt-rasterize OUTPUT_DIR DRAWING.svg...: the build's step from drawings to pictures.
#include "Rasterize.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Drawings with text need the font database, which needs a GUI application; no
    // window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: verolt-rasterize OUTPUT_DIR DRAWING.svg...\n");
        return 2;
    }
    const QString outputDir = args.takeFirst();
    return Rasterize::toDirectory(outputDir, args) ? 0 : 1;
}
