// The HTTP reader: ranged reads on demand with libcurl, or, in cached mode,
// one download of the whole resource into a cDataCache.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

#include "decoder/bkni.h"
#include "dr/readers/data_cache.h"
#include "dr/readers/data_reader.h"

class cHttpReader : public cDataReader {
public:
    cHttpReader() = default;
    ~cHttpReader() override;
    cHttpReader(const cHttpReader&) = delete;
    cHttpReader& operator=(const cHttpReader&) = delete;

    int Open(char* url) override;
    int Close() override;
    int Read(unsigned int size, void* buffer, unsigned int* got) override;
    int Seek(int origin, long long offset) override;
    int Tell(unsigned long long* position) override;
    long long Size() override { return m_resourceSize.load(); }
    void SetSize(long long size) override { m_resourceSize.store(size); }
    char* GetName() override { return m_url; }

    // Bytes of header text stored (not terminated), or -1 / -4.
    int GetHttpHeader(char const* url, char* header, unsigned int size);
    // Cached mode: the download writes into `cache`, waits on `event` for a
    // free object and ends when *stopFlag is set.
    void SetCacheInfo(cDataCache* cache, std::atomic<bool>* stopFlag, BKNI_EventObj* event);

    // What Read and GetHttpHeader set up before a transfer, for driving the
    // write functions without one (the fuzz target): replies go into
    // `destination` (`size` bytes), for a range starting at `rangeStart`.
    void PrepareForReply(void* destination, u32 size, i64 rangeStart) {
        m_destination = static_cast<u8*>(destination);
        m_bytesRequested = size;
        m_bytesCopied = 0;
        m_rangeStart = rangeStart;
        m_replyChecked = false;
        m_replyRefused = false;
    }
    u32 BytesCopied() const { return m_bytesCopied; }

    // The libcurl write and header functions (static so that libcurl can
    // call them; `reader` is the cHttpReader).
    static size_t httpPayloadCallback(char* ptr, size_t size, size_t count, void* reader);
    static size_t httpHeaderCallback(char* ptr, size_t size, size_t count, void* reader);
    static size_t httpPayloadCallbackToCache(char* ptr, size_t size, size_t count, void* reader);

private:
    size_t CopyData(const char* data, size_t length);
    size_t CopyDataToCache(const char* data, size_t length);
    // False (and the reply marked refused) when the reply's status says that
    // its body is not the bytes asked for.
    bool ReplyAccepted();
    [[nodiscard]] bool SetCommonOptions(const char* function);
    int Perform(bool withRange);

    CURL* m_curl = nullptr;
    char* m_url = nullptr;
    std::atomic<i64> m_resourceSize{0};
    i64 m_rangeStart = 0;
    i64 m_rangeEnd = 0;
    // The reading side moves it while a cached download runs on another task.
    std::atomic<i64> m_streamOffset{0};
    u32 m_bytesRequested = 0;
    u32 m_bytesCopied = 0;
    u8* m_destination = nullptr;
    cDataCache* m_cache = nullptr;
    std::atomic<bool>* m_stopFlag = nullptr;
    BKNI_EventObj* m_event = nullptr;
    u32 m_waitCnt = 0;
    bool m_replyChecked = false;
    bool m_replyRefused = false;
    long m_replyStatus = 0;
};

// A URL as the log shows it: user name and password replaced.
std::string MaskedUrl(const char* url);
