/*
 * Collects song files from a folder tree and reads numbers, titles and artists out of their names.
 * FindFiles walks the tree once per extension and sorts the combined paths; FilterMP3List and
 * FindFilesByNumber then narrow such a list by the digits that start each name. Parsing looks only
 * at the part after the last slash, so digits in folder names have no effect. Nothing is kept
 * between calls: the lists belong to the caller.
 */
#include "SongFiles.h"

#include "platform/Text.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace songtable {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// ".mp3.ogg" gives mp3 and ogg: a leading dot is dropped and the rest is cut at each further dot.
std::vector<std::string> SplitExtensions(const std::string& extensions) {
    std::vector<std::string> parts;
    std::size_t start = extensions.starts_with('.') ? 1 : 0;
    // Runs while start is at most the size; the last piece sets start to size + 1, which ends the
    // loop. Empty pieces, as in "mp3..ogg", are dropped, and an empty text gives no parts.
    while (start <= extensions.size()) {
        std::size_t dot = extensions.find('.', start);
        if (dot == std::string::npos)
            dot = extensions.size();
        if (dot > start)
            parts.push_back(extensions.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

bool HasExtension(const std::string& name, const std::string& extension) {
    // Keeps the subtraction below from wrapping. For "a.mp3" and "mp3" the dot is expected at 5 -
    // 3 - 1 = 1.
    if (name.size() <= extension.size())
        return false;
    const std::size_t dot = name.size() - extension.size() - 1;
    return name[dot] == '.' && platform::SameText(std::string_view(name).substr(dot + 1), extension);
}

// Appends the files of `folder` (which ends with '/') with the extension, then searches its
// subfolders, each in the order the file system lists them.
void SearchDirectory(std::vector<std::string>& list, const std::string& folder,
                     const std::string& extension) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        // Looks at the entry itself rather than a link's target, so that links can be told apart
        // below.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A link counts for what it points to if that is a file; a link to a folder is not followed.
        if (S_ISLNK(info.st_mode) && ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 &&
            S_ISDIR(info.st_mode))
            continue;
        // The leading-dot test for folders also keeps out "." and "..", which would make the
        // recursion endless.
        if (S_ISREG(info.st_mode) && HasExtension(name, extension))
            list.push_back(folder + name);
        else if (S_ISDIR(info.st_mode) && !name.starts_with('.'))
            subfolders.push_back(name);
    }
    ::closedir(dir);
    // Searched after the folder is closed, so the depth of the tree costs no open descriptors.
    for (const std::string& subfolder : subfolders)
        SearchDirectory(list, folder + subfolder + '/', extension);
}

} // namespace

std::string FileNamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int FindFiles(std::vector<std::string>& list, const std::string& folder, const std::string& extensions) {
    if (folder.empty())
        return -1;
    list.clear();
    // SearchDirectory joins names directly onto the folder, so the slash must be there.
    const std::string base = folder.ends_with('/') ? folder : folder + '/';
    for (const std::string& extension : SplitExtensions(extensions))
        SearchDirectory(list, base, extension);
    // The walks append extension by extension in listing order; sorting merges them into one path
    // order.
    std::sort(list.begin(), list.end());
    return static_cast<int>(list.size());
}

void FilterMP3List(std::vector<std::string>& list) {
    // The size test comes first because three characters are read. "07 Title.mp3" stays; "7
    // Title.mp3" and "007 Title.mp3" go.
    std::erase_if(list, [](const std::string& path) {
        const std::string name = FileNamePart(path);
        return name.size() < 3 || !IsDigit(name[0]) || !IsDigit(name[1]) || name[2] != ' ';
    });
    std::sort(list.begin(), list.end());
}

MP3FileName ParseMP3FileName(const std::string& path) {
    std::string name = FileNamePart(path);
    // The first dot ends the name, not the last: "01 Mr. X.mp3" gives the title "Mr".
    const std::size_t dot = name.find('.');
    if (name.empty() || !IsDigit(name[0]) || dot == std::string::npos)
        return {};
    name.resize(dot);
    std::size_t digits = 0;
    unsigned long number = 0;
    for (; digits < name.size() && IsDigit(name[digits]); ++digits) {
        number = number * 10 + static_cast<unsigned long>(name[digits] - '0');
        // Checked after every digit, so number stays small enough not to overflow however many
        // digits follow.
        if (number > UINT16_MAX)
            return {};
    }
    const std::string rest = name.substr(digits);
    // For "07 Title - Band.mp3" rest is " Title - Band", giving 7, "Title" and "Band". Without a
    // hyphen all of rest becomes the title and the artist stays empty.
    const std::size_t hyphen = rest.find('-');
    MP3FileName result;
    result.Number = static_cast<uint16_t>(number);
    result.Title = std::string(platform::TrimControls(rest.substr(0, hyphen)));
    if (hyphen != std::string::npos)
        result.Artist = std::string(platform::TrimControls(rest.substr(hyphen + 1)));
    return result;
}

int SongNumber(const std::string& path) {
    const std::string name = FileNamePart(path);
    if (name.size() < 2 || !IsDigit(name[0]) || !IsDigit(name[1]))
        return -1;
    // "07 Title.mp3" gives 0 * 10 + 7 = 7. Only two digits are read, so "123 Title.mp3" gives 12
    // here but 123 in ParseMP3FileName.
    return (name[0] - '0') * 10 + (name[1] - '0');
}

void FindFilesByNumber(const std::vector<std::string>& list, std::vector<std::string>& result, int number) {
    if (list.empty())
        return;
    // Cleared before list is read, so the two must be different vectors.
    result.clear();
    std::copy_if(list.begin(), list.end(), std::back_inserter(result),
                 [number](const std::string& path) { return SongNumber(path) == number; });
}

} // namespace songtable
