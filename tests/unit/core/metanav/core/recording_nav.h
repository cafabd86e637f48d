// A navigator adapter for the engine object's tests: it records the commands
// that reach it. The record is shared: the engine deletes the adapter when it
// stops navigation, which may be after the test's own scope has ended.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/engine/metanav.h"

struct NavRecord {
    std::mutex m;
    std::vector<std::pair<u32, u32>> commands;
    std::vector<std::pair<u32, u32>> sets;  // NavSet id and value
    u32 setResult = 0;                      // what every NavSet answers
    std::function<void()> onSet;            // runs inside each NavSet, outside the lock
    std::function<void()> onDelete;         // runs in the destructor, outside the lock
    u32 unbound = 0;                        // the answer to the unbound query (NavGet 14)
    int deleted = 0;

    std::vector<std::pair<u32, u32>> Commands() {
        std::lock_guard lock(m);
        return commands;
    }
    std::vector<std::pair<u32, u32>> Sets() {
        std::lock_guard lock(m);
        return sets;
    }
    bool Saw(u32 command) {
        std::lock_guard lock(m);
        for (const auto& c : commands)
            if (c.first == command) return true;
        return false;
    }
};

class RecordingNav : public cMediaNav {
public:
    RecordingNav(cMetaNav& engine, std::shared_ptr<NavRecord> record)
        : cMediaNav(engine.Loader(), engine.m_hDR, cMetaNav::m_PE), record_(std::move(record)) {}
    ~RecordingNav() override {
        std::function<void()> hook;
        {
            std::lock_guard lock(record_->m);
            ++record_->deleted;
            hook = record_->onDelete;
        }
        if (hook) hook();
    }
    u32 NavStart() override { return 0; }
    u32 NavStop() override { return 0; }
    u32 NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) override {
        std::lock_guard lock(record_->m);
        record_->commands.emplace_back(command, static_cast<u32>(parameter));
        return 0;
    }
    u32 NavSet(_tagNAVSET id, u32 value, void*) override {
        std::function<void()> hook;
        u32 result = 0;
        {
            std::lock_guard lock(record_->m);
            record_->sets.emplace_back(id, value);
            hook = record_->onSet;
            result = record_->setResult;
        }
        if (hook) hook();
        return result;
    }
    u32 NavGet(_tagNAVGET id, u32* out, void*, uintptr_t) override {
        if (id != NAVGET_IS_UNBOUND) return NAVGET_NOT_ANSWERED;
        std::lock_guard lock(record_->m);
        if (!record_->unbound) return NAVGET_NOT_ANSWERED;  // as before: "not unbound"
        *out = record_->unbound;
        return NAVGET_OK;
    }

    // Makes a fresh adapter the engine's active one, as a start of navigation
    // on `format` from `medium` would.
    static std::shared_ptr<NavRecord> Install(cMetaNav& engine,
                                              tag_ZEBU_MEDIA_FORMAT format = MEDIA_FORMAT_DVD_V,
                                              ZEBU_MEDIUM_TYPE medium = MEDIUM_USB_A) {
        auto record = std::make_shared<NavRecord>();
        engine.m_MediaNav = new RecordingNav(engine, record);
        engine.m_ActiveFormat = format;
        engine.m_ActiveMedium = medium;
        return record;
    }

private:
    std::shared_ptr<NavRecord> record_;
};

// Returns once the command task has handled every record posted before: an
// unknown local command is ignored by the task, but its semaphore is given.
inline u32 DrainCommandTask(cMetaNav& engine) {
    return engine.SendLocalCommand(static_cast<cMetaNav::tagSIMPLECMD>(7), 1, 0, 0, 0, 0, nullptr, 0);
}
