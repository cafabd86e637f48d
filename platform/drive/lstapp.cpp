// The drive self-test service: a read test over the inserted medium, run on
// its own task, with results kept as records of five columns.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "drive/loader.h"
#include "drive_state.h"
#include "os/os.h"
#include "sys/sys.h"

namespace drive {
namespace {

constexpr u32 kChunk = 16;
constexpr u32 kSectorsPerRecord = 64;

struct Record {
    int record, start, sectors, errors, ms;
    u32 rate;  // KiB/s
};

struct Service {
    std::mutex m;
    bool created = false;
    LOADER_HANDLE drive = nullptr;
    LSTAPP_CALLBACK callback = nullptr;
    u32 status = LSTAPP_STATUS_NONE;
    u32 task = 0;
    std::atomic<bool> abort{false};
    std::vector<Record> results;  // of the last finished test
    std::vector<Record> loaded;   // what LstAppReadResult took
    bool haveLoaded = false;
    size_t cursor = 0;
};

Service& S() {
    static auto* s = new Service;
    return *s;
}

int Fail(const char* call, int r, const char* why) {
    DriveLog("%s: %s", call, why);
    return r;
}

// One chunk: audio sectors of a CD read as CD-DA, everything else as user data.
int ReadChunk(LOADER_HANDLE h, bool cd, u32 sector, u32 count, std::vector<u8>& buffer) {
    if (cd && LoaderCDRead(h, sector, count, LOADER_CD_TYPE_CDDA, LOADER_CD_FLAGS_USER_DATA, buffer.data(),
                           static_cast<u32>(buffer.size())) == LOADER_SUCCESS) {
        return LOADER_SUCCESS;
    }
    return LoaderSectorRead(h, sector, buffer.data(), count);
}

u32 TestTask(void*) {
    Service& s = S();
    LOADER_HANDLE h;
    LSTAPP_CALLBACK cb;
    {
        std::lock_guard lk(s.m);
        h = s.drive;
        cb = s.callback;
    }
    LOADER_MEDIA_DATA media{};
    const bool known = LoaderGetMediaData(h, &media) == LOADER_SUCCESS && media.sectors > 0;
    const bool cd = media.mediaType >= LOADER_MEDIA_CD_ROM && media.mediaType <= LOADER_MEDIA_CD_RW;
    const u32 records = known ? LSTAPP_RECORDS : 0;
    const u32 per = known ? std::min(kSectorsPerRecord, std::max<u32>(1, media.sectors / records)) : 0;
    if (cb) cb(LSTAPP_EVENT_STARTED, records, per, 0);
    std::vector<Record> results;
    std::vector<u8> buffer(static_cast<size_t>(kChunk) * kCdRawSectorBytes);
    u32 errors = 0;
    bool aborted = !known;
    for (u32 i = 0; i < records && !aborted; ++i) {
        const u32 start =
            static_cast<u32>(static_cast<u64>(media.sectors - per) * i / std::max<u32>(1, records - 1));
        const u64 t0 = OS_GetTicks64();
        Record r{static_cast<int>(i), static_cast<int>(start), 0, 0, 0, 0};
        for (u32 at = start; at < start + per && !aborted; at += kChunk) {
            if (s.abort.load()) {
                aborted = true;
                break;
            }
            const u32 n = std::min(kChunk, start + per - at);
            int res = ReadChunk(h, cd, at, n, buffer);
            if (res == LOADER_NOT_READY || res == LOADER_FAILURE) {
                aborted = true;
                break;
            }
            if (res != LOADER_SUCCESS) {
                // Count the sectors that fail one by one.
                for (u32 k = 0; k < n; ++k) {
                    if (ReadChunk(h, cd, at + k, 1, buffer) != LOADER_SUCCESS) ++r.errors;
                }
            }
            r.sectors += static_cast<int>(n);
        }
        const u64 us = OS_GetTicks64() - t0;
        r.ms = static_cast<int>(us / 1000);
        r.rate = us ? static_cast<u32>(static_cast<u64>(r.sectors) * 2 * 1000000 / us) : 0;
        errors += static_cast<u32>(r.errors);
        results.push_back(r);
        if (cb) cb(LSTAPP_EVENT_PROGRESS, i + 1, records, errors);
    }
    const u32 status = aborted ? LSTAPP_STATUS_ABORTED : errors ? LSTAPP_STATUS_FAILED : LSTAPP_STATUS_PASSED;
    {
        std::lock_guard lk(s.m);
        s.results = results;
        s.status = status;
    }
    if (cb) cb(LSTAPP_EVENT_FINISHED, status, static_cast<u32>(results.size()), errors);
    return 0;
}

void JoinTask(Service& s) {
    u32 task;
    {
        std::lock_guard lk(s.m);
        task = s.task;
        s.task = 0;
    }
    if (task) {
        OS_TaskJoin(task);
        OS_TaskDelete(task);
    }
}

}  // namespace
}  // namespace drive

using namespace drive;

extern "C" {

int LstAppCreate(LOADER_HANDLE h, LSTAPP_CALLBACK callback, const char* parameter) {
    if (!h) return Fail("LstAppCreate", LOADER_NULL_PTR, "no drive handle");
    if (parameter && *parameter && std::strcmp(parameter, "read") != 0) {
        return Fail("LstAppCreate", LOADER_INVALID_PARAMETER, "unknown test");
    }
    {
        State& d = TheState();
        std::lock_guard lk(d.m);
        if (!d.handles.count(h)) return Fail("LstAppCreate", LOADER_FAILURE, "unknown drive handle");
    }
    Service& s = S();
    std::lock_guard lk(s.m);
    if (s.created) return Fail("LstAppCreate", LOADER_FAILURE, "a self-test service exists already");
    s.created = true;
    s.drive = h;
    s.callback = callback;
    s.status = LSTAPP_STATUS_NONE;
    s.results.clear();
    s.loaded.clear();
    s.haveLoaded = false;
    s.cursor = 0;
    s.abort = false;
    return LOADER_SUCCESS;
}

int LstAppStart(void) {
    Service& s = S();
    LOADER_HANDLE h;
    {
        std::lock_guard lk(s.m);
        if (!s.created) return Fail("LstAppStart", LOADER_FAILURE, "no self-test service");
        if (s.status == LSTAPP_STATUS_RUNNING)
            return Fail("LstAppStart", LOADER_FAILURE, "a test is running");
        h = s.drive;
    }
    u32 ready = 0;
    if (LoaderTestUnitReady(h, &ready) != LOADER_SUCCESS || !ready) {
        return Fail("LstAppStart", LOADER_NOT_READY, "no readable medium");
    }
    JoinTask(s);
    {
        std::lock_guard lk(s.m);
        s.status = LSTAPP_STATUS_RUNNING;
        s.abort = false;
    }
    const u32 task = OS_TaskSpawnParam("LstAppTask", 128, 0x10000, TestTask, nullptr, 0);
    std::lock_guard lk(s.m);
    if (task == 0 || task == OS_INVALID_HANDLE) {
        s.status = LSTAPP_STATUS_NONE;
        return Fail("LstAppStart", LOADER_FAILURE, "cannot start the test task");
    }
    s.task = task;
    return LOADER_SUCCESS;
}

int LstAppGetStatus(u32* status) {
    if (!status) return Fail("LstAppGetStatus", LOADER_NULL_PTR, "no status");
    Service& s = S();
    std::lock_guard lk(s.m);
    if (!s.created) return Fail("LstAppGetStatus", LOADER_FAILURE, "no self-test service");
    *status = s.status;
    return LOADER_SUCCESS;
}

int LstAppReadResult(void) {
    Service& s = S();
    std::lock_guard lk(s.m);
    if (!s.created) return Fail("LstAppReadResult", LOADER_FAILURE, "no self-test service");
    if (s.status == LSTAPP_STATUS_RUNNING || s.status == LSTAPP_STATUS_NONE || s.results.empty()) {
        return Fail("LstAppReadResult", LOADER_FAILURE, "no finished test");
    }
    s.loaded = s.results;
    s.haveLoaded = true;
    s.cursor = 0;
    return LOADER_SUCCESS;
}

int LstAppRecordValid(int* valid, int* record, int* records, int* errors) {
    if (!valid || !record || !records || !errors)
        return Fail("LstAppRecordValid", LOADER_NULL_PTR, "no result");
    Service& s = S();
    std::lock_guard lk(s.m);
    if (!s.created || !s.haveLoaded) return Fail("LstAppRecordValid", LOADER_FAILURE, "no results read");
    const bool on = s.cursor < s.loaded.size();
    *valid = on ? 1 : 0;
    *record = on ? s.loaded[s.cursor].record : -1;
    *records = static_cast<int>(s.loaded.size());
    *errors = on ? s.loaded[s.cursor].errors : 0;
    return LOADER_SUCCESS;
}

int LstAppGetColumn(u32 column, int* value, u32* extra) {
    if (!value) return Fail("LstAppGetColumn", LOADER_NULL_PTR, "no value");
    if (column > LSTAPP_COLUMN_READ_TIME)
        return Fail("LstAppGetColumn", LOADER_INVALID_PARAMETER, "no such column");
    Service& s = S();
    std::lock_guard lk(s.m);
    if (!s.created || !s.haveLoaded || s.cursor >= s.loaded.size()) {
        return Fail("LstAppGetColumn", LOADER_FAILURE, "no record at the cursor");
    }
    const Record& r = s.loaded[s.cursor];
    const int values[] = {r.record, r.start, r.sectors, r.errors, r.ms};
    *value = values[column];
    if (extra) *extra = column == LSTAPP_COLUMN_READ_TIME ? r.rate : 0;
    return LOADER_SUCCESS;
}

int LstAppSeek(u32 whence, int offset, int) {
    Service& s = S();
    std::lock_guard lk(s.m);
    if (!s.created || !s.haveLoaded) return Fail("LstAppSeek", LOADER_FAILURE, "no results read");
    i64 base = 0;
    if (whence == LSTAPP_SEEK_CUR)
        base = static_cast<i64>(s.cursor);
    else if (whence == LSTAPP_SEEK_END)
        base = static_cast<i64>(s.loaded.size());
    else if (whence != LSTAPP_SEEK_SET)
        return Fail("LstAppSeek", LOADER_INVALID_PARAMETER, "bad origin");
    const i64 target = base + offset;
    if (target < 0 || target >= static_cast<i64>(s.loaded.size())) {
        return Fail("LstAppSeek", LOADER_INVALID_PARAMETER, "outside the records");
    }
    s.cursor = static_cast<size_t>(target);
    return LOADER_SUCCESS;
}

int LstAppSave(const char* path) {
    if (!path) return Fail("LstAppSave", LOADER_NULL_PTR, "no path");
    std::vector<Record> results;
    {
        Service& s = S();
        std::lock_guard lk(s.m);
        if (!s.created || s.results.empty()) return Fail("LstAppSave", LOADER_FAILURE, "no finished test");
        results = s.results;
    }
    const std::string host = SysMappedPath(path);
    std::FILE* f = std::fopen(host.c_str(), "w");
    if (!f) return Fail("LstAppSave", LOADER_FAILURE, "cannot write the result file");
    std::fprintf(f, "record,start_sector,sectors,errors,read_ms,rate_kib_s\n");
    for (const Record& r : results) {
        std::fprintf(f, "%d,%d,%d,%d,%d,%u\n", r.record, r.start, r.sectors, r.errors, r.ms, r.rate);
    }
    const bool ok = std::fclose(f) == 0;
    return ok ? LOADER_SUCCESS : Fail("LstAppSave", LOADER_FAILURE, "cannot write the result file");
}

const char* LstAppGetTestName(void) {
    Service& s = S();
    std::lock_guard lk(s.m);
    return s.created ? "read" : "";
}

const char* LstAppGetDiscName(void) {
    // Valid until the calling thread's next call.
    thread_local std::string name;
    name = VolumeLabel();
    return name.c_str();
}

int LstAppDestroy(void) {
    Service& s = S();
    {
        std::lock_guard lk(s.m);
        if (!s.created) return Fail("LstAppDestroy", LOADER_FAILURE, "no self-test service");
        s.abort = true;
    }
    JoinTask(s);
    std::lock_guard lk(s.m);
    s.created = false;
    s.drive = nullptr;
    s.callback = nullptr;
    s.status = LSTAPP_STATUS_NONE;
    s.results.clear();
    s.loaded.clear();
    s.haveLoaded = false;
    return LOADER_SUCCESS;
}

}  // extern "C"
