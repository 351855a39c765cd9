/*
 * chat_standin.h: a stand-in for the Discord client's end of its local
 * pipe, in the test's own process: an AF_UNIX listener in a folder of the
 * test's own (POSIX) or a named-pipe server of a name the test's process
 * owns (Windows). It records the frames presence writes and sends what
 * the test scripts, without ever blocking: presence runs on the same
 * thread, one poll at a time.
 */
#ifndef KIVO_TESTS_CHAT_STANDIN_H
#define KIVO_TESTS_CHAT_STANDIN_H

#include <cstdint>
#include <string>
#include <vector>

struct ChatFrame {
    uint32_t opcode;
    std::string payload;
};

class ChatStandIn {
  public:
    /* Listens as the client's pipe number `index` under `prefix` (POSIX:
     * in `folder`). */
    ChatStandIn(const std::string &folder, const std::string &prefix, int index = 0);
    ~ChatStandIn();
    ChatStandIn(const ChatStandIn &) = delete;
    ChatStandIn &operator=(const ChatStandIn &) = delete;

    bool listening() const;
    /* true once presence has connected (taken at the first call after) */
    bool connected();
    /* the frames that arrived complete since the last call */
    std::vector<ChatFrame> frames();
    void send_bytes(const std::string &bytes);
    void send(uint32_t opcode, const std::string &payload);
    /* ends the connection from this side; the next one is taken again */
    void hang_up();

    static std::string frame_bytes(uint32_t opcode, const std::string &payload);

  private:
    std::string buffer;
#ifdef _WIN32
    void *pipe = nullptr;
    void *event = nullptr;
    void *connecting = nullptr; /* the OVERLAPPED of the wait for a client */
    bool pending = false, joined = false;
    std::wstring name;
    bool open_instance();
#else
    int listener = -1, peer = -1;
#endif
};

#endif
