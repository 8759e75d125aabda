#pragma once

// Another program writing to the same disk: a thread that writes 1 MiB blocks to a file
// beside the database and syncs each. Header-only and free of Qt, so that the floor
// program shares it.

#include <atomic>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

class DiskLoad
{
public:
    explicit DiskLoad(const std::string& path) : m_path(path)
    {
        m_thread = std::thread([this] {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0)
                return;
            const std::vector<char> block(1 << 20, 'x');
            int written = 0;
            while (!m_stop.load()) {
                if (::write(fd, block.data(), block.size()) < 0)
                    break;
                ::fdatasync(fd);
                if (++written == 64) { // keep the file at 64 MiB
                    written = 0;
                    ::lseek(fd, 0, SEEK_SET);
                }
            }
            ::close(fd);
            ::unlink(m_path.c_str());
        });
    }
    ~DiskLoad()
    {
        m_stop = true;
        m_thread.join();
    }
    DiskLoad(const DiskLoad&) = delete;
    DiskLoad& operator=(const DiskLoad&) = delete;

private:
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace bench
