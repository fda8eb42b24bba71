// The web client's transfer library (libcurl) is loaded the first time a request or a mail needs
// it, not when the program starts: loading it and the libraries it brings with it would cost
// every start about as much again as the window system's own libraries, and most sessions
// sign in against the local store without a single web request.
//
// These functions stand in for the library's own: each loads the library on its first call
// and passes the call on. When the library cannot be loaded, the handle makers answer nothing
// and the others fail with CURLE_FAILED_INIT, which callers already treat as a failed request.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

void* library() {
    static void* const lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    return lib;
}

template <class F>
F symbol(const char* name) {
    void* lib = library();
    return lib ? reinterpret_cast<F>(::dlsym(lib, name)) : nullptr;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    static const auto f = symbol<CURLcode (*)(long)>("curl_global_init");
    return f ? f(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup(void) {
    static const auto f = symbol<void (*)()>("curl_global_cleanup");
    if (f) f();
}

CURL* curl_easy_init(void) {
    static const auto f = symbol<CURL* (*)()>("curl_easy_init");
    return f ? f() : nullptr;
}

// The signatures are libcurl's own, with an enumeration before the variable arguments: the
// enumerations are int-sized, so va_start finds the arguments where the caller put them.
static_assert(sizeof(CURLoption) == sizeof(int) && sizeof(CURLINFO) == sizeof(int));
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The one value after the option has the type the option's number range gives it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    static const auto f = symbol<CURLcode (*)(CURL*, CURLoption, ...)>("curl_easy_setopt");
    if (!f) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = f(handle, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_OFF_T)  // objects, strings and functions
        rc = f(handle, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_BLOB)
        rc = f(handle, option, va_arg(ap, curl_off_t));
    else
        rc = f(handle, option, va_arg(ap, void*));
    va_end(ap);
    return rc;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    static const auto f = symbol<CURLcode (*)(CURL*, CURLINFO, ...)>("curl_easy_getinfo");
    if (!f) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);
    va_end(ap);
    return f(handle, info, out);
}

CURLcode curl_easy_perform(CURL* handle) {
    static const auto f = symbol<CURLcode (*)(CURL*)>("curl_easy_perform");
    return f ? f(handle) : CURLE_FAILED_INIT;
}

void curl_easy_reset(CURL* handle) {
    static const auto f = symbol<void (*)(CURL*)>("curl_easy_reset");
    if (f) f(handle);
}

void curl_easy_cleanup(CURL* handle) {
    static const auto f = symbol<void (*)(CURL*)>("curl_easy_cleanup");
    if (f) f(handle);
}

const char* curl_easy_strerror(CURLcode code) {
    static const auto f = symbol<const char* (*)(CURLcode)>("curl_easy_strerror");
    return f ? f(code) : "The web transfer library (libcurl) cannot be loaded.";
}

char* curl_easy_escape(CURL* handle, const char* text, int length) {
    static const auto f = symbol<char* (*)(CURL*, const char*, int)>("curl_easy_escape");
    return f ? f(handle, text, length) : nullptr;
}

void curl_free(void* p) {
    static const auto f = symbol<void (*)(void*)>("curl_free");
    if (f) f(p);
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    static const auto f = symbol<curl_slist* (*)(curl_slist*, const char*)>("curl_slist_append");
    return f ? f(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
    static const auto f = symbol<void (*)(curl_slist*)>("curl_slist_free_all");
    if (f) f(list);
}

curl_mime* curl_mime_init(CURL* handle) {
    static const auto f = symbol<curl_mime* (*)(CURL*)>("curl_mime_init");
    return f ? f(handle) : nullptr;
}

void curl_mime_free(curl_mime* mime) {
    static const auto f = symbol<void (*)(curl_mime*)>("curl_mime_free");
    if (f) f(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime) {
    static const auto f = symbol<curl_mimepart* (*)(curl_mime*)>("curl_mime_addpart");
    return f ? f(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
    static const auto f = symbol<CURLcode (*)(curl_mimepart*, const char*)>("curl_mime_name");
    return f ? f(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* name) {
    static const auto f = symbol<CURLcode (*)(curl_mimepart*, const char*)>("curl_mime_filename");
    return f ? f(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_type(curl_mimepart* part, const char* type) {
    static const auto f = symbol<CURLcode (*)(curl_mimepart*, const char*)>("curl_mime_type");
    return f ? f(part, type) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_encoder(curl_mimepart* part, const char* encoding) {
    static const auto f = symbol<CURLcode (*)(curl_mimepart*, const char*)>("curl_mime_encoder");
    return f ? f(part, encoding) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size) {
    static const auto f =
        symbol<CURLcode (*)(curl_mimepart*, const char*, size_t)>("curl_mime_data");
    return f ? f(part, data, size) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_headers(curl_mimepart* part, struct curl_slist* headers, int take) {
    static const auto f =
        symbol<CURLcode (*)(curl_mimepart*, curl_slist*, int)>("curl_mime_headers");
    return f ? f(part, headers, take) : CURLE_FAILED_INIT;
}

}  // extern "C"
