// Writes the application's icon into an icon theme folder: the product mark as a picture at each
// side the theme holds, and as a vector file for the scalable size.
//
// Usage: zo_icon_writer THEME_DIR NAME
//   writes THEME_DIR/<side>x<side>/apps/NAME.png and THEME_DIR/scalable/apps/NAME.svg

#include "app/artwork/ProductMark.h"

#include <QDir>
#include <QGuiApplication>
#include <QSvgGenerator>

#include <cstdio>

namespace {

bool writePicture(const QString &theme, const QString &name, int side)
{
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(side);
    return QDir().mkpath(folder) && artwork::productIcon(side).save(folder + u'/' + name + QStringLiteral(".png"));
}

bool writeVector(const QString &theme, const QString &name)
{
    const QString folder = theme + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(folder))
        return false;
    const int side = static_cast<int>(artwork::kMarkSide);
    QSvgGenerator svg;
    svg.setFileName(folder + u'/' + name + QStringLiteral(".svg"));
    svg.setSize(QSize(side, side));
    svg.setViewBox(QRect(0, 0, side, side));
    svg.setTitle(name);
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    artwork::paintProductIcon(painter, side);
    return painter.end();
}

}

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("Usage: zo_icon_writer THEME_DIR NAME\n", stderr);
        return 2;
    }
    const QString theme = arguments.at(1);
    const QString name = arguments.at(2);
    for (const int side : artwork::kIconSides) {
        if (!writePicture(theme, name, side)) {
            std::fprintf(stderr, "zo_icon_writer: cannot write the %dx%d icon into %s\n", side, side, qPrintable(theme));
            return 1;
        }
    }
    if (!writeVector(theme, name)) {
        std::fprintf(stderr, "zo_icon_writer: cannot write the scalable icon into %s\n", qPrintable(theme));
        return 1;
    }
    return 0;
}
