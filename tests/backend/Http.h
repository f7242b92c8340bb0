/*
 * Sends one request per call and waits for the answer, with a new libcurl handle each time, so no
 * connection or cookie carries over.
 */
#pragma once
// A blocking HTTP client for tests, over libcurl.
#include <curl/curl.h>
#include <string>
#include <vector>

namespace backend::testing {

struct HttpReply {
    long status = 0;
    std::string body;
};

// POST sends the body as JSON; another method goes out as libcurl's default GET, without the body.
inline HttpReply HttpCall(const std::string& method, const std::string& url, const std::string& body = "",
                          const std::vector<std::string>& headers = {}) {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& h : headers)
        list = curl_slist_append(list, h.c_str());
    if (method == "POST") list = curl_slist_append(list, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so the body must live until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    // Runs once for each piece received. The plus turns the lambda into the plain function pointer
    // that the variadic call needs.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    // A transfer that fails leaves the status at 0.
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return reply;
}

} // namespace backend::testing
