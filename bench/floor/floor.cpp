// The floor of an eight-seat draft: the message pattern of a Booster or a Rochester draft of
// three 15-card packs between a server process and eight player processes over loopback TCP,
// with no draft logic and no Qt: packs out, picks back, every status broadcast. What the real
// host and bots spend above this is the program's own cost.
//
//   floor booster|rochester [--wait]   prints "floor <W> us wall, <C> us cpu" from the first
//                                      pack to OVER, C the server process's own CPU time;
//                                      with --wait it says "ready" once its players are in and
//                                      starts on a line on its standard input, so that several
//                                      floors can run their drafts at the same moment
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSeats = 8;
constexpr int kPacks = 3;
constexpr int kCards = 15;

void die(const char* what)
{
    std::perror(what);
    std::exit(1);
}

void sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            die("send");
        done += size_t(n);
    }
}

// The CPU time this process has spent so far, without its players'.
long long cpuUs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto us = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; };
    return us(u.ru_utime) + us(u.ru_stime);
}

void noDelay(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Cuts a socket's bytes into messages at "~".
struct Framer {
    std::string pending;
    template <class F>
    bool feed(int fd, F onMessage)
    {
        char buffer[8192];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        pending.append(buffer, size_t(n));
        size_t start = 0;
        for (size_t end; (end = pending.find('~', start)) != std::string::npos; start = end + 1)
            onMessage(pending.substr(start, end - start));
        pending.erase(0, start);
        return true;
    }
};

std::string card(int pack, int index) { return "GFloor Card " + std::to_string(pack * 100 + index); }

std::string packText(int pack, int seat, int size)
{
    std::string text;
    for (int i = 0; i < size; ++i)
        text += card(pack, seat * kCards + i) + "|";
    return text;
}

// One player: answers what the real bot answers, at once.
void player(int port, int seat, bool rochester)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        die("connect");
    noDelay(fd);
    sendAll(fd, std::string(1, char('0' + seat)));
    Framer framer;
    bool over = false;
    std::string replies;
    while (!over) {
        const auto reply = [&replies](const std::string& text) { replies += text; };
        const bool alive = framer.feed(fd, [&](const std::string& m) {
            const std::string command = m.substr(0, 4);
            if (command == "BOOS" && !rochester) {
                // The real client's answer: CARD with the card taken, BPCK with the rest.
                const size_t bar = m.find('|');
                reply("CARD" + m.substr(4, bar - 4) + "~BPCK" + m.substr(bar + 1) + "~");
            } else if (command == "REVW") {
                reply("RROK~");
            } else if (command == "TURN") {
                if (m.size() > 4 && m[4] - '1' == seat)
                    reply("RPCK0~");
            } else if (command == "RPAU") {
                reply("RPOK~");
            } else if (command == "OVER") {
                over = true;
            }
        });
        if (!alive)
            break;
        // Everything one read asked for leaves in one write, as an event loop sends it.
        if (!replies.empty())
            ::sendAll(fd, replies);
        replies.clear();
    }
    ::close(fd);
}

struct Table {
    std::vector<int> fds;  // by seat
    std::vector<Framer> framers;
    std::vector<std::string> out;  // by seat, sent once per turn of the loop

    void send(int seat, const std::string& text) { out[size_t(seat)] += text; }
    void broadcast(const std::string& text)
    {
        for (int seat = 0; seat < int(fds.size()); ++seat)
            send(seat, text);
    }
    void flush()
    {
        for (size_t seat = 0; seat < fds.size(); ++seat) {
            if (!out[seat].empty())
                sendAll(fds[seat], out[seat]);
            out[seat].clear();
        }
    }
    // Reads whatever has come and hands every message, with its seat, to onMessage.
    template <class F>
    void pump(F onMessage)
    {
        flush();
        std::vector<pollfd> polls;
        for (int fd : fds)
            polls.push_back({fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0)
            die("poll");
        for (size_t seat = 0; seat < polls.size(); ++seat) {
            if (polls[seat].revents & (POLLIN | POLLHUP | POLLERR)) {
                if (!framers[seat].feed(fds[seat], [&](const std::string& m) { onMessage(int(seat), m); }))
                    die("a player left");
            }
        }
    }
};

void booster(Table& table)
{
    for (int pack = 1; pack <= kPacks; ++pack) {
        std::vector<std::string> packs(kSeats);
        for (int seat = 0; seat < kSeats; ++seat)
            packs[size_t(seat)] = packText(pack, seat, kCards);
        table.broadcast("ROUN" + std::to_string(pack) + "~");
        const int direction = pack % 2 == 1 ? 1 : -1;
        for (int round = 0; round < kCards; ++round) {
            for (int seat = 0; seat < kSeats; ++seat)
                table.send(seat, "BOOS" + packs[size_t(seat)] + "~");
            std::vector<std::string> next(kSeats);
            int passed = 0;
            while (passed < kSeats) {
                table.pump([&](int seat, const std::string& m) {
                    if (m.compare(0, 4, "BPCK") != 0)
                        return;
                    next[size_t(((seat + direction) % kSeats + kSeats) % kSeats)] = m.substr(4);
                    ++passed;
                    table.broadcast("BSTA" + std::to_string(seat) + "~");
                });
            }
            packs = next;
        }
    }
}

void rochester(Table& table)
{
    for (int pack = 1; pack <= kPacks; ++pack) {
        for (int opener = 1; opener <= kSeats; ++opener) {
            // The round, the open pack and the review go out in one write per player.
            table.broadcast("ROUN" + std::to_string(pack) + ":" + std::to_string(opener) + "~BOOS"
                            + packText(pack, opener, kCards) + "~REVW~");
            int ready = 0;
            while (ready < kSeats) {
                table.pump([&](int seat, const std::string& m) {
                    if (m == "RROK") {
                        ++ready;
                        table.broadcast("RSTA" + std::to_string(seat) + "~");
                    }
                });
            }
            // The snake: out from the opener and back, each turn one pick relayed to all.
            for (int turn = 0; turn < kCards; ++turn) {
                const int lap = turn / kSeats;
                const int step = turn % kSeats;
                const int seat = ((lap % 2 == 0 ? opener - 1 + step : opener - 1 + kSeats - 1 - step) % kSeats);
                table.broadcast("TURN" + std::to_string(seat + 1) + "~");
                bool picked = false;
                while (!picked) {
                    table.pump([&](int from, const std::string& m) {
                        if (from == seat && m.compare(0, 4, "RPCK") == 0) {
                            picked = true;
                            table.broadcast("RPCK" + std::to_string(seat) + m.substr(4) + "~");
                        }
                    });
                }
            }
            if (pack == kPacks && opener == kSeats)
                break;
            table.broadcast("RPAU~");
            int paused = 0;
            while (paused < kSeats) {
                table.pump([&](int seat, const std::string& m) {
                    if (m == "RPOK") {
                        ++paused;
                        table.broadcast("RSTA" + std::to_string(seat) + "~");
                    }
                });
            }
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind != "booster" && kind != "rochester") {
        std::fprintf(stderr, "usage: floor booster|rochester [--wait]\n");
        return 2;
    }
    const bool wait = argc > 2 && std::string(argv[2]) == "--wait";

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, kSeats) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        die("listen");
    const int port = ntohs(at.sin_port);

    std::fflush(stdout);
    for (int seat = 0; seat < kSeats; ++seat) {
        if (::fork() == 0) {
            ::close(listener);
            player(port, seat, kind == "rochester");
            std::_Exit(0);
        }
    }

    Table table;
    table.fds.assign(kSeats, -1);
    table.framers.resize(kSeats);
    table.out.resize(kSeats);
    for (int i = 0; i < kSeats; ++i) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            die("accept");
        noDelay(fd);
        char seat = 0;
        if (::read(fd, &seat, 1) != 1)
            die("read");
        table.fds[size_t(seat - '0')] = fd;
    }

    if (wait) {
        std::printf("ready\n");
        std::fflush(stdout);
        char go = 0;
        if (::read(STDIN_FILENO, &go, 1) != 1)
            die("wait");
    }
    const auto start = std::chrono::steady_clock::now();
    const long long cpuAtStart = cpuUs();
    if (kind == "booster")
        booster(table);
    else
        rochester(table);
    table.broadcast("OVER~");
    table.flush();
    const auto took = std::chrono::steady_clock::now() - start;
    const long long cpu = cpuUs() - cpuAtStart;

    for (int i = 0; i < kSeats; ++i)
        ::wait(nullptr);
    std::printf("floor %lld us wall, %lld us cpu\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()), cpu);
    return 0;
}
