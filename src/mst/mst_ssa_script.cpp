#include "mst/mst_ssa_script.h"

#include <cstring>
#include <memory>

bool SSATakeHeader(SSAObject* script, batom_cursor* cursor, unsigned length) {
    batom_checkpoint value{};
    batom_cursor_save(cursor, &value);
    const bool parse = script && script->childCount == 0;
    if (parse && script->Parse(cursor, length) == length) return true;
    // Skipped, or the parse stopped short of the record's end or ran past it.
    batom_cursor_rollback(cursor, &value);
    batom_cursor_skip(cursor, length);
    return parse;
}

bool SSAEventText(const SSAObject* script, const batom_cursor* line, unsigned length, batom_cursor* text) {
    if (!script) return false;
    SSAParser* events = script->FindObject(kSSAEventList);
    if (!events) return false;
    std::unique_ptr<SSAParser> event(ParserFactory(kSSAEventLine, events, 0));
    if (!event) return false;
    batom_cursor at = *line;
    event->Parse(&at, length);
    const SSAField* field = nullptr;
    for (unsigned i = 0; i < event->fieldCount && !field; ++i)
        if (std::strncmp(event->fields[i]->name, "Text", 4) == 0) field = event->fields[i];
    if (!field || field->valueLength == 0) return false;
    *text = field->value;
    // Only the blocks that lead the text are style codes to leave out; the
    // lines are drawn plain, so a block later on is shown as it stands.
    for (;;) {
        batom_cursor look = *text;
        if (batom_cursor_next(&look) != '{') break;
        int b = 0;
        do b = batom_cursor_next(&look);
        while (b != '}' && b != 0 && b != BATOM_EOF);
        *text = look;
        if (b == BATOM_EOF) break;
    }
    return true;
}
