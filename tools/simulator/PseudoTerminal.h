#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dtsim {

// The simulated receiver's serial port: a pty whose slave side a program
// opens like a real port, reachable through a stable symlink.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;
    ~PseudoTerminal();

    bool open(std::string &error);
    const std::string &slavePath() const { return m_slavePath; }

    // Points `link` at the slave, replacing an older link atomically.
    bool createLink(const std::string &link, std::string &error);
    // Removes the link if it still points at this pty.
    void removeLink();

    // Never waits: a receiver sends whether or not anyone listens.
    void write(const std::uint8_t *data, std::size_t size);
    // For the fast pace: waits up to timeoutMs until no more than maxUnread
    // bytes wait for the reader; false if they still do.
    bool waitForReader(int timeoutMs, int maxUnread) const;

    std::int64_t droppedBytes() const { return m_dropped; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::string m_link;
    std::int64_t m_dropped = 0;
};

} // namespace dtsim
