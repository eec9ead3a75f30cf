#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

enum class TDialogKind;

// The program's small pictures, drawn in code so they stay sharp at any size and follow the accent.
class Icons
{
public:
    // The icon of a message-box kind, in the kind's own colour.
    static QPixmap DialogIcon(TDialogKind kind, int size = 40);
    static QColor DialogColor(TDialogKind kind);

    // The side-bar pictures: number tag * 2 is the normal one, tag * 2 + 1 the highlighted one.
    static QPixmap SideBarPicture(int number, int size = 24);
    static constexpr int SideBarPictureCount = 12;

    // A close cross for the navigation bar.
    static QPixmap CloseGlyph(int size = 16);
    // An eye: shows a masked password while the pointer rests on it.
    static QPixmap RevealGlyph(int size = 16);

    // The built-in picture of a server without its own icon (resources).
    static QPixmap DefaultServerPicture();
    // The program's icon (resources).
    static QIcon AppIcon();

    // Registers the program's resources (the GUI is a static library: nothing else pulls them in).
    static void InitResources();
};
