/*
 * Keeps a message alive through its own count, which starts at 0, so the last holder destroyed
 * deletes the message; null is skipped.
 */
#include "message/messenger.h"

MessageBaseHolder::MessageBaseHolder(MessageBase* m) : message(m) {
    if (message) message->AddReference();
}

MessageBaseHolder::MessageBaseHolder(MessageBaseHolder const& other) : message(other.message) {
    if (message) message->AddReference();
}

MessageBaseHolder::~MessageBaseHolder() {
    if (message) message->DropReference();
}

void MessageBaseHolder::operator()() const {
    if (message) (*message)();
}
