#pragma once

#include <QString>
#include <QStringList>

// Replacing the running program by a verified download, on Linux.
//
// The program replaces itself only where the user owns it: an AppImage or a folder the user unpacked
// it into. There the new file goes next to the old one and is renamed over it in one step, so the
// program file is whole at every moment (a running program keeps its old file open). A program the
// package manager installed is never touched: its updates come from the package manager, and the
// update dialog offers the download page instead.
namespace update {

// The file that is "the program": the AppImage when the program runs from one, else the executable.
QString RunningProgramPath();

// True when programPath is a file owned by uid, in a folder owned by uid that it may write to, and
// not in a system folder (/usr, /bin, /sbin, /snap) where packages put their files.
bool IsUserOwnedInstall(const QString& programPath, uint uid);

// Whether the update may replace the program at programPath: a user-owned install, and the program
// does not run as root (a root run never rewrites a program file).
bool CanReplaceInPlace(const QString& programPath);

// Setup mode: exactly two arguments after the program name, the first exactly "setup". dest receives
// the second (the old program's path).
bool IsSetupCommand(const QStringList& arguments, QString* dest);

// Starts the downloaded program in setup mode ("setup" and the old program's path); true when it
// started. The download is made executable first.
bool StartSetup(const QString& downloaded, const QString& oldProgram);

// Setup mode, step 1: puts a copy of source in place of dest by a rename in dest's folder; only where
// IsUserOwnedInstall(dest) for this process's user. False (and dest unchanged) otherwise or when a step fails.
bool CopyMe(const QString& source, const QString& dest);

// Setup mode, step 2: starts location as a normal run of the program; false when it is not there.
bool StartMe(const QString& location);

} // namespace update
