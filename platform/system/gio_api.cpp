/*
 * Fills one process-wide table of GIO and GObject function pointers from a libgio opened at run
 * time. The first call of gioApi opens the library and binds each slot by its symbol name; later
 * calls return the stored outcome, be it the table or null. The table is all or nothing, so a
 * caller that has checked the pointer once can call through any slot.
 */
#include "platform/system/gio_api.h"

#include "platform/system/shared_library.h"

namespace platform {

const GioApi *gioApi()
{
    // The lambda runs once, under the lock C++ puts on a static's initialisation: threads arriving
    // together wait and get the same answer. A null is stored too, so a failed load is not tried
    // again in this process.
    static const GioApi *api = []() -> const GioApi * {
        // GObject's calls are found through libgio, which needs it.
        static SharedLibrary library{"libgio-2.0.so.0", "libgio-2.0.so"};
        if (!library.load())
            return nullptr;
        // Static because its address is handed out and used long after the lambda has returned.
        static GioApi a;
        bool complete = true;
        // The slot's type comes from GioApi and the name is plain text, so the compiler cannot
        // notice a slot paired with another function's name. A new call needs both its slot there
        // and its line here.
        complete &= library.bind(a.object_unref, "g_object_unref");
        complete &= library.bind(a.type_check_instance_is_a, "g_type_check_instance_is_a");
        complete &= library.bind(a.io_error_quark, "g_io_error_quark");
        complete &= library.bind(a.file_new_for_path, "g_file_new_for_path");
        complete &= library.bind(a.file_query_info, "g_file_query_info");
        complete &= library.bind(a.file_info_get_content_type, "g_file_info_get_content_type");
        complete &= library.bind(a.app_info_get_default_for_type, "g_app_info_get_default_for_type");
        complete &= library.bind(a.app_info_get_default_for_uri_scheme, "g_app_info_get_default_for_uri_scheme");
        complete &= library.bind(a.app_info_get_executable, "g_app_info_get_executable");
        complete &= library.bind(a.app_info_get_name, "g_app_info_get_name");
        complete &= library.bind(a.app_info_launch_uris, "g_app_info_launch_uris");
        complete &= library.bind(a.app_launch_context_new, "g_app_launch_context_new");
        complete &= library.bind(a.desktop_app_info_get_type, "g_desktop_app_info_get_type");
        complete &= library.bind(a.desktop_app_info_new_from_filename, "g_desktop_app_info_new_from_filename");
        complete &= library.bind(a.desktop_app_info_get_filename, "g_desktop_app_info_get_filename");
        complete &= library.bind(a.desktop_app_info_get_string, "g_desktop_app_info_get_string");
        complete &= library.bind(a.desktop_app_info_launch_uris_as_manager, "g_desktop_app_info_launch_uris_as_manager");
        complete &= library.bind(a.cancellable_new, "g_cancellable_new");
        complete &= library.bind(a.cancellable_cancel, "g_cancellable_cancel");
        complete &= library.bind(a.cancellable_is_cancelled, "g_cancellable_is_cancelled");
        complete &= library.bind(a.dbus_address_get_for_bus_sync, "g_dbus_address_get_for_bus_sync");
        complete &= library.bind(a.dbus_connection_new_for_address_sync, "g_dbus_connection_new_for_address_sync");
        complete &= library.bind(a.dbus_connection_set_exit_on_close, "g_dbus_connection_set_exit_on_close");
        complete &= library.bind(a.dbus_connection_call_sync, "g_dbus_connection_call_sync");
        complete &= library.bind(a.dbus_connection_close_sync, "g_dbus_connection_close_sync");
        // A single absent symbol, as with a libgio too old for one of the calls, withholds the
        // whole table rather than leaving a null slot to be called.
        return complete ? &a : nullptr;
    }();
    return api;
}

}  // namespace platform
