#pragma once

// The permission bits a whole-file write leaves on the file.
enum class TFileMode
{
    Keep,     // those of the file it replaces; a new file gets read and write as the umask allows
    OwnerOnly // 600: only the host user may read or write it (files that hold secrets)
};
