#pragma once

#include <QString>

// Small player-head pictures for the head routes: an 8 by 8 pixel face whose colours come from the
// name, drawn 64 by 64 pixels large, so that tests and the demo need no picture files of their own.
class HeadPictures
{
public:
    // Writes the head of name as a PNG file at path; false when the file cannot be written.
    static bool Draw(const QString& name, const QString& path);
};
