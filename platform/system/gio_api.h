#pragma once
// The GIO calls of the shell and the session (content types, default applications, launching
// desktop entries, the system bus), from libgio opened on first use: with GObject, GModule,
// libmount, libblkid, libselinux and libffi it is seven libraries that every start would load
// before the bar is drawn. Null when libgio cannot be opened: no file then has a default
// application, and the session cannot be ended through logind.
//
// GIO first: its headers use the word that Qt defines as a keyword macro.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace platform {

struct GioApi {
    decltype(&::g_object_unref) object_unref;
    decltype(&::g_type_check_instance_is_a) type_check_instance_is_a;
    decltype(&::g_io_error_quark) io_error_quark;

    decltype(&::g_file_new_for_path) file_new_for_path;
    decltype(&::g_file_query_info) file_query_info;
    decltype(&::g_file_info_get_content_type) file_info_get_content_type;

    decltype(&::g_app_info_get_default_for_type) app_info_get_default_for_type;
    decltype(&::g_app_info_get_default_for_uri_scheme) app_info_get_default_for_uri_scheme;
    decltype(&::g_app_info_get_executable) app_info_get_executable;
    decltype(&::g_app_info_get_name) app_info_get_name;
    decltype(&::g_app_info_launch_uris) app_info_launch_uris;
    decltype(&::g_app_launch_context_new) app_launch_context_new;
    decltype(&::g_desktop_app_info_get_type) desktop_app_info_get_type;
    decltype(&::g_desktop_app_info_new_from_filename) desktop_app_info_new_from_filename;
    decltype(&::g_desktop_app_info_get_filename) desktop_app_info_get_filename;
    decltype(&::g_desktop_app_info_get_string) desktop_app_info_get_string;
    decltype(&::g_desktop_app_info_launch_uris_as_manager) desktop_app_info_launch_uris_as_manager;

    decltype(&::g_cancellable_new) cancellable_new;
    decltype(&::g_cancellable_cancel) cancellable_cancel;
    decltype(&::g_cancellable_is_cancelled) cancellable_is_cancelled;
    decltype(&::g_dbus_address_get_for_bus_sync) dbus_address_get_for_bus_sync;
    decltype(&::g_dbus_connection_new_for_address_sync) dbus_connection_new_for_address_sync;
    decltype(&::g_dbus_connection_set_exit_on_close) dbus_connection_set_exit_on_close;
    decltype(&::g_dbus_connection_call_sync) dbus_connection_call_sync;
    decltype(&::g_dbus_connection_close_sync) dbus_connection_close_sync;

    // The application is a desktop entry's (G_IS_DESKTOP_APP_INFO).
    bool isDesktopAppInfo(gpointer object) const
    {
        return object
            && type_check_instance_is_a(static_cast<GTypeInstance *>(object), desktop_app_info_get_type());
    }
};

const GioApi *gioApi();

}  // namespace platform
