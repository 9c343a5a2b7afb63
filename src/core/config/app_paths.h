#pragma once

#include <QString>

// Where the till keeps its files. Everything comes from QStandardPaths, so
// XDG_DATA_HOME and XDG_CONFIG_HOME move it (tests use Qt's test mode).
class AppPaths
{
public:
    // Sets the organisation and application names the folders derive from;
    // call before the first use of any other member.
    static void initApplicationIdentity();

    // Application support folder: the database lives here. Created on demand.
    static QString dataDir();
    // Documents folder of the till: cached images, photos, logos.
    static QString documentsDir();
    // Temporary files.
    static QString tempDir();
    static QString preferencesFile();
};
