/*
 * Turns a TGridState into the XML text of a grid file and such a text back into a state. Writing
 * goes through a small writer that tracks the open elements; reading parses with pugixml, checks
 * the version, then takes layout and cells as the file's saveoptions say. The layout has to come
 * first, because cells are checked against the size it sets. Sizes and cells are children numbered
 * from 1, with their count on the parent, in both directions. Inside a readable document, unusable
 * numbers fall back to defaults and indices outside the grid are skipped.
 */
#include "GridFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include <pugixml.hpp>

#include "platform/Exceptions.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace presets {

namespace {

// Colour names the toolkit knows; a file may also give a colour as a number.
constexpr const char* ColorNames[] = {"clBlack",
                                      "clMaroon",
                                      "clGreen",
                                      "clOlive",
                                      "clNavy",
                                      "clPurple",
                                      "clTeal",
                                      "clGray",
                                      "clSilver",
                                      "clRed",
                                      "clLime",
                                      "clYellow",
                                      "clBlue",
                                      "clFuchsia",
                                      "clAqua",
                                      "clWhite",
                                      "clMoneyGreen",
                                      "clSkyBlue",
                                      "clCream",
                                      "clMedGray",
                                      "clNone",
                                      "clDefault",
                                      "clScrollBar",
                                      "clBackground",
                                      "clActiveCaption",
                                      "clInactiveCaption",
                                      "clMenu",
                                      "clWindow",
                                      "clWindowFrame",
                                      "clMenuText",
                                      "clWindowText",
                                      "clCaptionText",
                                      "clActiveBorder",
                                      "clInactiveBorder",
                                      "clAppWorkspace",
                                      "clHighlight",
                                      "clHighlightText",
                                      "clBtnFace",
                                      "clBtnShadow",
                                      "clGrayText",
                                      "clBtnText",
                                      "clInactiveCaptionText",
                                      "clBtnHighlight",
                                      "cl3DDkShadow",
                                      "cl3DLight",
                                      "clInfoText",
                                      "clInfoBk",
                                      "clHotLight",
                                      "clGradientActiveCaption",
                                      "clGradientInactiveCaption",
                                      "clMenuHighlight",
                                      "clMenuBar",
                                      "clForm"};

// The whole text has to be a number: "12" gives 12, "$1F" gives 31, while "12px", a leading blank
// or a plus sign gives nothing.
std::optional<long long> ParseInteger(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    int base = 10;
    if (first != last && *first == '$') {
        ++first;
        base = 16;
    }
    long long value = 0;
    auto [end, ec] = std::from_chars(first, last, value, base);
    // After the '$' is skipped, first == last also catches a lone "$". A value beyond long long
    // shows up in ec.
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

// Returns the table's spelling rather than the caller's, so a name is stored in one form only; a
// number is returned exactly as written.
std::optional<std::string> KnownColor(const std::string& name) {
    for (const char* known : ColorNames)
        if (platform::SameText(name, known))
            return std::string(known);
    if (ParseInteger(name))
        return name;
    return std::nullopt;
}

// Attribute text: only the quote, the ampersand and the less-than sign are escaped.
std::string Escape(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '"')
            out += "&quot;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// Writes one element per line, two blanks per level, CR LF line ends.
class TXmlWriter {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // The tag is written before its name is pushed, so it is indented by the elements around it
    // and not by itself.
    void Open(const std::string& name, const Attributes& attributes = {}) {
        Line(name, attributes, ">");
        open_.push_back(name);
    }
    void Empty(const std::string& name, const Attributes& attributes) { Line(name, attributes, "/>"); }
    // The name is popped before the indent is computed, which puts the end tag under its start
    // tag. Each Close needs an earlier Open still on the stack, since back() on an empty vector is
    // undefined.
    void Close() {
        const std::string name = open_.back();
        open_.pop_back();
        text_ += std::string(2 * open_.size(), ' ') + "</" + name + ">\r\n";
    }
    // The XML declaration is put in front here and is not part of text_, so asking for the text
    // twice does not double it.
    std::string Text() const { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + text_; }

private:
    // Only attribute values are escaped; element and attribute names go out as given, so callers
    // have to pass valid XML names.
    void Line(const std::string& name, const Attributes& attributes, const char* end) {
        text_ += std::string(2 * open_.size(), ' ') + "<" + name;
        for (const auto& [key, value] : attributes)
            text_ += " " + key + "=\"" + Escape(value) + "\"";
        text_ += std::string(end) + "\r\n";
    }

    std::string text_;
    std::vector<std::string> open_;
};

std::string Bool(bool value) {
    return value ? "True" : "False";
}
// Takes bools as well as counts: GridFileText passes the flags for explicit default sizes, which
// come out as 1 or 0.
std::string Int(long long value) {
    return std::to_string(value);
}

// The explicit sizes that differ from the default, as "columns"/"rows" with numbered children.
void WriteSizes(TXmlWriter& xml, const char* list, const char* item, const char* sizeName,
                const std::map<int, int>& sizes, int defaultSize) {
    // Collected before anything is written, because the count stands on the parent element ahead
    // of its children. The map delivers them in rising index order.
    std::vector<std::pair<int, int>> differing;
    for (const auto& [index, size] : sizes)
        if (size != defaultSize)
            differing.emplace_back(index, size);
    if (differing.empty())
        return;
    // With a default of 64, the widths {0: 64, 2: 100} give columncount 1 and a single child
    // column1 with index 2 and width 100. The number in the name only counts the children; the
    // grid position is in index.
    xml.Open(list, {{std::string(list) == "columns" ? "columncount" : "rowcount", Int(differing.size())}});
    for (std::size_t k = 0; k < differing.size(); ++k)
        xml.Empty(item + Int(k + 1),
                  {{"index", Int(differing[k].first)}, {sizeName, Int(differing[k].second)}});
    xml.Close();
}

// A missing attribute reads as false, and so does any text other than the word true.
bool ReadBool(const pugi::xml_attribute& a) {
    return a && platform::SameText(a.value(), "true");
}

// The default stands in for a missing attribute and for one whose text is no integer alike, so
// callers can't tell the two apart.
long long ReadInt(const pugi::xml_attribute& a, long long def) {
    if (!a)
        return def;
    return ParseInteger(a.value()).value_or(def);
}

// Explicit sizes from "columns"/"rows": an index outside the grid is skipped.
// The children named prefix + K for K = 1 to count, by K; for a name given twice the first counts.
// Walks the children that are there, so a count far beyond them costs nothing.
std::map<long long, pugi::xml_node> NumberedChildren(const pugi::xml_node& parent, const std::string& prefix,
                                                     long long count) {
    // Keyed by number, so callers go through the children in numeric order whatever their order in
    // the file.
    std::map<long long, pugi::xml_node> numbered;
    for (const pugi::xml_node& child : parent.children()) {
        const std::string name = child.name();
        // For the prefix "column" this lets column3 through and drops row3, the bare column,
        // column0 and column03. Refusing a leading zero leaves each number a single spelling.
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
            name[prefix.size()] == '0')
            continue;
        long long k = 0;
        const char* digits = name.c_str() + prefix.size();
        auto [end, ec] = std::from_chars(digits, name.c_str() + name.size(), k);
        // The digits have to reach the end of the name, so column3x is dropped, and k >= 1 drops
        // column-2, which from_chars would accept. emplace leaves an existing key alone, which is
        // how the first of two equal names wins.
        if (ec == std::errc() && end == name.c_str() + name.size() && k >= 1 && k <= count)
            numbered.emplace(k, child);
    }
    return numbered;
}

// Explicit sizes from "columns"/"rows": an index outside the grid is skipped.
void ReadSizes(const pugi::xml_node& design, const char* list, const char* countName, const char* item,
               const char* sizeName, int limit, std::map<int, int>& sizes) {
    // If the list is missing, pugixml returns a null node: its count reads as 0, it has no
    // children, and sizes stays as it is.
    const pugi::xml_node node = design.child(list);
    for (const auto& [k, element] : NumberedChildren(node, item, ReadInt(node.attribute(countName), 0))) {
        // The default of -1 makes an element without a usable index fail the range test below.
        // That test runs on the long long, before the cast to int could turn a huge value into a
        // valid index.
        const long long index = ReadInt(element.attribute("index"), -1);
        if (index >= 0 && index < limit)
            sizes[static_cast<int>(index)] = static_cast<int>(ReadInt(element.attribute(sizeName), 0));
    }
}

// A grid larger than this is no preset list; building it would exhaust memory.
constexpr long long MaxColumns = 1000;
constexpr long long MaxCells = 1000000;

void ReadLayout(TGridState& grid, const pugi::xml_node& design) {
    // A negative count makes an empty grid. Both counts are bounded before they are multiplied, so the
    // product cannot overflow.
    const long long columns = std::max(0LL, ReadInt(design.attribute("columncount"), 5));
    // A missing count means 5, the size a new TGridState has as well.
    const long long rows = std::max(0LL, ReadInt(design.attribute("rowcount"), 5));
    if (columns > MaxColumns || rows > MaxCells || columns * rows > MaxCells)
        throw platform::Exception("Not a valid grid file");
    // Has to precede the ReadSizes calls, which take ColCount and RowCount as their limits. Cells
    // inside both the old and the new size keep their text.
    grid.SetSize(static_cast<int>(columns), static_cast<int>(rows));
    grid.FixedCols = static_cast<int>(ReadInt(design.attribute("fixedcols"), 1));
    grid.FixedRows = static_cast<int>(ReadInt(design.attribute("fixedrows"), 1));

    // A default size counts as explicit when the size is given and its flag is absent or not 0. So
    // defaultrowheight 30 without a flag sets 30, while the same with isdefaultrowheight 0 leaves
    // size untouched. GridFileText writes the number in both cases, and the flag decides whether
    // it matters on reading.
    auto readDefault = [&](const char* isName, const char* sizeName, int& size, bool& set) {
        const pugi::xml_attribute is = design.attribute(isName);
        const pugi::xml_attribute value = design.attribute(sizeName);
        set = (!is || ReadInt(is, 1) != 0) && value;
        if (set)
            size = static_cast<int>(ReadInt(value, size));
    };
    readDefault("isdefaultrowheight", "defaultrowheight", grid.DefaultRowHeight, grid.DefaultRowHeightSet);
    readDefault("isdefaultcolwidth", "defaultcolwidth", grid.DefaultColWidth, grid.DefaultColWidthSet);

    // A missing colour means clWindow; a name that KnownColor does not recognise leaves the
    // state's present colour.
    const pugi::xml_attribute color = design.attribute("color");
    if (auto known = KnownColor(color ? color.value() : "clWindow"))
        grid.ColorName = *known;

    ReadSizes(design, "columns", "columncount", "column", "width", grid.ColCount(), grid.ColWidths);
    ReadSizes(design, "rows", "rowcount", "row", "height", grid.RowCount(), grid.RowHeights);

    const pugi::xml_node options = design.child("options");
    // Options are taken from the file alone: one without an element, or a file without the options
    // element, ends up off, whatever the state held before.
    grid.Options.reset();
    for (int o = 0; o < platform::GridOptionCount; ++o)
        grid.Options[o] =
            ReadBool(options.child(platform::GridOptionName(static_cast<platform::TGridOption>(o)))
                         .attribute("value"));
}

void ReadCells(TGridState& grid, const pugi::xml_node& content) {
    const pugi::xml_node cells = content.child("cells");
    // The count limits which numbers are accepted, so without a usable cellcount no cell is read
    // at all.
    const auto numbered = NumberedChildren(cells, "cell", ReadInt(cells.attribute("cellcount"), 0));
    // From the highest number down, so that of two elements naming one cell the lower number wins.
    for (auto it = numbered.rbegin(); it != numbered.rend(); ++it) {
        const pugi::xml_node& cell = it->second;
        const long long col = ReadInt(cell.attribute("column"), -1);
        const long long row = ReadInt(cell.attribute("row"), -1);
        // SetCell indexes its vectors unchecked, so this test is what keeps a position from the
        // file inside them. A missing column or row reads as -1 and fails it; a missing text
        // attribute reads as an empty string.
        if (col >= 0 && col < grid.ColCount() && row >= 0 && row < grid.RowCount())
            grid.SetCell(static_cast<int>(col), static_cast<int>(row), cell.attribute("text").value());
    }
}

} // namespace

// Negative counts become 0. The column vector is resized first so that the loop reaches new
// columns too: going from 5 by 5 to 6 by 3 adds an empty sixth column, then brings all six to 3
// rows. Keeping every column at rowCount_ entries is what lets Cell and SetCell index directly.
void TGridState::SetSize(int colCount, int rowCount) {
    colCount_ = std::max(0, colCount);
    rowCount_ = std::max(0, rowCount);
    cells_.resize(colCount_);
    for (auto& column : cells_)
        column.resize(rowCount_);
}

// Empties the texts but keeps the size and every layout field.
void TGridState::ClearCells() {
    for (auto& column : cells_)
        std::fill(column.begin(), column.end(), std::string());
}

std::string GridFileText(const TGridState& grid) {
    TXmlWriter xml;
    xml.Open("CONFIG");
    xml.Open("grid", {{"version", "3"}});
    // These flags steer LoadGridText: create makes it read the design element, content makes it
    // read the cells.
    xml.Empty("saveoptions", {{"create", "True"}, {"position", "False"}, {"content", "True"}});
    xml.Open("design", {{"columncount", Int(grid.ColCount())},
                        {"rowcount", Int(grid.RowCount())},
                        {"fixedcols", Int(grid.FixedCols)},
                        {"fixedrows", Int(grid.FixedRows)},
                        {"defaultcolwidth", Int(grid.DefaultColWidth)},
                        {"isdefaultcolwidth", Int(grid.DefaultColWidthSet)},
                        {"defaultrowheight", Int(grid.DefaultRowHeight)},
                        {"isdefaultrowheight", Int(grid.DefaultRowHeightSet)},
                        {"color", grid.ColorName}});
    WriteSizes(xml, "columns", "column", "width", grid.ColWidths, grid.DefaultColWidth);
    WriteSizes(xml, "rows", "row", "height", grid.RowHeights, grid.DefaultRowHeight);
    xml.Open("options");
    for (int o = 0; o < platform::GridOptionCount; ++o)
        xml.Empty(platform::GridOptionName(static_cast<platform::TGridOption>(o)),
                  {{"value", Bool(grid.Options[o])}});
    xml.Close();
    xml.Close(); // design

    // Only cells with text are stored, gathered column by column so their number is known before
    // the cells element opens. With texts at column 1, row 0 and column 0, row 2, the second
    // becomes cell1 and the first cell2.
    std::vector<std::pair<int, int>> filled;
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r)
            if (!grid.Cell(c, r).empty())
                filled.emplace_back(c, r);
    xml.Open("content");
    if (filled.empty()) {
        xml.Empty("cells", {{"cellcount", "0"}});
    } else {
        xml.Open("cells", {{"cellcount", Int(filled.size())}});
        for (std::size_t k = 0; k < filled.size(); ++k) {
            const auto [c, r] = filled[k];
            // Numbering starts at 1, because NumberedChildren accepts nothing below that.
            xml.Empty("cell" + Int(k + 1), {{"column", Int(c)}, {"row", Int(r)}, {"text", grid.Cell(c, r)}});
        }
        xml.Close();
    }
    xml.Close(); // content
    xml.Close(); // grid
    xml.Close(); // CONFIG
    return xml.Text();
}

void SaveGridFile(const TGridState& grid, const std::string& fileName) {
    // WriteFileReplacing reports failure as a text; an empty one means the file was written.
    if (const std::string error = platform::WriteFileReplacing(fileName, GridFileText(grid)); !error.empty())
        throw platform::Exception("Die Datei kann nicht geschrieben werden: " + error);
}

void LoadGridText(TGridState& grid, const std::string& text) {
    pugi::xml_document document;
    // Tabs, line breaks and '<' inside attribute values come back as they were written.
    const unsigned options = pugi::parse_default & ~pugi::parse_wconv_attribute & ~pugi::parse_eol;
    // The length is passed along, so the text needs no terminating zero, and the encoding is fixed
    // as UTF-8 instead of being detected.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed)
        throw platform::Exception(std::string(parsed.description()) + " an Position " + Int(parsed.offset));
    // A missing CONFIG or grid element yields null nodes instead of an error here, and the version
    // test below then rejects them.
    const pugi::xml_node gridNode = document.child("CONFIG").child("grid");
    const pugi::xml_attribute version = gridNode.attribute("version");
    // The version has to be a number, but its value is not compared, so files of other version
    // numbers are read by the same rules.
    if (!version || !ParseInteger(version.value()))
        throw platform::Exception("Not a valid grid file");
    const pugi::xml_node saveOptions = gridNode.child("saveoptions");
    // The checks that raise exceptions, including the size limits in ReadLayout, all come before
    // the grid's first change. Without saveoptions neither part is read and the grid stays as it
    // was.
    if (ReadBool(saveOptions.attribute("create")))
        ReadLayout(grid, gridNode.child("design"));
    if (ReadBool(saveOptions.attribute("content")))
        ReadCells(grid, gridNode.child("content"));
}

void LoadGridFile(TGridState& grid, const std::string& fileName) {
    // Only a regular file counts as a grid file; a FIFO or a device is not even opened.
    std::string text;
    // Any nonzero result, whatever its cause, leads to the one message below.
    if (platform::ReadRegularFile(fileName, text) != 0)
        throw platform::Exception("Grid file doesn't exist");
    LoadGridText(grid, text);
}

} // namespace presets
