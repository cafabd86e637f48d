// The readers of local files: a USB medium's files through POSIX calls (the
// path mapped below the platform root), and files the host's file calls
// find, for a caller that hands over a drive handle.
#pragma once

#include "dr/readers/data_reader.h"

class cUsbReader : public cDataReader {
public:
    ~cUsbReader() override { Close(); }
    int Open(char* path) override;
    int Close() override;
    int Read(unsigned int size, void* buffer, unsigned int* got) override;
    int Seek(int origin, long long offset) override;
    int Tell(unsigned long long* position) override;
    long long Size() override { return m_size; }
    void SetSize(long long) override {}
    char* GetName() override { return m_path; }

private:
    int m_fd = -1;
    char* m_path = nullptr;
    i64 m_size = 0;
};

class cFileReader : public cDataReader {
public:
    explicit cFileReader(void* drive) : m_drive(drive) {}
    ~cFileReader() override { Close(); }
    int Open(char* path) override;
    int Close() override;
    int Read(unsigned int size, void* buffer, unsigned int* got) override;
    int Seek(int origin, long long offset) override;
    int Tell(unsigned long long* position) override;
    long long Size() override { return m_size; }
    void SetSize(long long) override {}
    char* GetName() override { return m_path; }
    void* Drive() const { return m_drive; }

private:
    static constexpr u32 kNoHandle = 0xFFFFFFFFu;  // the OS layer's invalid handle
    u32 m_handle = kNoHandle;
    char* m_path = nullptr;
    void* m_drive = nullptr;  // kept only: the host's file calls find the file
    i64 m_size = 0;
};
