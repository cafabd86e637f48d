/*
 * Turns script text into a tree of objects by matching names from constant tables at the cursor.
 * Container parsers look for section and line names, have ParserFactory make the child for a
 * matched name, attach it and let it parse on with the same cursor. Line and comma parsers store
 * values as a cursor and a length. Progress is measured by cursor position against the length each
 * parser was given. A format line must be parsed before the data lines of its list, because these
 * find their columns through it. A parent owns its fields and children and deletes them.
 */
#include "mst/mst_ssa_parser.h"

#include <cstring>
#include <new>

#include "util/log.h"

namespace {

constexpr int kCR = 13, kLF = 10;

// The kind is an object kind for section and line names, which ParserFactory can build, and a
// value kind for keys and column names, for which it returns null.
struct FieldRow {
    const char* name;
    u32 kind;
};

constexpr FieldRow kScriptFields[] = {
    {"[Script Info]", kSSAScriptInfo}, {"[V4 Styles]", kSSAStyleList}, {"[V4+ Styles]", kSSAStyleList},
    {"[Events]", kSSAEventList},       {"[Fonts]", kSSAFontList},      {"[Graphics]", kSSAGraphicsList},
};

constexpr FieldRow kStyleListFields[] = {{"Format:", kSSAStyleFormat}, {"Style:", kSSAStyleLine}};
// Event lines of the header are not parsed: the events come in the packets.
constexpr FieldRow kEventListFields[] = {{"Format:", kSSAEventFormat}};

constexpr FieldRow kScriptInfoFields[] = {
    {"Title:", kSSAValueText},
    {"Original Script:", kSSAValueText},
    {"Original Translation:", kSSAValueText},
    {"Original Editing:", kSSAValueText},
    {"Original Timing:", kSSAValueText},
    {"Synch Point:", kSSAValueText},
    {"Script Updated By:", kSSAValueText},
    {"Update Details:", kSSAValueText},
    {"ScriptType:", kSSAValueText},
    {"Collisions:", kSSAValueText},
    {"PlayResY:", kSSAValueNumber},
    {"PlayResX:", kSSAValueNumber},
    {"PlayDepth:", kSSAValueNumber},
    {"Timer:", kSSAValueNumber},
    {"WrapStyle:", kSSAValueNumber},
};

// Row order does not set the columns, the format line does. With "Format: Name, OutlineColour,
// Bold", Name gets column 0, OutlineColour matches no row but still uses up column 1, and Bold
// gets column 2.
constexpr FieldRow kStyleFields[] = {
    {"Name", kSSAValueText},
    {"Fontname", kSSAValueText},
    {"Fontsize", kSSAValueNumber},
    {"PrimaryColour", kSSAValueNumber},
    {"SecondaryColour", kSSAValueNumber},
    {"TertiaryColour", kSSAValueNumber},
    {"BackColour", kSSAValueNumber},
    {"Bold", kSSAValueFlag},
    {"Italic", kSSAValueFlag},
    {"Underline", kSSAValueFlag},
    {"StrikeOut", kSSAValueFlag},
    {"ScaleX", kSSAValueNumber},
    {"ScaleY", kSSAValueNumber},
    {"Spacing", kSSAValueNumber},
    {"Angle", kSSAValueAngle},
    {"BorderStyle", kSSAValueNumber},
    {"Outline", kSSAValueNumber},
    {"Shadow", kSSAValueNumber},
    {"Alignment", kSSAValueNumber},
    {"MarginL", kSSAValueNumber},
    {"MarginR", kSSAValueNumber},
    {"MarginV", kSSAValueNumber},
    {"AlphaLevel", kSSAValueNumber},
    {"Encoding", kSSAValueNumber},
};

// "End" is the one row whose kind lacks the column bit. With "Format: Layer, Start, End, Style,
// Text" the columns are Layer 0, Start 1, Style 2 and Text 3, so a data line is read as having no
// End value.
constexpr FieldRow kEventFields[] = {
    {"Marked", kSSAValueFlag},      {"Layer", kSSAValueNumber},   {"Start", kSSAValueText},
    {"End", kSSAValueTextNoColumn}, {"Style", kSSAValueText},     {"Name", kSSAValueText},
    {"Actor", kSSAValueText},       {"MarginL", kSSAValueNumber}, {"MarginR", kSSAValueNumber},
    {"MarginV", kSSAValueNumber},   {"Effect", kSSAValueText},    {"Text", kSSAValueText},
};

// Fields are tried in the order they are added, so where two rows could match, the earlier one
// wins.
template <std::size_t N>
void AddFields(SSAParser& object, const FieldRow (&rows)[N]) {
    for (const FieldRow& r : rows) object.AddField(r.name, r.kind);
}

// The next byte without moving, or BATOM_EOF.
int Peek(const batom_cursor* cursor) {
    batom_cursor look = *cursor;
    return batom_cursor_next(&look);
}

// The Parse loops subtract this from their length. That cannot wrap as long as each step, a
// child's Parse included, stays within the length it was handed.
unsigned Consumed(const batom_cursor* cursor, std::size_t start) {
    return static_cast<unsigned>(batom_cursor_pos(cursor) - start);
}

// Limit is kept apart from DataEnd because FindDelimiter accepts the end of the data as the end of
// a value, but not an exhausted limit.
enum class ScanEnd { Delimiter, LineEnd, DataEnd, Limit };

// Reads up to the delimiter, a line end, the end of the data or `limit`
// bytes; `before` gets the bytes before the one that ended the scan (a
// delimiter or line end is consumed).
ScanEnd Scan(batom_cursor* cursor, int delimiter, unsigned limit, unsigned* before) {
    unsigned n = 0;
    while (n < limit) {
        const int b = batom_cursor_next(cursor);
        if (b == BATOM_EOF) {
            *before = n;
            return ScanEnd::DataEnd;
        }
        // With delimiter -1 only a line end, the end of the data or the limit stops the scan.
        if (b == delimiter && delimiter >= 0) {
            *before = n;
            return ScanEnd::Delimiter;
        }
        if (b == kCR || b == kLF) {
            *before = n;
            return ScanEnd::LineEnd;
        }
        ++n;
    }
    *before = n;
    return ScanEnd::Limit;
}

}  // namespace

unsigned SSAField::Descend(SSAParser*, unsigned, batom_cursor*, unsigned) { return 0; }

void SSAField::SetData(const batom_cursor* cursor, unsigned length) {
    // The cursor is copied, so the field stays at its value when the caller moves its own cursor
    // on, and a caller may pass a local one.
    value = *cursor;
    valueLength = length;
}

// Makes the object for this field's kind, attaches it to the parent and parses into it. Attaching
// comes first, so the parent owns the child before any text is read. When no child is made or
// accepted, 0 is returned with the cursor unmoved, and the caller's loop skips the text.
unsigned SSAFieldContainer::Descend(SSAParser* parent, unsigned level, batom_cursor* cursor,
                                    unsigned length) {
    SSAParser* child = ParserFactory(kind, parent, level);
    if (!child) return 0;
    if (!parent->AddChild(child)) {
        delete child;
        return 0;
    }
    return child->Parse(cursor, length);
}

SSAParser::~SSAParser() {
    // The format pointer is not deleted here: it refers to an object that the parent's tree owns.
    for (unsigned i = 0; i < fieldCount; ++i) delete fields[i];
    for (unsigned i = 0; i < childCount; ++i) delete children[i];
}

void SSAParser::AddField(const char* name, unsigned fieldKind) {
    if (fieldCount == kSSAMaxFields) {
        // One flag serves both fields and children, so an object logs a single refusal over its
        // whole life.
        if (!refusedLogged_)
            AppLog("SSA object %#x: more than %u fields, field %s dropped", kind, kSSAMaxFields, name);
        refusedLogged_ = true;
        return;
    }
    // The name pointer is kept, not copied, so it must outlive the object; the tables pass string
    // literals. If allocation fails the field is left out, which keeps the entries below
    // fieldCount non-null.
    SSAField* f = new (std::nothrow) SSAFieldContainer(fieldKind, name);
    if (f) fields[fieldCount++] = f;
}

bool SSAParser::AddChild(SSAParser* child) {
    if (childCount == kSSAMaxChildren) {
        // A header parsed again and again, or a script with very many styles.
        if (!refusedLogged_)
            AppLog("SSA object %#x: more than %u children, object %#x and later ones dropped", kind,
                   kSSAMaxChildren, child->kind);
        refusedLogged_ = true;
        return false;
    }
    children[childCount++] = child;
    return true;
}

// A child's whole subtree is searched before its next sibling. When a kind occurs twice, the
// earlier object keeps being returned.
SSAParser* SSAParser::FindObject(unsigned objectKind) const {
    for (unsigned i = 0; i < childCount; ++i) {
        if (children[i]->kind == objectKind) return children[i];
        if (SSAParser* below = children[i]->FindObject(objectKind)) return below;
    }
    return nullptr;
}

SSAField* SSAParser::MatchName(const batom_cursor* cursor, unsigned limit) const {
    for (unsigned i = 0; i < fieldCount; ++i) {
        const std::size_t n = std::strlen(fields[i]->name);
        // The length test comes first, so a name that would reach past the limit is never
        // compared.
        if (n <= limit && batom_cursor_compare(cursor, fields[i]->name, n) == 0) return fields[i];
    }
    return nullptr;
}

// Finds child objects by name until the length is used up or the parent's next name appears. For
// "[V4+ Styles]" followed by "[Events]", the style list stops in front of "[Events]" without
// consuming it, and the script's own loop then matches it. The script has no parent, so it runs on
// to the end.
unsigned SSAContainerParser::Parse(batom_cursor* cursor, unsigned length) {
    const std::size_t start = batom_cursor_pos(cursor);
    while (!batom_cursor_eof(cursor) && Consumed(cursor, start) < length) {
        Trim(cursor, length - Consumed(cursor, start), true);
        const unsigned used = Consumed(cursor, start);
        if (batom_cursor_eof(cursor) || used >= length) break;
        if (parent && parent->MatchName(cursor, length - used)) break;  // a sibling begins here
        if (SSAField* f = MatchName(cursor, length - used)) {
            batom_cursor_skip(cursor, std::strlen(f->name));
            Trim(cursor, length - Consumed(cursor, start), true);
            // The returned count can be ignored because the child moved this same cursor.
            f->Descend(this, level + 4, cursor, length - Consumed(cursor, start));
            continue;
        }
        // Unknown text is passed one byte at a time, with a new match tried after each. This also
        // guarantees that the loop advances, and it is how a section without fields skips its
        // content.
        batom_cursor_skip(cursor, 1);
    }
    return Consumed(cursor, start);
}

unsigned SSALineParser::Parse(batom_cursor* cursor, unsigned length) {
    const std::size_t start = batom_cursor_pos(cursor);
    while (!batom_cursor_eof(cursor) && Consumed(cursor, start) < length) {
        Trim(cursor, length - Consumed(cursor, start), true);
        const unsigned used = Consumed(cursor, start);
        if (batom_cursor_eof(cursor) || used >= length) break;
        if (parent && parent->MatchName(cursor, length - used)) break;
        if (SSAField* f = MatchName(cursor, length - used)) {
            batom_cursor_skip(cursor, std::strlen(f->name));
            // Line ends are not trimmed here, so an empty value stays empty: "Title:" directly
            // before a line end stores length 0 and does not take the next line as its title.
            Trim(cursor, length - Consumed(cursor, start), false);
            const batom_cursor valueStart = *cursor;
            const int n = FindDelimiter(cursor, -1, length - Consumed(cursor, start));
            if (n < 0) break;
            f->SetData(&valueStart, static_cast<unsigned>(n));
            // Back to the line end, so that the next trim passes it and a
            // comment line after a key line is known as one.
            *cursor = valueStart;
            batom_cursor_skip(cursor, static_cast<unsigned>(n));
            continue;
        }
        batom_cursor_skip(cursor, 1);
    }
    return Consumed(cursor, start);
}

// Splits one line at its commas and counts columns in the member column. That counter starts at 0
// only in a new object, so an object parses one line. Blanks before a field are trimmed, and the
// line end is consumed by the scan.
unsigned SSACommaParser::Parse(batom_cursor* cursor, unsigned length) {
    const std::size_t start = batom_cursor_pos(cursor);
    // The bit tells the two uses of one class apart: 0x20a and 0x10a are format lines, 0x202 and
    // 0x102 are data lines.
    const bool formatLine = kind & kSSAFormatLineBit;
    while (!batom_cursor_eof(cursor) && Consumed(cursor, start) < length) {
        Trim(cursor, length - Consumed(cursor, start), false);
        const batom_cursor fieldStart = *cursor;
        unsigned n = 0;
        const ScanEnd end = Scan(cursor, ',', length - Consumed(cursor, start), &n);
        if (n == 0) {
            // An empty field in a data line still holds its place: in "0,,Default" the last field
            // is column 2. An empty name in a format line defines no column.
            if (!formatLine) ++column;
        } else if (formatLine) {
            SSAField* named = nullptr;
            for (unsigned i = 0; i < fieldCount && !named; ++i)
                if (std::strlen(fields[i]->name) >= n &&
                    batom_cursor_compare(&fieldStart, fields[i]->name, n) == 0)
                    named = fields[i];
            if (named && !(named->kind & kSSAValueTakesColumn)) {
                named->column = -1;  // "End": named, but no column
            } else {
                if (named) named->column = static_cast<i32>(column);
                ++column;  // a name the table lacks still takes its column
            }
        } else if (format) {
            const SSAField* columnField = nullptr;
            // The column number is known only to the format line's fields. It is looked up there
            // first, and the field of the same name in this object then takes the value. A column
            // the format line left unnamed is passed over.
            for (unsigned i = 0; i < format->fieldCount && !columnField; ++i)
                if (format->fields[i]->column == static_cast<i32>(column)) columnField = format->fields[i];
            if (columnField)
                for (unsigned i = 0; i < fieldCount; ++i)
                    if (std::strcmp(fields[i]->name, columnField->name) == 0) {
                        fields[i]->SetData(&fieldStart, n);
                        break;
                    }
            ++column;
        }
        if (end != ScanEnd::Delimiter) break;
    }
    return Consumed(cursor, start);
}

SSAObject::SSAObject() : SSAContainerParser(kSSAScript, nullptr, 0) { AddFields(*this, kScriptFields); }

SSAV4StyleList::SSAV4StyleList(SSAParser* parent, unsigned level)
    : SSAContainerParser(kSSAStyleList, parent, level) {
    AddFields(*this, kStyleListFields);
}

SSAEventList::SSAEventList(SSAParser* parent, unsigned level)
    : SSAContainerParser(kSSAEventList, parent, level) {
    AddFields(*this, kEventListFields);
}

SSAScriptItem::SSAScriptItem(SSAParser* parent, unsigned level)
    : SSALineParser(kSSAScriptInfo, parent, level) {
    AddFields(*this, kScriptInfoFields);
}

// Format and style lines share one table, because a value finds its field through the name both
// objects hold.
SSAV4StyleItem::SSAV4StyleItem(u32 itemKind, SSAParser* parent, unsigned level)
    : SSACommaParser(itemKind, parent, level) {
    AddFields(*this, kStyleFields);
}

SSAEventItem::SSAEventItem(u32 itemKind, SSAParser* parent, unsigned level)
    : SSACommaParser(itemKind, parent, level) {
    AddFields(*this, kEventFields);
}

SSAParser* ParserFactory(unsigned kind, SSAParser* parent, unsigned level) {
    SSAParser* made = nullptr;
    switch (kind) {
        case kSSAScriptInfo:
            made = new (std::nothrow) SSAScriptItem(parent, level);
            break;
        case kSSAStyleList:
            made = new (std::nothrow) SSAV4StyleList(parent, level);
            break;
        case kSSAEventList:
            made = new (std::nothrow) SSAEventList(parent, level);
            break;
        case kSSAFontList:
            made = new (std::nothrow) SSAFontList(parent, level);
            break;
        case kSSAGraphicsList:
            made = new (std::nothrow) SSAGraphicsList(parent, level);
            break;
        case kSSAStyleFormat:
            made = new (std::nothrow) SSAV4StyleItem(kind, parent, level);
            break;
        case kSSAEventFormat:
            made = new (std::nothrow) SSAEventItem(kind, parent, level);
            break;
        case kSSAStyleLine:
        case kSSAEventLine: {
            SSAParser* format =
                parent ? parent->FindObject(kind == kSSAStyleLine ? kSSAStyleFormat : kSSAEventFormat)
                       : nullptr;
            // A data line met before its format line has no columns to follow, so it gets no
            // object. The search starts at the parent list and therefore sees only what that list
            // has already parsed.
            if (!format) return nullptr;
            if (kind == kSSAStyleLine)
                made = new (std::nothrow) SSAV4StyleItem(kind, parent, level);
            else
                made = new (std::nothrow) SSAEventItem(kind, parent, level);
            if (made) made->format = format;
            break;
        }
        default:
            return nullptr;
    }
    return made;
}

unsigned Trim(batom_cursor* cursor, unsigned length, bool lines) {
    unsigned skipped = 0;
    bool afterLineEnd = false;
    while (skipped < length) {
        const int b = Peek(cursor);
        if (b == ' ' || b == 0) {
        } else if (lines && (b == kCR || b == kLF)) {
            // The flag survives blanks and further line ends, so an indented ";" also starts a
            // comment. A ";" with no line end before it in this call is left as text.
            afterLineEnd = true;
        } else if (lines && afterLineEnd && b == ';') {
            // A comment runs through its own line end.
            while (skipped < length) {
                const int c = batom_cursor_next(cursor);
                if (c == BATOM_EOF) return skipped;
                ++skipped;
                if (c == kCR || c == kLF) break;
            }
            // The comment's line end is already consumed and the flag is still set, so a comment
            // on the next line is skipped too.
            continue;
        } else {
            break;
        }
        batom_cursor_skip(cursor, 1);
        ++skipped;
    }
    return skipped;
}

int FindDelimiter(batom_cursor* cursor, int delimiter, unsigned limit) {
    unsigned n = 0;
    switch (Scan(cursor, delimiter, limit, &n)) {
        case ScanEnd::Delimiter:
            return static_cast<int>(n);
        case ScanEnd::LineEnd:
            // An empty line gives 0 and not -1, which lets SSALineParser tell an empty value from
            // a failed search.
            return delimiter == -1 ? static_cast<int>(n) : -1;
        case ScanEnd::DataEnd:
            return delimiter == -1 && n > 0 ? static_cast<int>(n) : -1;
        case ScanEnd::Limit:
            break;
    }
    return -1;
}

int StringToUnsigned(const batom_cursor* cursor, unsigned length, unsigned* value, bool* negative) {
    // Works on a copy, which is what keeps the caller's cursor in place. "&H1F" switches to base
    // 16 and gives 31, while "31" gives the same in base 10. Values beyond 32 bits wrap as
    // unsigned arithmetic does.
    batom_cursor c = *cursor;
    *value = 0;
    if (negative) *negative = false;
    bool hex = false;
    for (unsigned i = 0; i < length; ++i) {
        const int b = batom_cursor_next(&c);
        if (b == BATOM_EOF) break;
        if (b >= '0' && b <= '9') {
            *value = *value * (hex ? 16 : 10) + static_cast<unsigned>(b - '0');
        } else if (hex && b >= 'A' && b <= 'F') {
            *value = *value * 16 + static_cast<unsigned>(b - 'A' + 10);
        } else if (hex && b >= 'a' && b <= 'f') {
            *value = *value * 16 + static_cast<unsigned>(b - 'a' + 10);
        } else if (b == '&' && *value == 0 && Peek(&c) == 'H') {
            hex = true;
            batom_cursor_skip(&c, 1);
            // The "H" was taken together with the "&", so it is counted here to keep the loop
            // within length.
            ++i;
        } else if (b == '-' && *value == 0 && negative) {
            *negative = !*negative;
        }
    }
    return 1;
}
