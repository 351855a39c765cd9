/*
 * update_net_win32.cpp: the self-update's HTTPS requests through WinHTTP.
 * HTTPS only, TLS 1.2 and 1.3, the certificate and host name verified by
 * WinHTTP against the system's trust. Redirects are followed here, one
 * hop at a time, so that every hop is HTTPS and is checked the same way.
 *
 * With the test switch's extra certificate, WinHTTP is told to accept a
 * root it does not know (host name and dates are still its to check), and
 * each hop's chain is then checked here: trusted by the system as usual,
 * or ending exactly at the extra certificate, with the host name policy
 * passing. Nothing else is accepted.
 */
#include "frontend/integrations/integrations_local.h"

#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

// Fetches one HTTPS resource into a heap buffer over synchronous WinHTTP calls on the calling
// thread. update_download prepares the URL, the optional certificate store, the session and the
// buffer, then repeats update_hop until a body arrives, a hop fails or the redirects run out. The
// hop record carries the current target from one request to the next: a redirect rewrites it in
// place. Extra trust and loopback mode come from the shared update_net, which must be filled
// before a download starts. The exit flag is polled between body reads.
enum {
    UPDATE_URL_UNITS = 1100,
    UPDATE_PIECE = 65536,
    UPDATE_REDIRECTS = 10,
    UPDATE_RESOLVE_MS = 5000,
    UPDATE_CONNECT_MS = 5000,
    UPDATE_SEND_MS = 15000,
    UPDATE_RECEIVE_MS = 30000
};

// WinHTTP needs no process-wide setup, as each download opens and closes its own session, so this
// always succeeds. It exists because the start-up code calls it on both platforms.
int update_net_init(void)
{
    return 1;
}

// The code arrives as an argument, so callers read GetLastError before snprintf runs and could
// change it. A failed read with code 12002 gives "WinHttpReadData failed, error 12002".
static void update_error(char *error, size_t size, const char *what, DWORD code)
{
    snprintf(error, size, "%s failed, error %lu", what, (unsigned long)code);
}

/* The extra certificate as a store of one, made once per download. */
static HCERTSTORE update_extra_store(void)
{
    // Null here means no extra certificate was asked for, but null below means it could not be
    // read. update_download tells the two apart by looking at update_net.extra_ca again.
    if (!update_net.extra_ca)
        return nullptr;
    DWORD size = 0;
    // The text is decoded twice: this call, with no output buffer, only yields the size of the
    // binary certificate, and the second one fills a buffer of that size. BASE64HEADER expects the
    // BEGIN and END lines of a PEM file.
    if (!CryptStringToBinaryA(update_net.extra_ca, (DWORD)update_net.extra_ca_length, CRYPT_STRING_BASE64HEADER,
                              nullptr, &size, nullptr, nullptr))
        return nullptr;
    BYTE *der = (BYTE *)malloc(size);
    HCERTSTORE store = nullptr;
    if (der && CryptStringToBinaryA(update_net.extra_ca, (DWORD)update_net.extra_ca_length,
                                    CRYPT_STRING_BASE64HEADER, der, &size, nullptr, nullptr)) {
        // The memory store exists only in this process, so nothing is added to the system's
        // certificates. The store keeps its own copy, which is why the decoded bytes can be freed
        // below. The caller closes the store.
        store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
        if (store && !CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der, size, CERT_STORE_ADD_ALWAYS,
                                                       nullptr)) {
            CertCloseStore(store, 0);
            store = nullptr;
        }
    }
    free(der);
    return store;
}

/* 1 when the chain passes the SSL policy for the host, ignoring only an
 * unknown root when `ignore_root`. */
static int update_ssl_policy(PCCERT_CHAIN_CONTEXT chain, const wchar_t *host, int ignore_root)
{
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // Without ignore_root an unknown root fails the policy like any other error. With it, that
    // single error is waived and the host name is still compared.
    ssl.fdwChecks = ignore_root ? SECURITY_FLAG_IGNORE_UNKNOWN_CA : 0;
    ssl.pwszServerName = (wchar_t *)host;
    CERT_CHAIN_POLICY_PARA para = {};
    para.cbSize = sizeof para;
    para.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof status;
    // The call's return value only says that the policy could be evaluated; the verdict is in
    // dwError, so both must be tested.
    return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &para, &status) && status.dwError == 0;
}

/* The server's certificate of a request sent with an unknown root
 * allowed: trusted by the system, or its chain ends at the extra
 * certificate. */
static int update_check_peer(HINTERNET request, const wchar_t *host, HCERTSTORE extra)
{
    // The option hands out a certificate context that the caller owns, hence the single release at
    // the end, which every path after this query reaches.
    PCCERT_CONTEXT cert = nullptr;
    DWORD size = sizeof cert;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &cert, &size) || !cert)
        return 0;
    // The collection joins the extra certificate with the store that came with the server's
    // certificate, where intermediates are found. Without it the chain could stop short of its
    // root. It serves to build the chain and gives no trust by itself.
    HCERTSTORE both = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    int ok = 0;
    if (both && CertAddStoreToCollection(both, extra, 0, 0) &&
        (!cert->hCertStore || CertAddStoreToCollection(both, cert->hCertStore, 0, 0))) {
        CERT_CHAIN_PARA para = {};
        para.cbSize = sizeof para;
        PCCERT_CHAIN_CONTEXT chain = nullptr;
        if (CertGetCertificateChain(nullptr, cert, nullptr, both, &para, 0, nullptr, &chain) && chain) {
            // The ordinary system verdict comes first, so a public server still passes while the
            // extra certificate is in use.
            ok = update_ssl_policy(chain, host, 0);
            if (!ok && chain->cChain == 1 && chain->rgpChain[0]->cElement > 0) {
                const CERT_SIMPLE_CHAIN *simple = chain->rgpChain[0];
                PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
                // The untrusted-root bit is masked out because a root outside the system's trust
                // is expected on this path. Any other chain error, such as an expired certificate,
                // remains and fails the check.
                DWORD errors = chain->TrustStatus.dwErrorStatus & ~(DWORD)CERT_TRUST_IS_UNTRUSTED_ROOT;
                PCCERT_CONTEXT pinned = CertEnumCertificatesInStore(extra, nullptr);
                ok = errors == 0 && pinned &&
                     CertCompareCertificate(X509_ASN_ENCODING, root->pCertInfo, pinned->pCertInfo) &&
                     update_ssl_policy(chain, host, 1);
                if (pinned)
                    CertFreeCertificateContext(pinned);
            }
            CertFreeCertificateChain(chain);
        }
    }
    if (both)
        CertCloseStore(both, 0);
    CertFreeCertificateContext(cert);
    return ok;
}

// The url field is the source, and update_crack derives host, path and port from it. After url
// changes it must run again, or the next request would go to the old target. The path includes the
// query string.
typedef struct UpdateHop {
    wchar_t url[UPDATE_URL_UNITS + 1];
    wchar_t host[256];
    wchar_t path[UPDATE_URL_UNITS + 1];
    INTERNET_PORT port;
} UpdateHop;

/* An absolute HTTPS URL split into host, port and path. */
static int update_crack(UpdateHop *hop)
{
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer makes WinHttpCrackUrl return pointers into hop->url
    // instead of copying. Those parts are not NUL-terminated, so they are copied by length below
    // and each gets its own terminator.
    parts.dwHostNameLength = (DWORD)-1;
    parts.dwUrlPathLength = (DWORD)-1;
    parts.dwExtraInfoLength = (DWORD)-1;
    parts.dwSchemeLength = (DWORD)-1;
    if (!WinHttpCrackUrl(hop->url, 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS ||
        parts.dwHostNameLength == 0 || parts.dwHostNameLength >= 256)
        return 0;
    wmemcpy(hop->host, parts.lpszHostName, parts.dwHostNameLength);
    hop->host[parts.dwHostNameLength] = 0;
    size_t path = parts.dwUrlPathLength, extra = parts.dwExtraInfoLength;
    // Path and query share one buffer of 1101 units, so their sum must stay below 1100. Longer
    // ones are refused, since a cut query would ask for something else.
    if (path + extra >= UPDATE_URL_UNITS)
        return 0;
    wmemcpy(hop->path, parts.lpszUrlPath, path);
    wmemcpy(hop->path + path, parts.lpszExtraInfo, extra);
    hop->path[path + extra] = 0;
    if (!hop->path[0])
        wcscpy(hop->path, L"/");
    hop->port = parts.nPort;
    return 1;
}

/* The next hop of a redirect: an absolute HTTPS URL, or a path on the
 * same host. */
static int update_redirect(HINTERNET request, UpdateHop *hop)
{
    wchar_t location[UPDATE_URL_UNITS + 1];
    // The size is in bytes, not units. A Location header that does not fit makes the query fail,
    // so an overlong redirect is refused rather than shortened.
    DWORD size = sizeof location;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return 0;
    // A second slash would make it "//host/path", which names another host without a scheme. Such
    // a location matches neither branch and is refused.
    if (location[0] == L'/' && location[1] != L'/') {
        wchar_t url[UPDATE_URL_UNITS + 1];
        int n = _snwprintf(url, UPDATE_URL_UNITS, L"https://%ls:%u%ls", hop->host, (unsigned)hop->port, location);
        if (n <= 0 || n >= UPDATE_URL_UNITS)
            return 0;
        url[n] = 0;
        wcscpy(hop->url, url);
    } else if (_wcsnicmp(location, L"https://", 8) == 0) {
        wcscpy(hop->url, location);
    } else {
        return 0;
    }
    return update_crack(hop);
}

/* The body of a 200 answer, in pieces, within the limit. */
static int update_read_body(HINTERNET request, uint8_t *bytes, uint64_t limit, uint64_t *length, char *error,
                            size_t error_size)
{
    *length = 0;
    for (;;) {
        // The flag is seen only between reads; one already waiting ends by itself or at the
        // receive timeout.
        if (update_exiting()) {
            snprintf(error, error_size, "%s", "stopped");
            return 0;
        }
        /* once the limit has arrived, one more read must find nothing */
        uint64_t room = limit - *length;
        // With a limit of 100000 and full reads, the pieces are 65536 and 34464 bytes, then room
        // is 0 and one byte is asked for. Zero bytes back means the body fits; one byte means it
        // is too long. That probe byte lands in the extra byte the buffer has beyond the limit.
        DWORD want = room == 0 ? 1 : room < UPDATE_PIECE ? (DWORD)room : (DWORD)UPDATE_PIECE;
        DWORD got = 0;
        if (!WinHttpReadData(request, bytes + *length, want, &got)) {
            update_error(error, error_size, "WinHttpReadData", GetLastError());
            return 0;
        }
        if (got == 0)
            return 1;
        if (room == 0 || got > room) {
            snprintf(error, error_size, "%s", "body too long");
            return 0;
        }
        *length += got;
    }
}

static HINTERNET update_session(void)
{
    // Loopback mode bypasses proxies, because a proxy would look for the test host from its own
    // side. The fallback below is skipped then as well.
    DWORD access = update_net.loopback ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY;
    HINTERNET session = WinHttpOpen(L"KivoEngine-updater", access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    /* systems before Windows 8.1 know only the default proxy */
    if (!session && !update_net.loopback)
        session = WinHttpOpen(L"KivoEngine-updater", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        return nullptr;
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    /* systems without TLS 1.3 refuse its flag */
    if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
            WinHttpCloseHandle(session);
            return nullptr;
        }
    }
    // These limits, in milliseconds, apply to the separate phases, so a long download may take
    // longer in total as long as data keeps arriving.
    WinHttpSetTimeouts(session, UPDATE_RESOLVE_MS, UPDATE_CONNECT_MS, UPDATE_SEND_MS, UPDATE_RECEIVE_MS);
    return session;
}

/* One hop: 1 with the body, 2 when it redirects (hop updated), 0 failed. */
static int update_hop(HINTERNET session, UpdateHop *hop, HCERTSTORE extra, uint8_t *bytes, uint64_t limit,
                      uint64_t *length, char *error, size_t error_size)
{
    HINTERNET connection = WinHttpConnect(session, hop->host, hop->port, 0);
    HINTERNET request = connection ? WinHttpOpenRequest(connection, L"GET", hop->path, nullptr, WINHTTP_NO_REFERER,
                                                        WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)
                                   : nullptr;
    int result = 0;
    if (!request) {
        update_error(error, error_size, "WinHttpOpenRequest", GetLastError());
    } else {
        // Both options must be set before the request is sent. With automatic redirects off, a 3xx
        // answer comes back here and its target goes through update_crack. The unknown-root waiver
        // is set only with an extra store; otherwise WinHTTP itself rejects such a server.
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        int ok = WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy) &&
                 (!extra || WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags));
        ok = ok && WinHttpAddRequestHeaders(request, L"Accept: application/vnd.github+json, application/octet-stream",
                                            (DWORD)-1, WINHTTP_ADDREQ_FLAG_ADD);
        if (!ok || !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !WinHttpReceiveResponse(request, nullptr)) {
            update_error(error, error_size, "the request", GetLastError());
        } else if (extra && !update_check_peer(request, hop->host, extra)) {
            snprintf(error, error_size, "%s", "the server's certificate is not trusted");
        } else {
            // The status is looked at only after the peer check, so neither a redirect nor a body
            // from a refused server is used. If the query fails, status stays 0 and the hop ends
            // as an HTTP status error.
            DWORD status = 0, size = sizeof status;
            WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
            if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
                result = update_redirect(request, hop) ? 2 : 0;
                if (!result)
                    snprintf(error, error_size, "%s", "a redirect that is not HTTPS");
            } else if (status != 200) {
                snprintf(error, error_size, "HTTP status %lu", (unsigned long)status);
            } else {
                result = update_read_body(request, bytes, limit, length, error, error_size);
            }
        }
    }
    if (request)
        WinHttpCloseHandle(request);
    if (connection)
        WinHttpCloseHandle(connection);
    return result;
}

uint8_t *update_download(const char *url, uint64_t limit, uint64_t *out_length, char *error, size_t error_size)
{
    snprintf(error, error_size, "%s", "no transfer");
    UpdateHop *hop = (UpdateHop *)calloc(1, sizeof *hop);
    if (!hop)
        return nullptr;
    // The length of -1 includes the terminator in the conversion. Invalid UTF-8 or a URL too long
    // for the buffer gives 0, as does a null url, and the download stops before any connection.
    int units = url ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, url, -1, hop->url, UPDATE_URL_UNITS + 1) : 0;
    uint8_t *bytes = nullptr;
    HINTERNET session = nullptr;
    HCERTSTORE extra = update_extra_store();
    int result = 0;
    // The conditions run in order, and each later branch relies on the earlier ones: the session
    // opens only for a valid URL and a readable certificate, the buffer is allocated only once
    // there is a session. If that allocation fails, the error stays "no transfer".
    if (units <= 0 || limit == 0 || !update_crack(hop)) {
        snprintf(error, error_size, "%s", "not an HTTPS URL");
    } else if (update_net.extra_ca && !extra) {
        snprintf(error, error_size, "%s", "the extra certificate cannot be read");
    } else if ((session = update_session()) == nullptr) {
        update_error(error, error_size, "WinHttpOpen", GetLastError());
    } else if ((bytes = (uint8_t *)malloc((size_t)limit + 1)) != nullptr) {
        uint64_t length = 0;
        // The loop allows 11 requests, the first plus 10 redirects. If the eleventh also
        // redirects, result is still 2 and the download fails.
        for (int hops = 0; hops <= UPDATE_REDIRECTS; hops++) {
            result = update_hop(session, hop, extra, bytes, limit, &length, error, error_size);
            if (result != 2)
                break;
        }
        if (result == 1) {
            // The buffer holds limit + 1 bytes, so the terminator fits even when the body is
            // exactly as long as the limit. It is not counted in out_length, which is written only
            // on success.
            bytes[length] = 0;
            *out_length = length;
        } else if (result == 2) {
            snprintf(error, error_size, "%s", "too many redirects");
        }
    }
    if (session)
        WinHttpCloseHandle(session);
    if (extra)
        CertCloseStore(extra, 0);
    free(hop);
    // A partly filled buffer is never returned. On success the caller owns the buffer and releases
    // it with free.
    if (result != 1) {
        free(bytes);
        return nullptr;
    }
    return bytes;
}
