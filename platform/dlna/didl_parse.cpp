// DIDL-Lite through expat. Elements are matched by their local name below
// the namespace separator, as servers differ in how they declare the
// namespaces but not in the names; only an entry's own children count, so a
// title inside some vendor element does not replace the entry's.
#include "dlna/didl_parse.h"

#include <expat.h>

#include <cstring>

namespace standin::dlna {
namespace {

// Which child of the current entry is collecting text; None makes Text drop what it is given.
enum class Field { None, Title, Class, Res };

struct Reader {
    XML_Parser parser = nullptr;
    DidlDocument* doc = nullptr;
    int depth = 0;          // of the element being read; DIDL-Lite is 1
    int entryDepth = 0;     // of the current entry, 0 outside one
    bool skipping = false;  // inside an entry past the cap
    Field field = Field::None;
    std::string text;
    bool failed = false;
};

// Expat passes a namespaced name as URI, 0x1F, local part; a name without a namespace has no
// separator and is returned whole. The view points into expat's string, so it is good only during
// the callback.
std::string_view Local(const XML_Char* name) {
    const char* sep = std::strrchr(name, '\x1f');
    return sep ? std::string_view(sep + 1) : std::string_view(name);
}

// Expat's list alternates name and value and ends with a null, hence the step of two.
const XML_Char* Attribute(const XML_Char** attrs, std::string_view want) {
    for (int i = 0; attrs[i]; i += 2)
        if (Local(attrs[i]) == want) return attrs[i + 1];
    return nullptr;
}

std::optional<std::string> Opt(const XML_Char* v) {
    if (!v) return std::nullopt;
    return std::string(v);
}

void XMLCALL Start(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* r = static_cast<Reader*>(data);
    ++r->depth;
    const std::string_view local = Local(name);
    if (r->entryDepth == 0) {
        // Entries are taken at depth 2 only, so an item nested in a container at depth 3 starts no
        // entry of its own.
        if (r->depth != 2 || (local != "item" && local != "container")) return;
        // Set even for an entry past the cap, so that End can tell where the skipped one closes
        // and clear skipping.
        r->entryDepth = r->depth;
        if (r->doc->entries.size() >= kMaxDidlEntries) {
            r->doc->truncated = true;
            r->skipping = true;
            return;
        }
        DidlEntry e;
        e.container = local == "container";
        e.id = Opt(Attribute(attrs, "id"));
        e.parentId = Opt(Attribute(attrs, "parentID"));
        e.childCount = Opt(Attribute(attrs, "childCount"));
        r->doc->entries.push_back(std::move(e));
        return;
    }
    // With the entry at depth 2, only elements at depth 3 pass; deeper ones leave field and text
    // untouched.
    if (r->skipping || r->depth != r->entryDepth + 1) return;
    DidlEntry& e = r->doc->entries.back();
    r->text.clear();
    if (local == "title") {
        r->field = Field::Title;
    } else if (local == "class") {
        r->field = Field::Class;
    } else if (local == "res") {
        r->field = Field::Res;
        DidlResource res;
        res.protocolInfo = Opt(Attribute(attrs, "protocolInfo"));
        res.size = Opt(Attribute(attrs, "size"));
        // Added at the start tag, so End can fill in the uri through resources.back().
        e.resources.push_back(std::move(res));
    }
}

void XMLCALL End(void* data, const XML_Char*) {
    auto* r = static_cast<Reader*>(data);
    if (r->entryDepth && r->depth == r->entryDepth + 1 && r->field != Field::None && !r->skipping) {
        DidlEntry& e = r->doc->entries.back();
        switch (r->field) {
            case Field::Title:
                // The first title wins, even an empty one, since an empty string still counts as
                // present.
                if (!e.title) e.title = r->text;
                break;
            case Field::Class:
                if (!e.cls) e.cls = r->text;
                break;
            case Field::Res:
                e.resources.back().uri = r->text;
                break;
            case Field::None:
                break;
        }
        r->field = Field::None;
    }
    // Compared before the decrement, while depth still counts the closing element.
    if (r->depth == r->entryDepth) {
        r->entryDepth = 0;
        r->skipping = false;
    }
    --r->depth;
}

// Expat may split one run of text over several calls and does not null-terminate it, so pieces are
// appended by length.
void XMLCALL Text(void* data, const XML_Char* s, int len) {
    auto* r = static_cast<Reader*>(data);
    if (r->field != Field::None && r->depth == r->entryDepth + 1)
        r->text.append(s, static_cast<std::size_t>(len));
}

void XMLCALL Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* r = static_cast<Reader*>(data);
    r->failed = true;
    // XML_FALSE makes the stop final: XML_Parse then returns an error.
    XML_StopParser(r->parser, XML_FALSE);
}

}  // namespace

int ParseDidl(std::string_view text, DidlDocument& out) {
    out = DidlDocument{};
    if (text.size() > kMaxDidlText) return -1;
    XML_Parser p = XML_ParserCreateNS(nullptr, '\x1f');
    if (!p) return -1;
    Reader r;
    r.parser = p;
    r.doc = &out;
    XML_SetUserData(p, &r);
    XML_SetElementHandler(p, Start, End);
    XML_SetCharacterDataHandler(p, Text);
    // No DTD at all: it is the only way an entity, external or expanding,
    // gets into a document.
    XML_SetStartDoctypeDeclHandler(p, Doctype);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    // The size check above keeps the cast to int within range. XML_TRUE marks this as the whole
    // input, so empty text or an unclosed element is an error.
    const XML_Status st = XML_Parse(p, text.data(), static_cast<int>(text.size()), XML_TRUE);
    XML_ParserFree(p);
    if (st != XML_STATUS_OK || r.failed) {
        // Entries read before the error are dropped too.
        out = DidlDocument{};
        return -1;
    }
    return 0;
}

std::optional<unsigned long long> DidlNumber(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 20) return std::nullopt;
    unsigned long long v = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned long long d = static_cast<unsigned long long>(c - '0');
        // Tests v * 10 + d against the maximum without overflowing. With v at 1844674407370955161,
        // a 5 gives exactly 18446744073709551615 and passes; a 6 lowers the bound to
        // 1844674407370955160 and is refused.
        if (v > (~0ull - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace standin::dlna
