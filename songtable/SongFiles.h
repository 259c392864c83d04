#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace songtable {

// Song files are files whose names begin with a two-digit song number and a blank, such as
// "07 Title - Band.mp3". Paths are UTF-8 with '/' between names. Lists of paths are kept in byte
// order of the whole path (std::string's own order), the plain reading of a case-sensitive order;
// it decides which of several files with one number comes first. GUI thread, or any thread with its
// own lists.

// The part of a path after its last '/'; the whole path when it has none.
std::string FileNamePart(const std::string& path);

// Searches the folder and all its subfolders for files with the given extensions and replaces the
// list with their full paths (folder, '/', names), sorted. `extensions` is a text such as ".mp3" or
// ".mp3.ogg"; names match an extension without regard to ASCII letter case. Files whose names start
// with a dot are listed; folders whose names start with a dot (hidden ones) are not searched, nor are
// symbolic links to folders, so a link that points back up cannot make the search endless. A link to
// a file counts as a file; FIFOs, devices and sockets never do. Folders that cannot be read are
// skipped. Returns the number of files found; an empty folder text gives -1 and leaves the list as it
// was.
int FindFiles(std::vector<std::string>& list, const std::string& folder, const std::string& extensions);

// Keeps only the song files (the name's first two characters digits, the third a blank) and sorts.
void FilterMP3List(std::vector<std::string>& list);

// A song file's name read as number, title and artist.
struct MP3FileName {
    uint16_t Number = 0;
    std::string Title;
    std::string Artist;
};

// Reads the name (after the last '/') up to its first dot: the leading digits are the number, the
// rest is the title and, after its first hyphen, the artist; both without leading and trailing
// characters below 33. A name that is empty, does not start with a digit, has no dot, or has a number
// beyond 65535 gives the empty record.
MP3FileName ParseMP3FileName(const std::string& path);

// The song number of a file: the first two characters of its name as a decimal number; -1 when they
// are not two digits.
int SongNumber(const std::string& path);

// Replaces `result` with the entries of `list` whose song number is `number`, in list order. An empty
// list leaves `result` as it was.
void FindFilesByNumber(const std::vector<std::string>& list, std::vector<std::string>& result, int number);

} // namespace songtable
