// Creation of a reader by its path, and the two call families over it.
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "dr/readers/data_reader.h"
#include "dr/readers/http_reader.h"
#include "dr/readers/local_readers.h"
#include "dr/readers/reader_table.h"
#include "util/log.h"

namespace {

constexpr char kHttpPrefix[] = "http://";
constexpr char kUsbPrefix[] = "/mnt/removable/usb";

cDataReader* Create(const char* function, const char* path, void* drive) {
    if (isHttp(path)) {
        AppLog("%s: Creating HttpReader !!!\n", function);
        return new cHttpReader;
    }
    if (drive && !isUsb(path)) {
        AppLog("%s: Creating FileReader !!!\n", function);
        return new cFileReader(drive);
    }
    AppLog("%s: Creating UsbReader !!!\n", function);
    return new cUsbReader;
}

// The open readers of the handle family. A handle is the slot's number in
// its low bits and the slot's generation above them, so a handle is never 0
// and a closed reader's handle stays refused after its slot is reused. The
// table's lock is never held across an OS call or a reader's own work: a
// reader in use stays alive through its shared pointer while another task
// closes its handle.
constexpr int kSlotBits = 10;
constexpr u32 kSlots = 1u << kSlotBits;  // slot 0 unused
constexpr u32 kGenerationLimit = 1u << (31 - kSlotBits);

struct Slot {
    std::shared_ptr<cDataReader> reader;
    u32 generation = 0;
};

struct Table {
    std::mutex m;
    std::array<Slot, kSlots> slots{};
    u32 open = 0;
    u32 next = 1;  // where the search for a free slot starts: slots rest between uses
};

Table& Readers() {
    static auto* t = new Table;
    return *t;
}

int Insert(std::shared_ptr<cDataReader> reader) {
    Table& t = Readers();
    std::lock_guard lk(t.m);
    for (u32 i = 0; i < kSlots - 1; ++i) {
        const u32 s = 1 + (t.next - 1 + i) % (kSlots - 1);
        Slot& slot = t.slots[s];
        if (slot.reader) continue;
        slot.generation = slot.generation + 1 >= kGenerationLimit ? 1 : slot.generation + 1;
        slot.reader = std::move(reader);
        t.open++;
        t.next = s % (kSlots - 1) + 1;
        return static_cast<int>(slot.generation << kSlotBits | s);
    }
    return 0;
}

std::shared_ptr<cDataReader> Find(int handle) {
    if (handle <= 0) return nullptr;
    const u32 h = static_cast<u32>(handle);
    const u32 s = h & (kSlots - 1);
    Table& t = Readers();
    std::lock_guard lk(t.m);
    const Slot& slot = t.slots[s];
    if (s == 0 || slot.generation != h >> kSlotBits) return nullptr;
    return slot.reader;
}

std::shared_ptr<cDataReader> Remove(int handle) {
    if (handle <= 0) return nullptr;
    const u32 h = static_cast<u32>(handle);
    const u32 s = h & (kSlots - 1);
    Table& t = Readers();
    std::lock_guard lk(t.m);
    Slot& slot = t.slots[s];
    if (s == 0 || slot.generation != h >> kSlotBits || !slot.reader) return nullptr;
    t.open--;
    return std::move(slot.reader);
}

int Failed(const char* function, int rc) {
    AppLog("%s: Failed error=%d\n", function, rc);
    return rc;
}

}  // namespace

bool isHttp(char const* path) { return path && std::strncmp(path, kHttpPrefix, sizeof kHttpPrefix - 1) == 0; }

bool isUsb(char const* path) { return path && std::strncmp(path, kUsbPrefix, sizeof kUsbPrefix - 1) == 0; }

// ---- on cDataReader* -----------------------------------------------------------

int readerOpen(cDataReader** reader, char* path, void* drive) {
    if (!reader) return kReaderBadParams;
    delete *reader;
    *reader = Create(__func__, path, drive);
    const int rc = (*reader)->Open(path);
    if (rc != kReaderOk) {
        AppLog("%s: open filed (%d)!!!\n", __func__, rc);
        delete *reader;
        *reader = nullptr;
    }
    return rc;
}

int readerClose(cDataReader** reader) {
    if (reader) {
        delete *reader;
        *reader = nullptr;
    }
    return kReaderOk;
}

int readerRead(cDataReader* reader, unsigned int size, void* buffer, unsigned int* got) {
    return reader ? reader->Read(size, buffer, got) : kReaderNoFile;
}

int readerSeek(cDataReader* reader, int origin, long long offset) {
    const int rc = reader ? reader->Seek(origin, offset) : kReaderNoFile;
    return rc ? Failed(__func__, rc) : rc;
}

int readerTell(cDataReader* reader, unsigned long long* position) {
    const int rc = reader ? reader->Tell(position) : kReaderNoFile;
    return rc ? Failed(__func__, rc) : rc;
}

int readerGetHttpHeader(char const* url, char* header, unsigned int size) {
    if (!isHttp(url)) {
        AppLog("%s: new cHttpReader Failed!!!\n", __func__);
        return kReaderFailed;
    }
    cHttpReader reader;
    const int rc = reader.GetHttpHeader(url, header, size);
    if (rc < 1) AppLog("%s: GetHttpHeader Failed!\n", __func__);
    return rc;
}

// ---- on int handles ------------------------------------------------------------

int readerOpenX(int* handle, char* path, void* drive) {
    if (!handle) return kReaderBadParams;
    std::shared_ptr<cDataReader> reader(Create(__func__, path, drive));
    const int rc = reader->Open(path);
    if (rc != kReaderOk) {
        AppLog("%s: open filed (%d)!!!\n", __func__, rc);
        *handle = 0;
        return rc;
    }
    *handle = Insert(std::move(reader));
    if (*handle == 0) {
        AppLog("%s: open filed (%d)!!!\n", __func__, kReaderNoMemory);
        return kReaderNoMemory;
    }
    return kReaderOk;
}

int readerCloseX(int handle) {
    // The reader goes when its last user lets go of it: here, or at the end
    // of a read that another task has under way.
    Remove(handle);
    return kReaderOk;
}

int readerReadX(int handle, unsigned int size, void* buffer, unsigned int* got) {
    const auto reader = Find(handle);
    return reader ? reader->Read(size, buffer, got) : kReaderNoFile;
}

int readerSeekX(int handle, int origin, long long offset) {
    const auto reader = Find(handle);
    const int rc = reader ? reader->Seek(origin, offset) : kReaderNoFile;
    return rc ? Failed(__func__, rc) : rc;
}

int readerTellX(int handle, unsigned long long* position) {
    const auto reader = Find(handle);
    const int rc = reader ? reader->Tell(position) : kReaderNoFile;
    return rc ? Failed(__func__, rc) : rc;
}

int readerSizeX(int handle, long long* size) {
    const auto reader = Find(handle);
    if (!reader) {
        if (size) *size = 0;
        return Failed(__func__, kReaderNoFile);
    }
    if (size) *size = reader->Size();
    return kReaderOk;
}

int readerSetSizeX(int handle, long long size) {
    const auto reader = Find(handle);
    if (!reader) return Failed(__func__, kReaderNoFile);
    reader->SetSize(size);
    return kReaderOk;
}

std::shared_ptr<cDataReader> ReaderOfHandle(int handle) { return Find(handle); }

u32 readerOpenCountX() {
    Table& t = Readers();
    std::lock_guard lk(t.m);
    return t.open;
}
