#include "AppPaths.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    if (access(programFolder.c_str(), W_OK) == 0)
        return programFolder;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string base;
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
