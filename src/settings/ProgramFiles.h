#pragma once

#include <QString>

namespace zarvum {

// The settings file and the default log database of one run, shared by the
// window and zarvum-cli.
struct ProgramFiles {
    QString settingsFile; // kerio.ini, absolute
    QString databaseFile; // zedezi.mdb, absolute
    bool inHomeFolder = false;
};

// Decides where the files of a run live, from the folder of the executable:
// - an installed program (the folder cannot be written, or it is the bin
//   folder of an installation, i.e. ../share/applications/zarvum.desktop
//   exists beside it) keeps them in the user's home folder:
//   $XDG_CONFIG_HOME/zarvum/kerio.ini (~/.config/zarvum/kerio.ini) and
//   $XDG_DATA_HOME/zarvum/zedezi.mdb (~/.local/share/zarvum/zedezi.mdb);
// - a build or portable folder keeps kerio.ini beside the executable and the
//   database in the working folder.
// Writability alone cannot tell: root may write /usr/bin.
// Creates nothing; see createProgramFolder().
ProgramFiles locateProgramFiles(const QString& executableDir);

// Creates the folder that will hold filePath when it is missing. Throws Error
// naming the folder when it cannot be created.
void createProgramFolder(const QString& filePath);

} // namespace zarvum
