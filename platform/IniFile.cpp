/*
 * Holds a settings file in memory as an ordered list of sections, each with an ordered list of
 * lines, and builds the whole text anew when it is saved. Parse fills the list, the readers search
 * it, and the writers change it and set modified_, without which UpdateFile writes nothing. Lines
 * that are not values pass through as raw text. Nothing here locks, so threads sharing an object
 * must take turns themselves.
 */
#include "IniFile.h"

#include "Exceptions.h"
#include "SafeFile.h"
#include "Text.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // For "  ab " first is 2 and the last non-blank is at 3, giving a length of 2.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A value that holds a line break is written in quoted form: \" first, then the value with backslash,
// CR and LF as \\, \r and \n, then ". Values without line breaks stay as they are (Windows folders
// with their backslashes included), except the rare one that starts with \" itself: it is quoted too,
// so that every value reads back as it was written.
constexpr std::string_view QuoteOpen = "\\\"";

bool NeedsQuoting(const std::string& value) {
    // A lone CR counts too: at the end of a value, Parse would drop it as part of the line end.
    return value.find_first_of("\r\n") != std::string::npos || value.starts_with(QuoteOpen);
}

std::string Quoted(const std::string& value) {
    std::string text(QuoteOpen);
    // A double quote inside the value needs no escape, because Unquoted takes only the last
    // character of the text as the closing one.
    for (char c : value) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text + '"';
}

// The value a line's text stands for: unquoted when it has the quoted form, else the text itself.
std::string Unquoted(const std::string& text) {
    // At least three characters are needed; otherwise the quote of the opening \" would also pass
    // for the closing one.
    if (!text.starts_with(QuoteOpen) || text.size() < QuoteOpen.size() + 1 || text.back() != '"')
        return text;
    std::string value;
    for (std::size_t i = QuoteOpen.size(); i + 1 < text.size(); ++i) {
        if (text[i] != '\\') {
            value += text[i];
            continue;
        }
        // The escaped character must lie before the closing quote. In the five characters \"a\"
        // the second backslash is at index 3, so i becomes 4, the closing quote itself, and the
        // text is returned unchanged.
        const char escaped = ++i + 1 < text.size() ? text[i] : '\0';
        if (escaped == '\\')
            value += '\\';
        else if (escaped == 'r')
            value += '\r';
        else if (escaped == 'n')
            value += '\n';
        else
            return text; // not written by us: taken as it stands
    }
    return value;
}

// A name that would read back as something else (another key, a comment, a section, another line)
// is a fault of the caller; writing it would corrupt the file.
void CheckName(const std::string& name, bool isKey) {
    const bool breaksLine = name.find_first_of("\r\n") != std::string::npos;
    // Each condition mirrors a step of Parse, which cuts at the first '=', trims the key and looks
    // at the first character for comments and sections. Section names need only the line-break
    // test, as Parse removes just the outermost brackets and keeps what is between them: "[a]b]"
    // gives "a]b".
    const bool badKey = isKey && (name.empty() || name.find('=') != std::string::npos || Trim(name) != name ||
                                  name.front() == ';' || name.front() == '#' || name.front() == '[');
    if (breaksLine || badKey)
        throw Exception(std::string(isKey ? "Settings key" : "Settings section") + " \"" + name +
                        "\" cannot be written: it would not read back as the same name");
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    // A FIFO or device in the file's place is not read: opening it could block start-up for ever.
    std::string text;
    if (ReadRegularFile(fileName_, text) == 0)
        Parse(text);
}

TIniFile::~TIniFile() {
    UpdateFile();
}

// Leaves modified_ alone, so opening a file and closing it again does not rewrite it.
void TIniFile::Parse(const std::string& text) {
    std::size_t pos = 0;
    bool firstLine = true;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a line feed still counts.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tolerate a byte-order mark written by another editor; empty lines are layout, written anew.
        while (firstLine) {
            // For a line of blanks only the search gives npos, which compare would reject with an
            // exception; the line's size is a valid start.
            const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
            if (line.compare(start, 3, "\xEF\xBB\xBF") != 0)
                break;
            line.erase(start, 3);
        }
        const std::string trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        // Set only after a line with content, so a mark that follows empty lines is removed as
        // well.
        firstLine = false;
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            sections_.push_back({trimmed.substr(1, trimmed.size() - 2), {}});
            continue;
        }
        // Values ahead of the first section land in the preamble: they are written back, but the
        // readers search only sections and do not find them.
        std::vector<Line>& lines = sections_.empty() ? preamble_ : sections_.back().Lines;
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
        if (key.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            lines.push_back({"", "", line}); // kept as written
        else
            lines.push_back({key, Unquoted(line.substr(eq + 1)), ""});
    }
}

// If a name occurs twice, the first section wins, for reading and for writing alike.
const TIniFile::Section* TIniFile::Find(const std::string& section) const {
    for (const Section& s : sections_)
        if (SameText(s.Name, section))
            return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::Find(const std::string& section) {
    // Casting const away is allowed because this overload runs only on a non-const object.
    return const_cast<Section*>(static_cast<const TIniFile*>(this)->Find(section));
}

const TIniFile::Line* TIniFile::FindKey(const std::string& section, const std::string& key) const {
    if (const Section* s = Find(section))
        for (const Line& line : s->Lines)
            if (!line.Key.empty() && SameText(line.Key, key))
                return &line;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    const Line* line = FindKey(section, key);
    return line ? line->Value : def;
}

long long TIniFile::ReadInteger(const std::string& section, const std::string& key, long long def) const {
    const Line* line = FindKey(section, key);
    if (!line)
        return def;
    const std::string& text = line->Value;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus sign but no plus, so the plus is skipped here.
    if (first != last && *first == '+')
        ++first;
    long long value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // Text after the digits, a leading blank or a number too large for long long all give def:
    // "12x" stops at the x, so end is not last.
    if (ec != std::errc() || end != last || first == last)
        return def;
    return value;
}

bool TIniFile::SectionExists(const std::string& section) const {
    return Find(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return FindKey(section, key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    if (const Section* s = Find(section))
        for (const Line& line : s->Lines)
            if (!line.Key.empty())
                keys.push_back(line.Key);
    return keys;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // Both names are checked before anything changes, so a refused name leaves the settings as
    // they were.
    CheckName(section, false);
    CheckName(key, true);
    Section* s = Find(section);
    if (!s)
        s = &sections_.emplace_back(Section{section, {}});
    for (Line& line : s->Lines)
        if (!line.Key.empty() && SameText(line.Key, key)) {
            // Writing the same value again does not call for a save, while a change already
            // pending stays pending. The key keeps the spelling it has in the file.
            modified_ = modified_ || line.Value != value;
            line.Value = value;
            return;
        }
    s->Lines.push_back({key, value, ""});
    modified_ = true;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::EraseSection(const std::string& section) {
    const auto it = std::find_if(sections_.begin(), sections_.end(),
                                 [&](const Section& s) { return SameText(s.Name, section); });
    if (it == sections_.end())
        return;
    sections_.erase(it);
    modified_ = true;
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    if (Section* s = Find(section)) {
        auto& lines = s->Lines;
        const auto before = lines.size();
        // Removes every line with this key; were only the first removed, a duplicate further down
        // would become the value read.
        std::erase_if(lines, [&](const Line& line) { return !line.Key.empty() && SameText(line.Key, key); });
        modified_ = modified_ || lines.size() != before;
    }
}

std::string TIniFile::Text() const {
    std::string text;
    auto put = [&](const std::vector<Line>& lines) {
        for (const Line& line : lines)
            text += (line.Key.empty()
                         ? line.Raw
                         : line.Key + "=" + (NeedsQuoting(line.Value) ? Quoted(line.Value) : line.Value)) +
                    "\r\n";
    };
    put(preamble_);
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        // Puts the empty line between blocks, not at the top: with no preamble the text starts
        // directly with "[".
        if (i > 0 || !preamble_.empty())
            text += "\r\n";
        text += "[" + sections_[i].Name + "]\r\n";
        put(sections_[i].Lines);
    }
    return text;
}

std::string TIniFile::UpdateFile() {
    if (!modified_)
        return {};
    std::string error = WriteFileReplacing(fileName_, Text());
    // After a failure modified_ stays set, so the next call, or the destructor, tries again.
    if (error.empty())
        modified_ = false;
    return error;
}

} // namespace platform
