// The command objects that carry the IG user operations to
// "IGMessengerTask", and the one sender they share. Running every operation
// on that one task keeps button changes from interleaving.
#pragma once

#include "ig_decode/api/ig_info.h"
#include "message/messenger.h"
#include "util/types.h"

// A user operation's arguments and its body. The body sets `executed` when
// it starts and stores its renderer function's status in `result`.
class IGCommand : public virtual MessageCommand<unsigned int> {
public:
    explicit IGCommand(tag_IGInfo* info) : handle(info) {}
    ~IGCommand() override = default;

protected:
    tag_IGInfo* handle;
};

// Hands `command` (a fresh one: igProcCmd owns it from here on, and it is
// destroyed with its last reference) to the decoder's messenger. With `wait`,
// the body's result once it has run, or 0x70001 when it did not run; without,
// 0x70000 once it is queued.
u32 igProcCmd(tag_IGInfo* info, IGCommand* command, bool wait);
