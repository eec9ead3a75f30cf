#pragma once

#include <QString>

// One row of the file browser's listing.
struct TListItem
{
    // The icons of the listing.
    enum Image
    {
        FolderImage = 0,
        FileImage = 1,
        ServerRootImage = 3,
        WorldImage = 4,
        ModsImage = 5,
        PluginsImage = 6,
        DatapacksImage = 7,
    };

    QString Name;       // the text shown
    int ImageIndex = 0; // one of Image
    QString Path;       // full host path, unquoted; folders end with "/"
    bool IsFolder = false;

    bool operator==(const TListItem& other) const
    {
        return Name == other.Name && ImageIndex == other.ImageIndex && Path == other.Path && IsFolder == other.IsFolder;
    }
};
