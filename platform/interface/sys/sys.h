/*
 * Host system services: the root directory that the player's fixed paths are
 * joined to, system information strings, the QA print gate, time differences,
 * the time string of every log line and the log output itself.
 */
#ifndef METANAV_SYS_H
#define METANAV_SYS_H

#include <stdarg.h>
#include <stddef.h>
#include <sys/time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every absolute path of the player ("/mnt/...", "/dev/power") lives below
 * this directory, so that tests and the host run unprivileged in a folder of
 * their own. Empty (the default) leaves paths as they are. */
void SysSetRootDir(const char* directory);
/* Joins an absolute player path to the root; relative paths stay as they are.
 * 0, or -1 when the result does not fit (out is then empty). */
int SysMapPath(const char* path, char* out, size_t size);

/* A copy of system information item `item` (allocated with malloc; the
 * caller frees it), or null when the item is not set. */
char* SysInfoGet(int item);
/* Sets (or with null clears) an item, for the host and tests. */
void SysInfoSet(int item, const char* text);

/* 0 when a gated diagnostic of this level is to be printed: levels up to the
 * configured QA level print. The default level is -1: nothing prints. The
 * channel is carried for the host and not used here. */
int QAPrint(int level, int channel);
void QAPrintSetLevel(int level);

/* Milliseconds from `earlier` to `later`; the difference itself is stored in
 * `result` when it is not null. */
long timeval_diff(struct timeval* result, const struct timeval* later, const struct timeval* earlier);

/* The time string of a log line: "HH:MM:SS.mmm" of the OS layer's clock. */
void SysTimeString(char* out, size_t size);

/* One log line of a platform layer: "app ", the time string, a blank, the
 * tag and ": " when a tag is given, then the message, ending the line when the
 * message does not. */
void SysLogLine(const char* tag, const char* message);
void SysLogf(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SysLogv(const char* tag, const char* format, va_list args);

/* Writes one piece of log text to standard output, or to the sink a test set. */
typedef void (*SYS_LOG_SINK)(const char* text, void* context);
void SysLogWrite(const char* text);
void SysSetLogSink(SYS_LOG_SINK sink, void* context);

#ifdef __cplusplus
}
#include <string>
/* The mapped path as a string (the path itself when it does not fit). */
std::string SysMappedPath(const char* path);
#endif

#endif
