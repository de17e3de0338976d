// libcurl's functions, reached through a table filled at the first request.
// Linked directly, libcurl brought 24 shared libraries of its own (TLS,
// Kerberos, LDAP...) for the dynamic loader to bind at every start, before
// the first frame; the first request runs on a worker thread, which now
// loads them there. Internal to engine/net.
#pragma once

// The table holds plain function pointers; curl's type-checking macros
// would otherwise rename the calls.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <string>

namespace engine::net_detail {

#define INKWAY_CURL_FUNCTIONS(X) \
    X(curl_global_init)          \
    X(curl_easy_init)            \
    X(curl_easy_setopt)          \
    X(curl_easy_perform)         \
    X(curl_easy_getinfo)         \
    X(curl_easy_strerror)        \
    X(curl_easy_cleanup)         \
    X(curl_slist_append)         \
    X(curl_slist_free_all)

struct Curl {
#define INKWAY_CURL_POINTER(name) decltype(&::name) name = nullptr;
    INKWAY_CURL_FUNCTIONS(INKWAY_CURL_POINTER)
#undef INKWAY_CURL_POINTER
};

/// The table, loaded and curl_global_init'ed on first use (thread-safe);
/// null when the library or a function is missing, with `error` saying which.
const Curl* LoadCurl(std::string& error);

}  // namespace engine::net_detail
