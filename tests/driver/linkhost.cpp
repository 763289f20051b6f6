/*
 * Starts a child program with pipes on its three standard streams and drives it from one thread.
 * Sending, waiting and finishing all go through pump(), which polls the open pipes, writes from
 * pending_ and appends what arrives to out and err. A descriptor of -1 marks a closed stream, and
 * the loops end on that. finish() or the destructor reaps the child. Two free functions convert
 * text to and from hexadecimal words.
 */
#include "tests/driver/linkhost.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace hxtest {

std::string hostwords(std::string_view text)
{
    std::string padded(text);
    // The outer % 4 keeps a text of whole groups unpadded: 5 bytes gain 3 blanks, 8 gain none.
    padded.append((4 - padded.size() % 4) % 4, ' ');
    // Empty text still makes one word, 20202020.
    if (padded.empty()) padded = "    ";
    std::string w;
    char b[16];
    for (size_t i = 0; i < padded.size(); i += 4) {
        uint32_t v = 0;
        // Shifting left puts the first byte on top: "C" padded to "C   " gives 43202020.
        for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(padded[i + k]);
        std::snprintf(b, sizeof b, "%08lx", static_cast<unsigned long>(v));
        w += b;
    }
    return w;
}

std::string hostread(std::string_view words)
{
    if (words.size() % 8 != 0) return "<not words>";
    // Checked first because stoul would accept a sign or leading space and throw on other text.
    for (char c : words)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return "<not words>";
    std::string text;
    for (size_t i = 0; i < words.size(); i += 8) {
        unsigned long v = std::stoul(std::string(words.substr(i, 8)), nullptr, 16);
        // Takes the low byte first, so 20202043 reads as "C   ".
        for (int k = 0; k < 4; ++k, v >>= 8) text += static_cast<char>(v & 0xff);
    }
    return text;
}

linkhost::linkhost(const std::vector<std::string> &args) : linkhost(HXLINK_BINARY, args) {}

linkhost::linkhost(const std::string &program, const std::vector<std::string> &args)
{
    // A driver that ends early must not take the host with it.
    signal(SIGPIPE, SIG_IGN);
    int pin[2], pout[2], perr[2];
    // Close-on-exec keeps the child from inheriting the host's pipe ends; holding the write end of
    // its own input, it would never see end of file. The dup2 copies below don't carry the flag.
    if (pipe2(pin, O_CLOEXEC) != 0 || pipe2(pout, O_CLOEXEC) != 0 || pipe2(perr, O_CLOEXEC) != 0) std::abort();
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // argv points into words, which must not change from here on.
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pin[0], 0);
        dup2(pout[1], 1);
        dup2(perr[1], 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the host's copies of the child's ends left open, reads would never reach end of file.
    close(pin[0]);
    close(pout[1]);
    close(perr[1]);
    in_ = pin[1];
    out_ = pout[0];
    err_ = perr[0];
    // A full pipe then gives a short write or EAGAIN instead of blocking the host while the driver
    // waits for its output to be read.
    fcntl(in_, F_SETFL, O_NONBLOCK);
}

linkhost::~linkhost()
{
    // finish() sets pid_ to -1 after reaping, so that process id isn't signalled again.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    closein();
    for (int fd : {out_, err_})
        if (fd >= 0) close(fd);
}

void linkhost::closein()
{
    if (in_ >= 0) close(in_);
    in_ = -1;
    // Unsent bytes are dropped, which also ends the loops that wait for pending_ to drain.
    pending_.clear();
}

// Waits until a stream is ready, then moves what it can: pending input to the
// driver, its output and errors to out and err.
bool linkhost::pump(int timeoutms)
{
    pollfd fds[3];
    int n = 0;
    // Polled just when there is something to send; an idle writable pipe would make poll return at
    // once.
    if (in_ >= 0 && !pending_.empty()) fds[n++] = {in_, POLLOUT, 0};
    if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
    if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
    if (n == 0) return true;
    const int ready = poll(fds, static_cast<nfds_t>(n), timeoutms);
    if (ready == 0) return false;
    // An interrupted poll counts as progress, and callers loop again.
    if (ready < 0) return true;
    for (int i = 0; i < n; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == in_) {
            const ssize_t k = write(in_, pending_.data(), pending_.size());
            if (k > 0)
                pending_.erase(0, static_cast<size_t>(k));
            else if (k < 0 && errno != EAGAIN && errno != EINTR)
                closein();  // the driver has closed its end
            continue;
        }
        char buf[65536];
        const ssize_t k = read(fds[i].fd, buf, sizeof buf);
        if (k > 0) {
            (fds[i].fd == out_ ? out : err).append(buf, static_cast<size_t>(k));
        } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
            close(fds[i].fd);
            (fds[i].fd == out_ ? out_ : err_) = -1;
        }
    }
    return true;
}

void linkhost::send(std::string_view bytes)
{
    if (in_ < 0) return;
    pending_ += bytes;
    while (in_ >= 0 && !pending_.empty()) pump();
}

bool linkhost::waitfor(std::string_view text)
{
    for (;;) {
        const size_t at = err.find(text, errseen_);
        if (at != std::string::npos) {
            // The next wait starts behind this match, so repeated waits for one text need new
            // occurrences.
            errseen_ = at + text.size();
            return true;
        }
        // Tested after the search, so text that came just before the end is still found.
        if (err_ < 0) return false;
        pump();
    }
}

bool linkhost::waituntil(const std::string &stream, std::string_view text, size_t times, int seconds)
{
    const auto count = [&] {
        size_t k = 0;
        // Counts from the start of the stream without overlap: "aa" occurs twice in "aaaa".
        for (size_t at = stream.find(text); at != std::string::npos; at = stream.find(text, at + text.size())) ++k;
        return k;
    };
    // Chosen by address, so stream must be the member itself, not a copy; the reference sees
    // pump() set the descriptor to -1.
    const int &fd = &stream == &out ? out_ : err_;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (count() < times) {
        if (fd < 0) return false;
        // The remaining time is recomputed each round, so steady output can't extend the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !pump(static_cast<int>(left.count()))) return false;
    }
    return true;
}

void linkhost::feedfifo(const std::string &path)
{
    // Opening blocks until the driver opens its end.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    // Set after opening, since a non-blocking open for writing fails while the pipe has no reader.
    fcntl(fd, F_SETFL, O_NONBLOCK);
    closein();
    in_ = fd;
}

long linkhost::peakkb() const
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    long kb = -1;
    while (status >> key)
        if (key == "VmHWM:" && status >> kb) break;
    return kb;
}

int linkhost::finish()
{
    while (in_ >= 0 && !pending_.empty()) pump();
    // End of file on its input must come before the reads below, which last until the driver
    // closes both streams.
    closein();
    while (out_ >= 0 || err_ >= 0) pump();
    int status = 0;
    // Waiting comes after draining, as a driver blocked on a full pipe could not exit. -1000 lies
    // outside the exit codes 0 to 255.
    if (waitpid(pid_, &status, 0) != pid_) return -1000;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

}  // namespace hxtest
