// A loopback web server for the scripts that drive the real app: serves the files of a folder
// (so "api/catalog" in it answers GET /api/catalog) on 127.0.0.1 and a free port, which it prints.
// Usage: mirelund_static_store FOLDER

#include <httplib.h>
#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: mirelund_static_store FOLDER" << std::endl;
        return 2;
    }

    httplib::Server server;
    if (! server.set_mount_point ("/", argv[1]))
    {
        std::cerr << "no such folder: " << argv[1] << std::endl;
        return 1;
    }

    const int port = server.bind_to_any_port ("127.0.0.1");
    std::cout << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
