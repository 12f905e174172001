// The filter's Tango device server: ZevurerOvivFilter INSTANCE [Tango options], for example
// with a database, or without one: ZevurerOvivFilter lab1 -nodb -dlist lab/filter/1
// -ORBendPoint giop:tcp:127.0.0.1:PORT. See docs/tango.md.

#include "integrations/tango/FilterDeviceClass.h"

#include <tango.h>

#include <iostream>

void Tango::DServer::class_factory()
{
    add_class(zotango::FilterDeviceClass::init(zotango::kTangoClassName));
}

int main(int argc, char *argv[])
{
    try {
        Tango::Util *tango = Tango::Util::init(argc, argv);
        tango->server_init();
        std::cout << "Ready to accept request" << std::endl;
        tango->server_run();
    } catch (const CORBA::Exception &error) {
        Tango::Except::print_exception(error);
        return 1;
    }
    Tango::Util::instance()->server_cleanup();
    return 0;
}
