#ifndef NATIVE_TEXTURE_LOADER_H
#define NATIVE_TEXTURE_LOADER_H

/* The native texture library: decodes PNG/JPEG images on a worker thread, scales them down to a maximum
 * size and uploads them as GL textures when the engine runs the library's render event. C calling
 * convention, 32-bit signed integers throughout.
 *
 * Threads: every function may be called from any thread; the log callback may be called on any of the
 * library's threads (and on the caller's); the render-event and delete functions must run where the GL
 * context is current (the engine issues them through its render-event queue).
 *
 * Request life: Enqueue* -> decoding on the worker -> decoded -> the render event for the id uploads and
 * marks it done (texture name, width, height readable). A failed decode is done with texture 0 and an
 * Error through the log callback. CancelRequest and FreeRequest forget the request at once; an unknown id
 * reads as done, texture 0, size 0. After the upload the request keeps no pixels. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Levels of the log callback. */
enum { NTL_LOG_ERROR = 1, NTL_LOG_WARNING = 2, NTL_LOG_INFO = 3, NTL_LOG_DEBUG = 4, NTL_LOG_TRACE = 5 };

/* The message is NUL-terminated UTF-8, valid only during the call. */
typedef void (*NtlLogCallback)(const char* message, int32_t level);
typedef void (*NtlRenderEventFunc)(int32_t eventId);

void SetLogCallback(NtlLogCallback callback);
/* Issued with a request id: uploads that request when it is decoded. */
NtlRenderEventFunc GetRenderEventFunc(void);
/* Issued with a GL texture name: deletes that texture. */
NtlRenderEventFunc GetDeleteTextureFunc(void);
/* Both copy their input before returning. maxSize <= 0 keeps the image's size; mips is 0 or 1. They return
 * a request id >= 1, or -1 for a null or empty input. */
int32_t EnqueueBytes(const void* data, int32_t size, int32_t maxSize, int32_t mips);
int32_t EnqueueFile(const char* path, int32_t maxSize, int32_t mips);
int32_t IsRequestDone(int32_t id);
int32_t GetRequestTexId(int32_t id);
int32_t GetRequestWidth(int32_t id);
int32_t GetRequestHeight(int32_t id);
/* Forgets the request now: no upload after it. A texture uploaded but not yet taken (read through
 * GetRequestTexId) is deleted at the next render event. */
void CancelRequest(int32_t id);
/* Forgets the request now; its texture, if any, stays with whoever took it. */
void FreeRequest(int32_t id);

/* --- For the engine's back ends; the app never calls these. */

/* Real GL work, installed by the GL back end. upload gets RGBA8 pixels, rows bottom first, and returns the
 * new texture's name (0 on failure); both run on the render thread, inside the render and delete events. */
typedef struct NtlUploader {
    void* context;
    int32_t (*upload)(void* context, const uint8_t* rgba, int32_t width, int32_t height, int32_t mips);
    void (*deleteTexture)(void* context, int32_t name);
} NtlUploader;

/* NULL restores the headless mode: names from a counter starting at 1, no GPU work, no pixels kept. */
void NtlSetUploader(const NtlUploader* uploader);

/* Stops and joins the worker and forgets every request; the next call starts afresh (ids and headless
 * names count from 1 again). The engine calls it at shutdown, before the scene goes. */
void NtlShutdown(void);

#ifdef __cplusplus
}
#endif

#endif
