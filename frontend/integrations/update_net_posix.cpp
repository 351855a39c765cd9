/*
 * update_net_posix.cpp: the self-update's HTTPS requests through libcurl.
 * Only HTTPS is allowed, for the request and for every redirect; the
 * peer's certificate and host name are always verified, with TLS 1.2 or
 * later; the body's limit is enforced as its bytes arrive. A transfer
 * still running when the program ends is stopped from its progress
 * callback, and OpenSSL is told not to tear itself down at exit, since
 * nobody waits for the thread that may still be using it.
 */
#include "frontend/integrations/integrations_local.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    UPDATE_CONNECT_MS = 10000,  /* the name's resolution and the connection together */
    UPDATE_STALL_SECONDS = 30,  /* a transfer that delivers nothing for this long ends */
    UPDATE_REDIRECTS = 10
};

int update_net_init(void)
{
    static int done, ok;
    if (!done) {
        done = 1;
        ok = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1 &&
             OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1 && curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }
    return ok;
}

typedef struct UpdateBody {
    uint8_t *bytes;
    uint64_t length, limit;
    int too_long;
} UpdateBody;

static size_t update_on_data(char *data, size_t size, size_t count, void *user)
{
    UpdateBody *body = (UpdateBody *)user;
    size_t bytes = size * count;
    if (update_exiting())
        return 0;
    if (bytes > body->limit - body->length) {
        body->too_long = 1;
        return 0;
    }
    memcpy(body->bytes + body->length, data, bytes);
    body->length += bytes;
    return bytes;
}

static int update_on_progress(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return update_exiting();
}

/* The extra certificate joins the store curl filled from the system's. */
static CURLcode update_on_ssl_context(CURL *, void *context, void *)
{
    X509_STORE *store = SSL_CTX_get_cert_store((SSL_CTX *)context);
    BIO *bio = BIO_new_mem_buf(update_net.extra_ca, (int)update_net.extra_ca_length);
    int added = 0;
    for (X509 *cert; bio && (cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) != nullptr; X509_free(cert))
        added += X509_STORE_add_cert(store, cert) == 1;
    ERR_clear_error();
    BIO_free(bio);
    return added ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

uint8_t *update_download(const char *url, uint64_t limit, uint64_t *out_length, char *error, size_t error_size)
{
    snprintf(error, error_size, "%s", "no transfer");
    if (!url || strncmp(url, "https://", 8) != 0 || limit == 0 || !update_net_init())
        return nullptr;
    UpdateBody body = {(uint8_t *)malloc((size_t)limit + 1), 0, limit, 0};
    CURL *curl = body.bytes ? curl_easy_init() : nullptr;
    struct curl_slist *headers =
        curl ? curl_slist_append(nullptr, "Accept: application/vnd.github+json, application/octet-stream") : nullptr;
    if (!headers) {
        curl_easy_cleanup(curl);
        free(body.bytes);
        return nullptr;
    }
    char reason[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, (long)UPDATE_REDIRECTS);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, (long)CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KivoEngine-updater");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, (long)UPDATE_CONNECT_MS);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, (long)UPDATE_STALL_SECONDS);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)limit);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, update_on_data);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, update_on_progress);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
    if (update_net.loopback)
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (update_net.extra_ca)
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, update_on_ssl_context);

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (code != CURLE_OK || status != 200) {
        if (body.too_long || code == CURLE_FILESIZE_EXCEEDED)
            snprintf(error, error_size, "%s", "body too long");
        else if (code != CURLE_OK)
            snprintf(error, error_size, "%s", reason[0] ? reason : curl_easy_strerror(code));
        else
            snprintf(error, error_size, "HTTP status %ld", status);
        free(body.bytes);
        return nullptr;
    }
    body.bytes[body.length] = 0;
    *out_length = body.length;
    return body.bytes;
}
