#pragma once

#include <QString>

// The build number of this binary, set when it is built.
class AppBuild
{
public:
    AppBuild() = delete;

    static QString number();
    // "1.4.2" with build 37 gives "1.4.2+37".
    static QString versionWithBuild(const QString &version);
};
