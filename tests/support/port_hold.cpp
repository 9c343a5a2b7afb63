#include "support/port_hold.h"

#include <QDebug>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

PortHold::~PortHold()
{
    release();
}

bool PortHold::hold(quint16 port)
{
    // One object holds one port: the earlier one is given up even if the new bind fails.
    release();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // No SO_REUSEADDR: with it, a listener elsewhere could share the port.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        qWarning() << "PortHold: port" << port << "could not be held";
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void PortHold::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second release() harmless, since the descriptor number may by then belong to
        // something else.
        m_fd = -1;
    }
}
