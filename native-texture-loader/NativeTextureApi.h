#ifndef NATIVE_TEXTURE_API_H
#define NATIVE_TEXTURE_API_H

/* The library's functions as a table of pointers. The app calls the library only through such a table,
 * so tests can put a scripted fake in its place. */

#include "native-texture-loader/native_texture_loader.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NativeTextureApi {
    void (*SetLogCallback)(NtlLogCallback callback);
    NtlRenderEventFunc (*GetRenderEventFunc)(void);
    NtlRenderEventFunc (*GetDeleteTextureFunc)(void);
    int32_t (*EnqueueBytes)(const void* data, int32_t size, int32_t maxSize, int32_t mips);
    int32_t (*EnqueueFile)(const char* path, int32_t maxSize, int32_t mips);
    int32_t (*IsRequestDone)(int32_t id);
    int32_t (*GetRequestTexId)(int32_t id);
    int32_t (*GetRequestWidth)(int32_t id);
    int32_t (*GetRequestHeight)(int32_t id);
    void (*CancelRequest)(int32_t id);
    void (*FreeRequest)(int32_t id);
} NativeTextureApi;

/* The table of the library itself. */
const NativeTextureApi* NtlLibraryApi(void);

#ifdef __cplusplus
}
#endif

#endif
