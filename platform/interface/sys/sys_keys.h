/*
 * Key service: hands the update's command-file key to the task that decrypts
 * it. The key is not part of the program: the service reads it from the key
 * database (kdb.h) each time it is asked, under SYS_KEY_UPDATE_COMMAND, a
 * binary value of exactly 16 bytes.
 *
 * One object per task: a task that already holds one gets null from a second
 * SysKeyServiceCreate, and an object answers only the task that made it.
 */
#ifndef METANAV_SYS_KEYS_H
#define METANAV_SYS_KEYS_H

#ifdef __cplusplus
extern "C" {
#endif

#define SYS_KEY_UPDATE_COMMAND "system/update/command_key"

#define SYS_KEYS_OK 0
/* No key stored, a stored value that is not 16 bytes, an unreadable key
 * database, a null argument, or a call from another task. */
#define SYS_KEYS_NONE 13

typedef struct SysKeyService SysKeyService;

/* A new object for the calling task, or null (one exists for it already,
 * or no memory). */
SysKeyService* SysKeyServiceCreate(void);
/* Fills key[16] with the command file's key: SYS_KEYS_OK, else
 * SYS_KEYS_NONE with key[] zeroed. */
int SysKeyServiceGetUpdateKey(SysKeyService* service, unsigned char key[16]);
/* Releases the object (null is fine); only its own task may. */
void SysKeyServiceDestroy(SysKeyService* service);

#ifdef __cplusplus
}
#endif

#endif
