#pragma once

// Loading the program's own pictures, which are compiled in as Qt resources
// (resources/main.qrc, built into the zelk_resources object library; link that
// library directly into every executable that calls these routines).
//
// Resource naming. A resource has a type and a name, as resources of an
// executable do on Windows, and lives at
//
//     ":/res/<TYPE>/<NAME>"      e.g. ":/res/GIFIMAGE/IMGZELKWARE"
//
// with TYPE and NAME in upper case. Callers may spell type and name in any
// letter case ("imgzelkware" finds IMGZELKWARE). The resources of the program:
//
//     GIFIMAGE/IMGZELKWARE    180 x 80 GIF89a, the home-page picture (About box,
//                             home-page picture of the main window)
//     BITMAP/WINPANELIMG1     185 x 26, 24 bits a pixel: white, shading to pale
//                             blue on the right half; title of the option panels
//     BITMAP/WINPANELIMG2     185 x 26, 24 bits a pixel: blue shading to lighter
//                             blue; title of the folders panel
//
// Both title bitmaps are magenta (255, 0, 255) in three pixels at each top corner
// and in the bottom-left pixel; the title panel treats the bottom-left colour
// as transparent, which rounds the title bar's top corners. The bitmaps are
// stored unmasked: transparency is the painter's business.
//
// The program's icon is ":/icons/zelksearch.png" (256 x 256), with smaller
// drawings at ":/icons/zelksearch-16.png", "-32" and "-48"; ZelkAppIcon() gathers
// them into one QIcon.
//
// All routines run on the GUI thread and never throw; a missing resource is
// reported through the result only.

#include <QPixmap>
#include <QString>

class QIcon;
class QIODevice;

// The resource path of a (type, name) pair, for example
// ZelkResourcePath("gifimage", "imgzelkware") == ":/res/GIFIMAGE/IMGZELKWARE".
QString ZelkResourcePath(const QString& ResType, const QString& ResName);

// Appends the whole content of resource ResName of type ResType to Stream at
// the stream's current position and returns true. Returns false, without
// looking for the resource, when Stream is null or not open for writing, and
// false, writing nothing, when there is no such resource.
bool LoadResourceStream(const QString& ResType, const QString& ResName, QIODevice* Stream);

// The bitmap resource Name (type BITMAP) as a pixmap; a null pixmap when there
// is no such resource or it does not decode. Needs a QGuiApplication.
QPixmap LoadBitmapResource(const QString& Name);

// The GIF resource Name (type GIFIMAGE), read through LoadResourceStream and
// decoded; a null pixmap when it is missing or does not decode. Needs a
// QGuiApplication.
QPixmap LoadGifResource(const QString& Name);

// The program's icon in all its drawn sizes. Needs a QGuiApplication.
QIcon ZelkAppIcon();
