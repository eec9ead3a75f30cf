#pragma once

#include <QIcon>

// The pictures of the file browser, drawn in code: the icons of its listing (by TListItem::Image)
// and of its buttons.
class BrowserIcons
{
public:
    enum Tool
    {
        Delete,
        Unzip,
        Edit,
        Home,
        Up,
        Rename,
        Copy,
        Move,
        CloudDownload,
        Download,
        Upload,
        NewFolder,
        NewFile,
        Lock,
    };

    static QIcon ItemIcon(int imageIndex);
    static QIcon ToolIcon(Tool tool);
    static QPixmap LockPicture(int size);
};
