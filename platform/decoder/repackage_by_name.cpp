/*
 * Serves a named file as a byte source: OpenByName opens it through the OS layer, and the source
 * then owns the handle, which its destructor closes.
 */
#include "repackage_by_name.h"

#include "os/os.h"

namespace standin {
namespace {

class OsFileSource final : public MediaSource {
public:
    explicit OsFileSource(u32 file) : file_{file} {}
    ~OsFileSource() override { (void)OS_FileClose(file_); }
    OsFileSource(const OsFileSource&) = delete;
    OsFileSource& operator=(const OsFileSource&) = delete;

    int Read(u8* out, int size) override {
        if (size <= 0) return 0;
        u32 got = 0;
        const int r = OS_FileRead(file_, out, static_cast<u32>(size), &got);
        // End of file is no failure: the bytes got before it still count, so a read at the very
        // end gives 0.
        if (r != 0 && r != OS_FILE_EOF) return -1;
        return static_cast<int>(got);
    }
    i64 Seek(i64 offset) override {
        if (offset < 0 || OS_FileSeek(file_, OS_SEEK_SET, static_cast<u64>(offset)) != 0) return -1;
        return offset;
    }
    // Measuring moves the file position to the end, so the old position is put back for the next
    // Read.
    i64 Size() override {
        u64 at = 0, end = 0;
        if (OS_FileTell(file_, &at) != 0 || OS_FileSeek(file_, OS_SEEK_END, 0) != 0 ||
            OS_FileTell(file_, &end) != 0 || OS_FileSeek(file_, OS_SEEK_SET, at) != 0)
            return -1;
        return static_cast<i64>(end);
    }

private:
    u32 file_;
};

}  // namespace

std::unique_ptr<MediaSource> OpenByName(const char* fileName) {
    u32 file = 0;
    if (!fileName || OS_FileOpen(fileName, &file) != 0) return nullptr;
    return std::make_unique<OsFileSource>(file);
}

}  // namespace standin
