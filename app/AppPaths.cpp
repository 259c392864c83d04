/*
 * Settles where the program keeps its files and creates that folder. DataFolder probes the folder
 * it is given, normally ProgramFolder's result, and both return a trailing slash so that file
 * names can be appended directly. DataFolder only computes a path, so MakeFolder has to run before
 * the first write.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Settings.h"

namespace app {

namespace {

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string ProgramFolder() {
    return WithSeparator(QCoreApplication::applicationDirPath().toStdString());
}

std::string DataFolder(const std::string& programFolder) {
    // Any kind of entry counts, also a link whose target is missing: the user's wish is plain.
    auto beside = [&](const std::string& name) {
        struct stat entry {};
        return ::lstat((programFolder + name).c_str(), &entry) == 0;
    };
    if (beside(PortableMarkerName) || beside(SettingsFileName))
        return programFolder;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // An empty or relative value is passed over and HOME decides.
    if (configHome && configHome[0] == '/')
        base = configHome;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    else
        base = "/tmp";
    return WithSeparator(base) + "taktolino/";
}

std::string MakeFolder(const std::string& folder) {
    std::string path;
    // Creates parents before children: "/a/b" tries "/a", then "/a/b". EEXIST lets existing levels
    // pass.
    for (std::size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || (folder[i] == '/' && i > 0)) {
            path = folder.substr(0, i);
            if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
                return path + ": " + std::strerror(errno);
        }
    }
    return {};
}

} // namespace app
