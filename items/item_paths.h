#pragma once
// Path helpers shared by the items, the launch engine and the notes.
#include <QString>

// 1 when the path names something started directly rather than opened through an association:
// its upper-cased text contains ".EXE", ".PIF", ".COM", ".BAT", ".CMD", ".LNK" or ".DESKTOP",
// or no "." at all (a folder, or a program without extension), or it is a regular file with an
// execute permission bit (programs here have no extension).
int IsLaunchable(const QString &path);

// The path with %NAME% environment references expanded; unchanged when it holds no "%". The
// result lives in one shared buffer that the next call overwrites.
const QString &ExpandPath(const QString &path);
