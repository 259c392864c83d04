#include "IniFile.h"

#include "SafeFile.h"
#include "Text.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    std::ifstream in(fileName_, std::ios::binary);
    if (!in)
        return;
    std::ostringstream text;
    text << in.rdbuf();
    Parse(text.str());
}

TIniFile::~TIniFile() {
    UpdateFile();
}

void TIniFile::Parse(const std::string& text) {
    std::size_t pos = 0;
    bool firstLine = true;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tolerate a byte-order mark written by another editor; empty lines are layout, written anew.
        while (firstLine) {
            const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
            if (line.compare(start, 3, "\xEF\xBB\xBF") != 0)
                break;
            line.erase(start, 3);
        }
        const std::string trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        firstLine = false;
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            sections_.push_back({trimmed.substr(1, trimmed.size() - 2), {}});
            continue;
        }
        std::vector<Line>& lines = sections_.empty() ? preamble_ : sections_.back().Lines;
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
        if (key.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            lines.push_back({"", "", line}); // kept as written
        else
            lines.push_back({key, line.substr(eq + 1), ""});
    }
}

const TIniFile::Section* TIniFile::Find(const std::string& section) const {
    for (const Section& s : sections_)
        if (SameText(s.Name, section))
            return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::Find(const std::string& section) {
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
    if (first != last && *first == '+')
        ++first;
    long long value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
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
    Section* s = Find(section);
    if (!s)
        s = &sections_.emplace_back(Section{section, {}});
    for (Line& line : s->Lines)
        if (!line.Key.empty() && SameText(line.Key, key)) {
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
        std::erase_if(lines, [&](const Line& line) { return !line.Key.empty() && SameText(line.Key, key); });
        modified_ = modified_ || lines.size() != before;
    }
}

std::string TIniFile::Text() const {
    std::string text;
    auto put = [&](const std::vector<Line>& lines) {
        for (const Line& line : lines)
            text += (line.Key.empty() ? line.Raw : line.Key + "=" + line.Value) + "\r\n";
    };
    put(preamble_);
    for (std::size_t i = 0; i < sections_.size(); ++i) {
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
    if (error.empty())
        modified_ = false;
    return error;
}

} // namespace platform
