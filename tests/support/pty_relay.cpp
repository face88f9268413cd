// pty_relay [--latin1] LOG COMMAND...: runs COMMAND on a terminal of its own, of the size of the
// terminal it runs in, passes the keys on as they come, keeps every byte COMMAND writes in LOG,
// and shows them. With --latin1 the bytes are shown as an ISO-8859-1 terminal shows them (each
// byte the character of that number), and a key typed as a character of U+0080..U+00FF is sent
// as its one Latin-1 byte, so that a UTF-8 terminal emulator stands in for a Latin-1 one. Ends
// with COMMAND's exit code.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

void write_all(int fd, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string as_latin1(const char *data, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The typed UTF-8 as Latin-1: a character of two bytes led by C2 or C3 becomes one byte, and
// anything else stays as it is. `lead` carries a lead byte over to the next read.
std::string typed_as_latin1(const char *data, std::size_t size, int &lead) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (lead >= 0) {
            if ((c & 0xC0) == 0x80) {
                out += static_cast<char>(((lead & 0x03) << 6) | (c & 0x3F));
                lead = -1;
                continue;
            }
            out += static_cast<char>(lead);
            lead = -1;
        }
        if (c == 0xC2 || c == 0xC3)
            lead = c;
        else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    int first = 1;
    const bool latin1 = argc > 1 && std::strcmp(argv[1], "--latin1") == 0;
    if (latin1) ++first;
    if (argc < first + 2) return 64;
    const int log = ::open(argv[first], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log < 0) return 66;

    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ::ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    termios saved{};
    const bool on_terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return 71;
    if (pid == 0) {
        ::execvp(argv[first + 1], argv + first + 1);
        ::_exit(127);
    }
    if (on_terminal) {
        termios raw = saved;
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    char buffer[4096];
    int typed_lead = -1;
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break; // the command has closed its terminal
            const auto got = static_cast<std::size_t>(n);
            write_all(log, std::string(buffer, got));
            write_all(STDOUT_FILENO, latin1 ? as_latin1(buffer, got) : std::string(buffer, got));
        }
        if (fds[1].revents != 0) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                fds[1].fd = -1;
            else
                write_all(master,
                          latin1 ? typed_as_latin1(buffer, static_cast<std::size_t>(n), typed_lead)
                                 : std::string(buffer, static_cast<std::size_t>(n)));
        }
    }
    if (on_terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
