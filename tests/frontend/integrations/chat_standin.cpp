/* chat_standin.cpp: the stand-in client's end of the pipe on both hosts. */
#include "tests/frontend/integrations/chat_standin.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstring>

std::string ChatStandIn::frame_bytes(uint32_t opcode, const std::string &payload)
{
    // The header is two little-endian 32-bit words, opcode then payload length: opcode 1 with 7
    // bytes of payload gives 01 00 00 00 07 00 00 00. Shifting makes this independent of the
    // host's byte order.
    std::string bytes(8, '\0');
    uint32_t length = (uint32_t)payload.size();
    for (int i = 0; i < 4; i++) {
        bytes[(size_t)i] = (char)(opcode >> (8 * i));
        bytes[4 + (size_t)i] = (char)(length >> (8 * i));
    }
    return bytes + payload;
}

void ChatStandIn::send(uint32_t opcode, const std::string &payload)
{
    send_bytes(frame_bytes(opcode, payload));
}

// Drains what has arrived into buffer, then cuts whole frames off its front. Bytes are read only
// once connected() has taken the client. A partial frame stays for the next call: of 20 bytes
// whose first frame announces 7, 15 are used and 5 kept.
std::vector<ChatFrame> ChatStandIn::frames()
{
#ifdef _WIN32
    DWORD available = 0;
    while (joined && PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        std::string piece(available, '\0');
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event;
        DWORD got = 0;
        // Only bytes already seen by the peek are asked for, so waiting out a pending read ends at
        // once.
        if (!ReadFile(pipe, piece.data(), available, &got, &overlapped) &&
            !(GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(pipe, &overlapped, &got, TRUE)))
            break;
        buffer.append(piece.data(), got);
    }
#else
    char piece[4096];
    ssize_t got;
    while (peer >= 0 && (got = recv(peer, piece, sizeof piece, MSG_DONTWAIT)) > 0)
        buffer.append(piece, (size_t)got);
#endif
    std::vector<ChatFrame> out;
    while (buffer.size() >= 8) {
        const uint8_t *h = (const uint8_t *)buffer.data();
        uint32_t opcode = h[0] | h[1] << 8 | h[2] << 16 | (uint32_t)h[3] << 24;
        uint32_t length = h[4] | h[5] << 8 | h[6] << 16 | (uint32_t)h[7] << 24;
        // The loop condition keeps this subtraction from wrapping, while 8 + length could overflow
        // 32 bits for a huge length.
        if (buffer.size() - 8 < length)
            break;
        out.push_back({opcode, buffer.substr(8, length)});
        buffer.erase(0, 8 + (size_t)length);
    }
    return out;
}

#ifdef _WIN32

ChatStandIn::ChatStandIn(const std::string &, const std::string &prefix, int index)
{
    std::string path = "\\\\.\\pipe\\" + prefix + std::to_string(index);
    name.assign(path.begin(), path.end());
    event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    open_instance();
}

bool ChatStandIn::open_instance()
{
    // Only one instance of the name may exist, so an old handle must be closed before this is
    // called again.
    pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        pipe = nullptr;
        return false;
    }
    // On the heap because the wait for a client outlives this call; later instances reuse it.
    if (!connecting)
        connecting = new OVERLAPPED;
    OVERLAPPED *wait = (OVERLAPPED *)connecting;
    *wait = {};
    wait->hEvent = event;
    ResetEvent(event);
    pending = false;
    joined = false;
    // A client may connect between the pipe's creation and this call. That is reported as
    // ERROR_PIPE_CONNECTED and no wait is left pending.
    if (!ConnectNamedPipe(pipe, wait)) {
        DWORD error = GetLastError();
        joined = error == ERROR_PIPE_CONNECTED;
        pending = error == ERROR_IO_PENDING;
    }
    return true;
}

ChatStandIn::~ChatStandIn()
{
    if (pipe) {
        // The pending connect refers to the OVERLAPPED, so it is cancelled before that memory is
        // deleted.
        CancelIo(pipe);
        CloseHandle(pipe);
    }
    if (event)
        CloseHandle(event);
    delete (OVERLAPPED *)connecting;
}

bool ChatStandIn::listening() const
{
    return pipe != nullptr;
}

bool ChatStandIn::connected()
{
    // A zero timeout makes this a poll. Reads and writes use the same event, so they belong after
    // the connect wait has been taken here.
    if (!joined && pending && WaitForSingleObject(event, 0) == WAIT_OBJECT_0) {
        pending = false;
        joined = true;
    }
    return joined;
}

void ChatStandIn::send_bytes(const std::string &bytes)
{
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event;
    DWORD done = 0;
    // The OVERLAPPED is on the stack, so a pending write must finish before returning.
    if (!WriteFile(pipe, bytes.data(), (DWORD)bytes.size(), &done, &overlapped) && GetLastError() == ERROR_IO_PENDING)
        GetOverlappedResult(pipe, &overlapped, &done, TRUE);
}

void ChatStandIn::hang_up()
{
    // Disconnecting discards what the client has not read, hence the flush first.
    FlushFileBuffers(pipe);
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
    pipe = nullptr;
    buffer.clear();
    open_instance();
}

#else

ChatStandIn::ChatStandIn(const std::string &folder, const std::string &prefix, int index)
{
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // No separator is added, so folder must end in a slash.
    snprintf(address.sun_path, sizeof address.sun_path, "%s%s%d", folder.c_str(), prefix.c_str(), index);
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A failed bind or listen shows only through listening(), which tests for -1.
    if (listener >= 0 && (bind(listener, (const struct sockaddr *)&address, sizeof address) != 0 ||
                          listen(listener, 4) != 0)) {
        close(listener);
        listener = -1;
    }
}

ChatStandIn::~ChatStandIn()
{
    if (peer >= 0)
        close(peer);
    if (listener >= 0)
        close(listener);
}

bool ChatStandIn::listening() const
{
    return listener >= 0;
}

bool ChatStandIn::connected()
{
    // One client is held at a time; another waits in the backlog until hang_up() clears peer.
    if (peer < 0 && listener >= 0)
        peer = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return peer >= 0;
}

void ChatStandIn::send_bytes(const std::string &bytes)
{
    size_t sent = 0;
    while (peer >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process. Short sends continue from sent; an error or a full socket
        // buffer ends the loop.
        ssize_t n = ::send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += (size_t)n;
    }
}

void ChatStandIn::hang_up()
{
    if (peer >= 0)
        close(peer);
    peer = -1;
    // Otherwise half a frame from this connection would be joined to the next one's first bytes.
    // The listener stays open for that next client.
    buffer.clear();
}

#endif
