#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A settings file in INI form: "[Section]" lines, "key=value" lines, CR LF line ends, UTF-8 without a
// byte-order mark, one empty line between sections. Section and key names match without regard to
// case. Values are kept verbatim, except that a value with a line break is written in a quoted form
// (see IniFile.cpp) so that it reads back as written instead of breaking into further lines. Sections,
// keys and comment lines the program does not know are kept in their order, so a file edited by hand
// survives a save. Changes are held in memory until UpdateFile writes them: to a temporary file in the
// target's folder, renamed over it once complete.
class TIniFile {
public:
    // Reads the file if it exists; a missing or unreadable file, or one that is not a regular file (a
    // FIFO, a device), gives an empty one. Creates nothing.
    explicit TIniFile(std::string fileName);
    // Writes pending changes, ignoring a failure; call UpdateFile to learn of one.
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // The whole value as a decimal integer (an optional sign, then digits); anything else gives def.
    long long ReadInteger(const std::string& section, const std::string& key, long long def) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSection(const std::string& section) const; // its key names

    // A new section is added at the end of the file; a new key at the end of its section. Names that
    // would not read back as themselves (a line break in either; a key that is empty, holds '=', starts
    // with ';', '#' or '[', or has blanks around it) raise platform::Exception.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, long long value);
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // The file's text as it would be written.
    std::string Text() const;
    // Writes the file if anything changed; returns an error text, empty on success.
    std::string UpdateFile();

private:
    struct Line {
        std::string Key; // empty for a comment or other line that is not a value
        std::string Value;
        std::string Raw; // the whole line, for lines that are not values
    };
    struct Section {
        std::string Name;
        std::vector<Line> Lines;
    };

    void Parse(const std::string& text);
    const Section* Find(const std::string& section) const;
    Section* Find(const std::string& section);
    const Line* FindKey(const std::string& section, const std::string& key) const;

    std::string fileName_;
    std::vector<Line> preamble_; // lines before the first section
    std::vector<Section> sections_;
    bool modified_ = false;
};

} // namespace platform
